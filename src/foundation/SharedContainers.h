#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include <zul/foundation/CZulSharedHeap.h>

namespace zul {

/// Puts the elements of a standard container in the shared heap. The container does no locking of its own.
template <class T>
struct SharedAllocator {
  using value_type = T;

  SharedAllocator() = default;
  template <class U>
  constexpr SharedAllocator(const SharedAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    static_assert(alignof(T) <= alignof(void*));
    return static_cast<T*>(CZulSharedHeap::malloc(count * sizeof(T)));
  }
  void deallocate(T* block, size_t) noexcept { CZulSharedHeap::free(block); }

  friend bool operator==(const SharedAllocator&, const SharedAllocator&) { return true; }
};

template <class T>
using SharedVector = std::vector<T, SharedAllocator<T>>;

template <class T>
using SharedDeque = std::deque<T, SharedAllocator<T>>;

template <class Key, class Less = std::less<>>
using SharedSet = std::set<Key, Less, SharedAllocator<Key>>;

template <class Key, class Value, class Less = std::less<>>
using SharedMap = std::map<Key, Value, Less, SharedAllocator<std::pair<const Key, Value>>>;

template <class Key, class Value, class Hash = std::hash<Key>, class Equal = std::equal_to<>>
using SharedHashMap = std::unordered_map<Key, Value, Hash, Equal, SharedAllocator<std::pair<const Key, Value>>>;

}  // namespace zul
