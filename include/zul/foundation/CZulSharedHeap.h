#pragma once

#include <cstddef>

class CZulMutex;

/// The heap that all processes of an instance map at one address, so that plain pointers into it are valid in each.
/// A process attaches on first use; if it cannot, it tells the user and ends with the error's code as its status.
class CZulSharedHeap {
 public:
  CZulSharedHeap() = delete;

  /// Aligned to 8 bytes and never null; raises SharedHeapExhausted.
  static void* malloc(size_t size);
  /// A block never shrinks. When this raises, `block` is unchanged.
  static void* realloc(void* block, size_t size);
  static void free(void* block) noexcept;
  /// The usable size of a block: 0 for null, -1 for an address outside the heap.
  static int get_size(const void* block);
  static bool IsSharedPointer(const void* address);
  static bool IsStarted();

  /// Bytes in use. Small blocks are cut from pages, which count whole. All five figures are 0 until the first use.
  static int get_size();
  static int get_free_size();
  /// Bytes in the headers of large blocks and pages.
  static int get_overhead();
  /// Empty pages that are kept at hand.
  static int get_free_pages();
  /// Bytes of partly used pages that hold no data.
  static int get_page_overhead();

  /// Slots are how processes find each other's objects: a name, one pointer, a mutex and a count of accesses.
  /// Creating or opening one adds an access and, with `lock`, takes its write lock.
  static void* CreateSlot(const char* name, int lock);
  /// Null when there is no such slot.
  static void* OpenSlot(const char* name, int lock);
  static void OpenSlot(void* slot);
  /// Returns the accesses left. At 0 the slot is gone and nobody else can reach its data, which the caller destroys.
  static int CloseSlot(void* slot);
  /// Raises SharedHeapSlot for an unknown name.
  static int CloseSlot(const char* name);
  static int SlotAccessCount(void* slot);

  /// These take and release the write lock of the slot's mutex, which guards its data.
  static void WaitForSlot(void* slot);
  static void ReleaseSlot(void* slot);
  static CZulMutex& GetMutex(void* slot);
  static void* GetSlot(void* slot);
  static void SetSlot(void* slot, void* data);

  /// Newest first. Other threads cannot open or close slots meanwhile, so `visit` must not wait for them.
  static void EnumSlots(void (*visit)(char* name, int accessCount, const void* data, CZulMutex& mutex));
};

namespace zul {

/// Makes `new` and `delete` of a derived class use the shared heap.
struct InSharedHeap {
  static void* operator new(size_t size) { return CZulSharedHeap::malloc(size); }
  static void* operator new(size_t size, void* where) { return where ? where : CZulSharedHeap::malloc(size); }
  static void operator delete(void* block) noexcept { CZulSharedHeap::free(block); }
};

}  // namespace zul
