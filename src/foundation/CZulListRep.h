#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulList.h>
#include <zul/foundation/CZulStream.h>

// The code of CZulList. The source file of an element type includes this header and says:
//
//     template <>
//     const CZulClassInfo CZulListRep<CZulThing>::kClassInfo = Register("CZulListRep_CZulThing");
//     template class CZulList<CZulThing>;
//
// Elements travel and are dumped with their `<<` and `>>`. They must bear being moved bytewise, as handles do.

namespace zul {

/// What an element is before it is read from a stream. Specialise it where a default one will not do.
template <class T>
T BlankListElement() {
  if constexpr (requires { T::NoOID; }) {
    return T(T::NoOID);
  } else {
    return T();
  }
}

/// Specialise it where an element appears differently in a list than on its own.
template <class T>
void DumpListElement(CZulDump& dump, const T& element) {
  dump << element;
}

/// What all lists have in common: the array as bytes, and the frame of the dump.
class ListStorage : public CZulSharedRep {
 public:
  ListStorage(const ListStorage&) = delete;
  ~ListStorage() override;

  void Dump(CZulDump& dump) const final;

 protected:
  ListStorage() = default;

  /// Makes room for `extra` more elements than there are.
  void Grow(int extra, size_t elementSize);

  void* m_Storage = nullptr;
  int m_Size = 0;
  int m_Capacity = 0;

 private:
  virtual void DumpElement(CZulDump& dump, int index) const = 0;
  void DumpElements(CZulDump& dump) const;
};

}  // namespace zul

template <class T>
class CZulListRep final : public zul::ListStorage {
 public:
  static const CZulClassInfo kClassInfo;

  CZulListRep() = default;
  explicit CZulListRep(std::span<const T> elements) : CZulListRep() { Append(elements); }
  ~CZulListRep() override { std::destroy_n(Data(), m_Size); }

  std::span<T> Elements() const { return {Data(), static_cast<size_t>(m_Size)}; }

  void Reserve(int extra) {
    if (extra > m_Capacity - m_Size) Grow(extra, sizeof(T));
  }

  /// The elements must not lie in this list's storage.
  void Append(std::span<const T> elements) {
    Reserve(static_cast<int>(elements.size()));
    for (const T& element : elements) Insert(m_Size, element);
  }

  void Insert(int index, T element) {
    Reserve(1);
    alignas(T) std::byte newcomer[sizeof(T)];
    ::new (newcomer) T(std::move(element));
    Relocate(Data() + index + 1, Data() + index, m_Size - index);
    Relocate(Data() + index, newcomer, 1);
    ++m_Size;
  }

  void Erase(int first, int last) {
    std::destroy(Data() + first, Data() + last);
    Relocate(Data() + first, Data() + last, m_Size - last);
    m_Size -= last - first;
  }

  /// Nothing is destroyed before all are judged, so the list stays whole when `unwanted` raises.
  int RemoveIf(auto unwanted) {
    int kept = 0;
    for (T& element : Elements()) {
      if (!unwanted(element)) Exchange(Data()[kept++], element);
    }
    const int removed = m_Size - kept;
    Erase(kept, m_Size);
    return removed;
  }

  CZulRep* Clone() const override { return new CZulListRep(Elements()); }
  const CZulClassInfo* GetClassInfo() const override { return &kClassInfo; }

  void SendTo(CZulStream& stream) const override {
    CZulSharedRep::SendTo(stream);
    stream << m_Size;
    for (const T& element : Elements()) stream << element;
  }

  /// The count is not trusted: storage grows with the elements that really arrive.
  void ReceiveFrom(CZulStream& stream) override {
    CZulSharedRep::ReceiveFrom(stream);
    Erase(0, m_Size);
    int32_t count = 0;
    stream >> count;
    while (m_Size < count) {
      T element = zul::BlankListElement<T>();
      stream >> element;
      Insert(m_Size, std::move(element));
    }
  }

 private:
  static CZulClassInfo Register(const char* name) {
    return {name, []() -> CZulStreamable* { return new CZulListRep; }};
  }

  static void Relocate(void* to, const void* from, int count) {
    if (count > 0) std::memmove(to, from, count * sizeof(T));
  }

  static void Exchange(T& a, T& b) {
    std::byte spare[sizeof(T)];
    Relocate(spare, &a, 1);
    Relocate(&a, &b, 1);
    Relocate(&b, spare, 1);
  }

