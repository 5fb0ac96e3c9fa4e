#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <utility>

#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulListIterator.h>

template <class T>
class CZulListRep;

/// A sequence in the shared heap, copied on write. Searches and comparisons use the elements' own `==`, and elements
/// are only ever copied and destroyed, never assigned. Indices and positions are not checked.
///
/// The library holds the code for each element type; that type's header declares it with `extern template`.
template <class T>
class CZulList : public CZulHandle {
 public:
  using value_type = T;
  using iterator = CZulListIterator<T>;
  using const_iterator = CZulListIterator<const T>;

  CZulList();
  CZulList(std::initializer_list<T> elements);
  /// A null list, as a stream may deliver one: it reads as empty, and its first change gives it a representation.
  explicit CZulList(std::nullptr_t);
  CZulList(const CZulList& other);
  CZulList(CZulList&& other) noexcept;
  CZulList& operator=(const CZulList& other);
  ~CZulList() override;

  int size() const;
  bool empty() const { return size() == 0; }
  bool contains(const T& element) const { return find(element) != end(); }

  /// Reading a const list never copies it, so readers may share it under a read lock.
  const T& operator[](int index) const;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  const_iterator last() const { return end() - 1; }
  const_iterator find(const T& element) const;

  T& operator[](int index);
  iterator begin();
  iterator end() { return begin() + size(); }
  iterator last() { return end() - 1; }
  iterator find(const T& element) { return begin() + std::as_const(*this).find(element).Index(); }

  void push_back(const T& element);
  void insert(int index, const T& element);
  void insert(const_iterator at, const T& element) { insert(at.Index(), element); }
  void erase(int index);
  void erase(const_iterator at) { erase(at.Index()); }
  void erase(const_iterator first, const_iterator last);
  /// Removes every equal element and returns how many there were.
  int remove(const T& element);
  void remove_all();
  /// Appends those elements of `other` that the list does not hold yet.
  void merge(const CZulList& other);

  CZulList& operator+=(const CZulList& other);
  CZulList& operator-=(const CZulList& other);
  CZulList operator+(const CZulList& other) const;
  CZulList operator-(const CZulList& other) const;
  /// True when the sizes are equal and each list holds all elements of the other, in any order and number.
  bool operator==(const CZulList& other) const;

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  std::span<const T> Elements() const;
  CZulListRep<T>& OwnRep();
};

extern template class CZulList<int32_t>;
extern template class CZulList<uint32_t>;
