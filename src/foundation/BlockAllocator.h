#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/JournaledLock.h"

namespace zul {

/// Stands right before everything that the heap hands out, and tells what it is.
struct BlockTag {
  /// Unlikely numbers, so that a stray pointer or an overrun is noticed.
  enum class Kind : uint32_t {
    Block = 0xB10C'A110,
    FreeBlock = 0xB10C'F4EE,
    Cell = 0xCE11'A110,
    FreeCell = 0xCE11'F4EE
  };

  Kind kind;
  /// For a block the bytes of its data; for a cell its distance from the start of its page.
  uint32_t extent;

  static BlockTag& Of(const void* data) { return const_cast<BlockTag*>(static_cast<const BlockTag*>(data))[-1]; }
};

/// Divides the heap into large blocks, in constant time. Free blocks merge with their neighbours and are filed in bins
/// by size.
class BlockAllocator {
 public:
  static constexpr size_t kAlignment = 8;

  struct Usage {
    size_t used;
    size_t free;
    size_t overhead;
  };

  /// Manages the range. Storage is reserved as it is needed, except for the first `kReserveStep` bytes.
  BlockAllocator(std::byte* begin, std::byte* end);
  static constexpr size_t kReserveStep = 256 * 1024;

  /// Null when there is no room.
  void* Allocate(size_t size) noexcept;
  bool GrowInPlace(void* data, size_t size) noexcept;
  void Free(void* data) noexcept;

  Usage GetUsage();

 private:
  struct Block;
  using Guard = JournaledLock::Guard;

  static constexpr size_t kBinsPerWord = 64;
  static constexpr size_t kBins = 4 * kBinsPerWord;

  bool CanEverHold(size_t size) const { return size < static_cast<size_t>(m_End - m_Begin); }
  Block* FindFree(size_t size) const;
  Block* FreeSuccessor(Block* block) const;
  bool ReserveFor(Guard& guard, Block* block, size_t size);
  void Trim(Guard& guard, Block* block, size_t size);
  void Resize(Guard& guard, Block* block, size_t size);
  void Merge(Guard& guard, Block* block, Block* successor);
  void File(Guard& guard, Block* block);
  void Unfile(Guard& guard, Block* block);

  JournaledLock m_Lock;
  std::byte* const m_Begin;
  std::byte* const m_End;
  std::byte* m_ReservedEnd;
  std::array<Block*, kBins> m_Bins = {};
  std::array<uint64_t, kBins / kBinsPerWord> m_FilledBins = {};
};

}  // namespace zul