  T* Data() const { return static_cast<T*>(m_Storage); }
  void DumpElement(CZulDump& dump, int index) const override { zul::DumpListElement<T>(dump, Data()[index]); }
};

template <class T>
CZulList<T>::CZulList() : CZulHandle(new CZulListRep<T>) {}

template <class T>
CZulList<T>::CZulList(std::initializer_list<T> elements) : CZulHandle(new CZulListRep<T>(elements)) {}

template <class T>
CZulList<T>::CZulList(std::nullptr_t) {}

template <class T>
CZulList<T>::CZulList(const CZulList& other) = default;

template <class T>
CZulList<T>::CZulList(CZulList&& other) noexcept = default;

template <class T>
CZulList<T>& CZulList<T>::operator=(const CZulList& other) = default;

template <class T>
CZulList<T>::~CZulList() = default;

template <class T>
int CZulList<T>::size() const {
  return static_cast<int>(Elements().size());
}

template <class T>
const T& CZulList<T>::operator[](int index) const {
  return Elements()[index];
}

template <class T>
T& CZulList<T>::operator[](int index) {
  return OwnRep().Elements()[index];
}

template <class T>
auto CZulList<T>::begin() -> iterator {
  SplitRep();
  return {this, 0};
}

template <class T>
auto CZulList<T>::find(const T& element) const -> const_iterator {
  const std::span<const T> elements = Elements();
  return {this, static_cast<int>(std::find(elements.begin(), elements.end(), element) - elements.begin())};
}

template <class T>
void CZulList<T>::push_back(const T& element) {
  insert(size(), element);
}

// An argument may be this list or one of its elements, so the changes below work from a copy of it.

template <class T>
void CZulList<T>::insert(int index, const T& element) {
  T copy(element);
  OwnRep().Insert(index, std::move(copy));
}

template <class T>
void CZulList<T>::erase(int index) {
  OwnRep().Erase(index, index + 1);
}

template <class T>
void CZulList<T>::erase(const_iterator first, const_iterator last) {
  OwnRep().Erase(first.Index(), last.Index());
}

template <class T>
int CZulList<T>::remove(const T& element) {
  const T unwanted(element);
  return OwnRep().RemoveIf([&](const T& candidate) { return candidate == unwanted; });
}

template <class T>
void CZulList<T>::remove_all() {
  SetRep(new CZulListRep<T>);
}

template <class T>
void CZulList<T>::merge(const CZulList& other) {
  const CZulList source(other);
  OwnRep().Reserve(source.size());
  for (const T& element : source.Elements()) {
    if (!contains(element)) push_back(element);
  }
}

template <class T>
CZulList<T>& CZulList<T>::operator+=(const CZulList& other) {
  const CZulList source(other);
  OwnRep().Append(source.Elements());
  return *this;
}

template <class T>
CZulList<T>& CZulList<T>::operator-=(const CZulList& other) {
  const CZulList unwanted(other);
  OwnRep().RemoveIf([&](const T& candidate) { return unwanted.contains(candidate); });
  return *this;
}

template <class T>
CZulList<T> CZulList<T>::operator+(const CZulList& other) const {
  CZulList sum(*this);
  sum += other;
  return sum;
}

template <class T>
CZulList<T> CZulList<T>::operator-(const CZulList& other) const {
  CZulList difference(*this);
  difference -= other;
  return difference;
}

template <class T>
bool CZulList<T>::operator==(const CZulList& other) const {
  if (IsNull() || other.IsNull()) return IsNull() == other.IsNull();
  const auto covers = [](const CZulList& a, const CZulList& b) {
    return std::ranges::all_of(b.Elements(), [&](const T& element) { return a.contains(element); });
  };
  return size() == other.size() && covers(*this, other) && covers(other, *this);
}

template <class T>
bool CZulList<T>::CanHold(const CZulRep& rep) const {
  return rep.GetClassInfo() == &CZulListRep<T>::kClassInfo;
}

template <class T>
std::span<const T> CZulList<T>::Elements() const {
  return IsNull() ? std::span<T>() : RepAs<CZulListRep<T>>()->Elements();
}

template <class T>
CZulListRep<T>& CZulList<T>::OwnRep() {
  if (IsNull()) SetRep(new CZulListRep<T>);
  return *OwnRepAs<CZulListRep<T>>();
}
