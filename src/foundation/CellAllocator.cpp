/*
 * Hands out small cells from pages, with a lock and a list of pages that have free cells for each
 * cell size. Allocate takes from the first listed page and unlinks it once full. Free finds the
 * page through the cell's tag, links it again if it was full, and gives it back if it is empty and
 * not the only one listed. Lists and counts are changed through the guard, which can undo them
 * until they are committed.
 */
#include "foundation/CellAllocator.h"

#include <new>

#include "foundation/Heap.h"
#include "foundation/HeapPoison.h"

namespace zul {

struct CellAllocator::Cell {
  BlockTag tag;
  /// The first word of the data, while the cell is free.
  Cell* nextFree;

  static Cell* Of(const void* data) { return reinterpret_cast<Cell*>(&BlockTag::Of(data)); }
  void* Data() { return &nextFree; }
  // The tag's extent is the cell's offset in its page, so subtracting it leads back to the page's
  // start.
  Page* GetPage() { return reinterpret_cast<Page*>(reinterpret_cast<std::byte*>(this) - tag.extent); }
};

struct CellAllocator::Page {
  const size_t cellSize;
  Page* previous = nullptr;
  Page* next = nullptr;
  Cell* firstFree = nullptr;
  uint32_t cellsInUse = 0;
  /// From this offset on no cell has been handed out yet.
  uint32_t untouched = sizeof(Page);

  size_t Stride() const { return sizeof(BlockTag) + cellSize; }
  // Full means that no returned cell is waiting and another stride would cross the page's end.
  bool IsFull() const { return !firstFree && untouched + Stride() > kPageSize; }

  Cell* TakeCell(Guard& guard) {
    Cell* cell = firstFree;
    if (cell) {
      if (cell->tag.kind != BlockTag::Kind::FreeCell) ReportHeapDamage("a free cell was overwritten", cell->Data());
      // Must come before nextFree is read, which lies in the poisoned data.
      Unpoison(cell->Data(), cellSize);
      guard.Set(firstFree, cell->nextFree);
    } else {
      cell = reinterpret_cast<Cell*>(reinterpret_cast<std::byte*>(this) + untouched);
      // Needs no guard: until `untouched` moves on, the cell belongs to nobody, and a later try
      // writes the same offset.
      cell->tag.extent = untouched;
      guard.Set(untouched, static_cast<uint32_t>(untouched + Stride()));
    }
    guard.Set(cell->tag.kind, BlockTag::Kind::Cell);
    guard.Set(cellsInUse, cellsInUse + 1);
    return cell;
  }

