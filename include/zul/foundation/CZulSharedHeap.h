#pragma once

#include <cstddef>

/// The heap that all processes of an instance map at one address, so that plain pointers into it are valid in each.
class CZulSharedHeap {
 public:
  CZulSharedHeap() = delete;

  /// Never null; raises SharedHeapExhausted.
  static void* malloc(size_t size);
  static void* realloc(void* block, size_t size);
  static void free(void* block) noexcept;
  /// The usable size of a block: 0 for null, -1 for an address outside the heap.
  static int get_size(const void* block);
  static bool IsSharedPointer(const void* address);
};

namespace zul {

/// Makes `new` and `delete` of a derived class use the shared heap.
struct InSharedHeap {
  static void* operator new(size_t size) { return CZulSharedHeap::malloc(size); }
  static void* operator new(size_t size, void* where) { return where ? where : CZulSharedHeap::malloc(size); }
  static void operator delete(void* block) noexcept { CZulSharedHeap::free(block); }
};

}  // namespace zul
