#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/BlockAllocator.h"
#include "foundation/CellAllocator.h"
#include "foundation/LockTable.h"
#include "foundation/ShortLock.h"
#include "foundation/SlotDirectory.h"
#include "foundation/ThreadList.h"
#include "platform/Event.h"

namespace zul {

/// The first bytes of a heap, which a process reads before it maps anything. Other builds read them too, so this is the
/// one layout in the heap that must stay as it is.
struct HeapLabel {
  enum class Phase : uint32_t { Unformatted, AwaitingServer, Served, Ended };
  using BuildId = std::array<char, 32>;

  std::atomic<Phase> phase = Phase::Unformatted;
  uint32_t base = 0;
  uint32_t size = 0;
  BuildId build = {};
};

/// What stands at the start of the shared heap; the blocks follow. docs/shared-heap.md gives the whole picture.
struct Heap {
  explicit Heap(size_t size) : blocks(Begin() + sizeof(Heap), Begin() + size), cells(blocks) {}

  std::byte* Begin() { return reinterpret_cast<std::byte*>(this); }

  HeapLabel label;
  Event ended;
  BlockAllocator blocks;
  CellAllocator cells;
  SlotDirectory slots;
  ThreadList threads;
  LockTable locks;
  ShortLock::Stripes stripes;
};

/// Null until the first use.
extern constinit std::atomic<Heap*> attachedHeap;

/// Joins the instance's heap or makes a new one. Failure ends the process.
Heap& AttachHeap() noexcept;

inline Heap& TheHeap() noexcept {
  Heap* heap = attachedHeap.load(std::memory_order_acquire);
  return heap ? *heap : AttachHeap();
}

/// Takes storage for a range of the heap, so that touching it cannot fault. False when the system has none left.
bool ReserveHeapStorage(const std::byte* begin, const std::byte* end) noexcept;

/// Gives the heap up, since nothing in it can be trusted any more, and aborts.
[[noreturn]] void ReportHeapDamage(const char* what, const void* address) noexcept;

}  // namespace zul