  void ReturnCell(Guard& guard, Cell* cell) {
    // Fit may have poisoned part of nextFree if the request was smaller than a pointer, so the
    // cell is opened before the link is written and poisoned after it.
    Unpoison(cell->Data(), cellSize);
    guard.Set(cell->tag.kind, BlockTag::Kind::FreeCell);
    guard.Set(cell->nextFree, firstFree);
    guard.Set(firstFree, cell);
    guard.Set(cellsInUse, cellsInUse - 1);
    Poison(cell->Data(), cellSize);
  }
};

void* CellAllocator::Allocate(size_t size) noexcept {
  const size_t cellSize = CellSizeFor(size);
  SizeClass& sizeClass = ClassOf(cellSize);
  Guard guard(sizeClass.lock);
  if (!sizeClass.pages) {
    void* block = m_Blocks.Allocate(kPageSize);
    if (!block) return nullptr;
    sizeClass.Link(guard, new (block) Page{cellSize});
  }
  // Any listed page has a free cell, so the first will do.
  Page* page = sizeClass.pages;
  Cell* cell = page->TakeCell(guard);
  if (page->IsFull()) sizeClass.Unlink(guard, page);
  guard.Set(sizeClass.cellsInUse, sizeClass.cellsInUse + 1);
  Fit(cell->Data(), size);
  return cell->Data();
}

void CellAllocator::Free(void* data) noexcept {
  Cell* cell = Cell::Of(data);
  Page* page = cell->GetPage();
  // Read without the lock, which it serves to find. The size is const, and the page cannot go
  // while this cell is in use.
  SizeClass& sizeClass = ClassOf(page->cellSize);
  Guard guard(sizeClass.lock);
  // Must come before ReturnCell, after which the page no longer counts as full and would stay out
  // of the list.
  if (page->IsFull()) sizeClass.Link(guard, page);
  page->ReturnCell(guard, cell);
  guard.Set(sizeClass.cellsInUse, sizeClass.cellsInUse - 1);
  if (page->cellsInUse == 0 && (page->previous || page->next)) ReleasePage(guard, sizeClass, page);
}

size_t CellAllocator::SizeOf(const void* data) noexcept { return Cell::Of(data)->GetPage()->cellSize; }

// The size must not exceed the cell's: 200 bytes in a cell of 224 leave the last 24 poisoned.
void CellAllocator::Fit(void* data, size_t size) noexcept {
  const size_t cellSize = SizeOf(data);
  Unpoison(data, cellSize);
  Poison(static_cast<std::byte*>(data) + size, cellSize - size);
}

void CellAllocator::ReleaseEmptyPages() noexcept {
  for (SizeClass& sizeClass : m_Classes) {
    Guard guard(sizeClass.lock);
    Page* page = sizeClass.pages;
    while (page && page->cellsInUse > 0) page = page->next;
    // One page per size is enough, since Free gives back an emptied page whenever another is
    // listed.
    if (page) ReleasePage(guard, sizeClass, page);
  }
}

// Takes the locks one after another, so the sums may mix different moments while other threads
// allocate.
CellAllocator::Usage CellAllocator::GetUsage() {
  Usage usage = {};
  for (SizeClass& sizeClass : m_Classes) {
    const Guard guard(sizeClass.lock);
    usage.cellsInUse += sizeClass.cellsInUse;
    for (const Page* page = sizeClass.pages; page; page = page->next) {
      if (page->cellsInUse == 0) {
        ++usage.emptyPages;
      } else {
        usage.overhead += kPageSize - page->cellsInUse * page->cellSize;
      }
    }
  }
  return usage;
}

std::vector<std::pair<size_t, size_t>> CellAllocator::GetCellsInUseBySize() {
  std::vector<std::pair<size_t, size_t>> counts;
  // Steps to the next cell size by rounding up one byte more: after 128, 129 becomes 160.
  for (size_t cellSize = kFineStep; cellSize <= kLargestCell; cellSize = CellSizeFor(cellSize + 1)) {
    SizeClass& sizeClass = ClassOf(cellSize);
    const Guard guard(sizeClass.lock);
    if (sizeClass.cellsInUse > 0) counts.emplace_back(cellSize, sizeClass.cellsInUse);
  }
  return counts;
}

size_t CellAllocator::CellSizeFor(size_t size) {
  // Without this, a size of 0 would stay 0 and ClassOf would compute an index below the first.
  if (size == 0) return kFineStep;
  const size_t step = size <= kLargestFineCell ? kFineStep : kCoarseStep;
  // Rounds up to a multiple of the step, which must be a power of two: 130 becomes 161 & ~31 =
  // 160.
  return (size + step - 1) & ~(step - 1);
}

CellAllocator::SizeClass& CellAllocator::ClassOf(size_t cellSize) {
  if (cellSize <= kLargestFineCell) return m_Classes[cellSize / kFineStep - 1];
  // Coarse sizes follow the fine ones: 160 adds 32 / 32 = 1 to the index of 128.
  return m_Classes[kLargestFineCell / kFineStep - 1 + (cellSize - kLargestFineCell) / kCoarseStep];
}

/// Commits first: a death in between loses a page, where undoing would bring back one that is in other hands.
void CellAllocator::ReleasePage(Guard& guard, SizeClass& sizeClass, Page* page) {
  sizeClass.Unlink(guard, page);
  guard.Commit();
  // Free cells in the page are still poisoned, and the block's next user must be able to write
  // there.
  Unpoison(page, kPageSize);
  m_Blocks.Free(page);
}

void CellAllocator::SizeClass::Link(Guard& guard, Page* page) {
  guard.Set(page->previous, nullptr);
  guard.Set(page->next, pages);
  if (pages) guard.Set(pages->previous, page);
  guard.Set(pages, page);
}

// The removed page keeps its old pointers, which mean nothing until Link sets both again.
void CellAllocator::SizeClass::Unlink(Guard& guard, Page* page) {
  guard.Set(page->previous ? page->previous->next : pages, page->next);
  if (page->next) guard.Set(page->next->previous, page->previous);
}

}  // namespace zul
