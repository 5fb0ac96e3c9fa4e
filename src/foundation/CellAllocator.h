#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/BlockAllocator.h"
#include "foundation/JournaledLock.h"

namespace zul {

/// Serves small requests from pages of equal cells. Each cell size has its own lock. A page is a large block, and goes
/// back when it is empty, except that each size keeps one at hand.
class CellAllocator {
 public:
  static constexpr size_t kLargestCell = 512;
  /// Each page is a large block of this size.
  static constexpr size_t kPageSize = 16 * 1024;

  struct Usage {
    size_t cellsInUse;
    size_t emptyPages;
    /// Bytes of partly used pages that hold no data.
    size_t overhead;
  };

  explicit CellAllocator(BlockAllocator& blocks) : m_Blocks(blocks) {}

  /// Null when there is no room.
  void* Allocate(size_t size) noexcept;
  void Free(void* data) noexcept;
  static size_t SizeOf(const void* data) noexcept;
  /// Makes the first `size` bytes of the cell its data, and poisons the rest where the heap is poisoned.
  static void Fit(void* data, size_t size) noexcept;

  void ReleaseEmptyPages() noexcept;
  Usage GetUsage();
  /// The sizes of cell that are in use, smallest first, each with its number of cells in use.
  std::vector<std::pair<size_t, size_t>> GetCellsInUseBySize();

 private:
  struct Cell;
  struct Page;
  using Guard = JournaledLock::Guard;

  struct SizeClass {
    JournaledLock lock;
    /// Those with a free cell.
    Page* pages = nullptr;
    uint32_t cellsInUse = 0;

    void Link(Guard& guard, Page* page);
    void Unlink(Guard& guard, Page* page);
  };

  /// Cell sizes rise in fine steps up to kLargestFineCell, and in coarse ones from there.
  static constexpr size_t kFineStep = BlockAllocator::kAlignment;
  static constexpr size_t kCoarseStep = 32;
  static constexpr size_t kLargestFineCell = 128;

  static size_t CellSizeFor(size_t size);
  SizeClass& ClassOf(size_t cellSize);
  void ReleasePage(Guard& guard, SizeClass& sizeClass, Page* page);

  BlockAllocator& m_Blocks;
  std::array<SizeClass, kLargestFineCell / kFineStep + (kLargestCell - kLargestFineCell) / kCoarseStep> m_Classes;
};

}  // namespace zul
