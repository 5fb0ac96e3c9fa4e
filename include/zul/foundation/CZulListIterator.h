/*
 * Lets a CZulList be walked by index: an iterator keeps a pointer to the list handle and a number,
 * and each access goes through that handle's operator[]. No element address is stored, so nothing
 * dangles when the list changes its representation. The number stays put, though: after an
 * insertion at 0, an iterator at 2 reads what was at 1.
 */
#pragma once

#include <compare>
#include <iterator>
#include <type_traits>

// Declared only, because CZulList.h includes this header before it defines the list.
template <class T>
class CZulList;

/// A position in one list handle, read-only when T is const. It stays good while the list grows or is copied, and
/// needs that handle to outlive it.
template <class T>
class CZulListIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = std::remove_const_t<T>;
  using difference_type = int;
  using pointer = T*;
  using reference = T&;
  using List = std::conditional_t<std::is_const_v<T>, const CZulList<value_type>, CZulList<value_type>>;

  CZulListIterator() = default;
  CZulListIterator(List* list, int index) : m_List(list), m_Index(index) {}
  operator CZulListIterator<const T>() const requires(!std::is_const_v<T>) { return {m_List, m_Index}; }

  int Index() const { return m_Index; }
  // Picks the list's non-const operator[] unless T is const, so prefer a const_iterator for mere
  // reading.
  T& operator*() const { return (*m_List)[m_Index]; }
  T* operator->() const { return &**this; }
  T& operator[](int offset) const { return (*m_List)[m_Index + offset]; }

  CZulListIterator& operator+=(int offset) {
    m_Index += offset;
    return *this;
  }
  CZulListIterator& operator-=(int offset) { return *this += -offset; }
  CZulListIterator& operator++() { return *this += 1; }
  CZulListIterator& operator--() { return *this -= 1; }
  // At index 3 this returns an iterator at 3 and leaves this one at 4.
  CZulListIterator operator++(int) { return {m_List, m_Index++}; }
  CZulListIterator operator--(int) { return {m_List, m_Index--}; }

  friend CZulListIterator operator+(CZulListIterator at, int offset) { return at += offset; }
  friend CZulListIterator operator+(int offset, CZulListIterator at) { return at += offset; }
  friend CZulListIterator operator-(CZulListIterator at, int offset) { return at -= offset; }
  friend int operator-(CZulListIterator a, CZulListIterator b) { return a.m_Index - b.m_Index; }
  // Looks at the index alone: position 2 in two different lists counts as equal, so compare only
  // iterators of one list.
  friend bool operator==(CZulListIterator a, CZulListIterator b) { return a.m_Index == b.m_Index; }
  friend auto operator<=>(CZulListIterator a, CZulListIterator b) { return a.m_Index <=> b.m_Index; }

 private:
  List* m_List = nullptr;
  int m_Index = 0;
};
