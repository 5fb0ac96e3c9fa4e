/*
 * Hands out memory from a heap shared between processes, and manages named slots in it that each
 * hold a data pointer and a mutex. Small requests go to the cell allocator and larger ones to the
 * block allocator, and the block's tag later tells free, realloc and get_size which kind it is.
 * Slots travel as untyped pointers and are cast straight back, so a caller must pass a slot that
 * it got from CreateSlot or OpenSlot.
 */
#include <cstring>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSharedHeap.h>

#include "foundation/Heap.h"
#include "foundation/HeapPoison.h"
#include "platform/OtherProcesses.h"

using namespace zul;

namespace {

/// Only free cells are poisoned. The sanitizer's builds fill all freed memory as well, with bytes that make a wild
/// pointer and an absurd count, for the blocks.
constexpr bool kFillsFreedMemory = kPoisonsHeap;
constexpr int kFreedByte = 0xDD;

bool IsCell(const void* block) {
  const BlockTag::Kind kind = BlockTag::Of(block).kind;
  if (kind != BlockTag::Kind::Cell && kind != BlockTag::Kind::Block) ReportHeapDamage("no block is in use", block);
  return kind == BlockTag::Kind::Cell;
}

size_t UsableSize(const void* block) {
  return IsCell(block) ? CellAllocator::SizeOf(block) : BlockTag::Of(block).extent;
}

void* TryAllocate(Heap& heap, size_t size) {
  return size <= CellAllocator::kLargestCell ? heap.cells.Allocate(size) : heap.blocks.Allocate(size);
}

BlockAllocator::Usage BlockUsage() {
  // Reports zeros until a heap is attached, as CellUsage does.
  return CZulSharedHeap::IsStarted() ? TheHeap().blocks.GetUsage() : BlockAllocator::Usage{};
}

CellAllocator::Usage CellUsage() {
  return CZulSharedHeap::IsStarted() ? TheHeap().cells.GetUsage() : CellAllocator::Usage{};
}

Slot& SlotOf(void* slot) { return *static_cast<Slot*>(slot); }

/// Gives the new access back when the lock is refused.
void* LockIfAsked(Slot* slot, bool lock) {
  try {
    // A null slot is passed back as it is, without a lock.
    if (slot && lock) slot->mutex.AttainWriteLock();
    return slot;
  } catch (const CZulException&) {
    CZulSharedHeap::CloseSlot(slot);
    throw;
  }
}

}  // namespace

void* CZulSharedHeap::malloc(size_t size) {
  Heap& heap = TheHeap();
  void* block = TryAllocate(heap, size);
  if (!block) {
    // Empty cell pages may be holding the memory that is needed, so they are released and the
    // request is tried once more before it fails.
    heap.cells.ReleaseEmptyPages();
    block = TryAllocate(heap, size);
  }
  if (!block) throw CZulException(Error::SharedHeapExhausted);
  TakeFromOtherProcesses();  // the block may last have been used there
  return block;
}

void* CZulSharedHeap::realloc(void* block, size_t size) {
  if (!block) return malloc(size);
  const size_t present = UsableSize(block);
  // A smaller size, even 0, keeps the address and frees nothing.
  if (IsCell(block) && size <= present) {
    CellAllocator::Fit(block, size);
    return block;
  }
  if (size <= present || (!IsCell(block) && TheHeap().blocks.GrowInPlace(block, size))) return block;
  // If this raises, the old block stays valid and unchanged. Here size exceeds present, so the
  // copy below fits into the new block.
  void* larger = malloc(size);
  Unpoison(block, present);
  std::memcpy(larger, block, present);
  free(block);
  return larger;
}

void CZulSharedHeap::free(void* block) noexcept {
  if (!block) return;
  if constexpr (kFillsFreedMemory) {
    Unpoison(block, UsableSize(block));
    std::memset(block, kFreedByte, UsableSize(block));
  }
  // Must come before the block is given up, since another process may receive it at once. malloc
  // makes the matching call.
  HandToOtherProcesses();
  if (IsCell(block)) {
    TheHeap().cells.Free(block);
  } else {
    TheHeap().blocks.Free(block);
  }
}

int CZulSharedHeap::get_size(const void* block) {
  if (!block) return 0;
  // The -1 for memory outside the shared heap is what CZulSharedRep tests for.
  return IsSharedPointer(block) ? static_cast<int>(UsableSize(block)) : -1;
}

bool CZulSharedHeap::IsSharedPointer(const void* address) {
  const Heap* heap = attachedHeap.load(std::memory_order_acquire);
  // An address below the base wraps round to a huge number, so one comparison checks both ends:
  // with base 0x1000 and size 0x100, 0x10FF passes while 0x0FFF and 0x1100 fail.
  return heap && reinterpret_cast<uintptr_t>(address) - heap->label.base < heap->label.size;
}

bool CZulSharedHeap::IsStarted() { return attachedHeap.load(std::memory_order_acquire) != nullptr; }

int CZulSharedHeap::get_size() { return static_cast<int>(BlockUsage().used); }

int CZulSharedHeap::get_free_size() { return static_cast<int>(BlockUsage().free); }

int CZulSharedHeap::get_overhead() { return static_cast<int>(BlockUsage().overhead); }

int CZulSharedHeap::get_free_pages() { return static_cast<int>(CellUsage().emptyPages); }

int CZulSharedHeap::get_page_overhead() { return static_cast<int>(CellUsage().overhead); }

void* CZulSharedHeap::CreateSlot(const char* name, int lock) { return LockIfAsked(TheHeap().slots.Create(name), lock); }

void* CZulSharedHeap::OpenSlot(const char* name, int lock) { return LockIfAsked(TheHeap().slots.Open(name), lock); }

void CZulSharedHeap::OpenSlot(void* slot) { TheHeap().slots.Open(SlotOf(slot)); }

int CZulSharedHeap::CloseSlot(void* slot) { return TheHeap().slots.Close(SlotOf(slot)); }

int CZulSharedHeap::CloseSlot(const char* name) { return TheHeap().slots.Close(name); }

int CZulSharedHeap::SlotAccessCount(void* slot) { return TheHeap().slots.AccessCount(SlotOf(slot)); }

void CZulSharedHeap::WaitForSlot(void* slot) { GetMutex(slot).AttainWriteLock(); }

void CZulSharedHeap::ReleaseSlot(void* slot) { GetMutex(slot).ReleaseWriteLock(); }

CZulMutex& CZulSharedHeap::GetMutex(void* slot) { return SlotOf(slot).mutex; }

void* CZulSharedHeap::GetSlot(void* slot) { return SlotOf(slot).data.load(std::memory_order_acquire); }

// The release pairs with the acquire in GetSlot: whoever reads the pointer also sees what was
// written to the data before it was set.
void CZulSharedHeap::SetSlot(void* slot, void* data) { SlotOf(slot).data.store(data, std::memory_order_release); }

void CZulSharedHeap::EnumSlots(void (*visit)(char*, int, const void*, CZulMutex&)) { TheHeap().slots.ForEach(visit); }
