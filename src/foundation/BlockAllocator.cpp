#include "foundation/BlockAllocator.h"

#include <algorithm>
#include <bit>
#include <new>

#include "foundation/Heap.h"

namespace zul {

struct BlockAllocator::Block {
  /// The data of a free block starts with these.
  struct Links {
    Block* previous;
    Block* next;
  };

  /// The block that ends where this one starts.
  Block* predecessor;
  BlockTag tag;

  static Block* Of(void* data) { return static_cast<Block*>(data) - 1; }
  /// The bytes of data that serve a request.
  static size_t Rounded(size_t size) { return std::max((size + kAlignment - 1) & ~(kAlignment - 1), sizeof(Links)); }

  std::byte* Data() { return reinterpret_cast<std::byte*>(this + 1); }
  std::byte* End() { return Data() + Size(); }
  Links& Bin() { return *reinterpret_cast<Links*>(Data()); }
  size_t Size() const { return tag.extent; }
  bool IsFree() const { return tag.kind == BlockTag::Kind::FreeBlock; }
};

namespace {

/// A smaller remainder stays with the block that it would be cut from.
constexpr size_t kSmallestRemainder = 64;

/// Each power of two is divided into eight bins.
size_t BinOf(size_t size) {
  constexpr int kFineBits = 3;
  const int shift = static_cast<int>(std::bit_width(size)) - 1 - kFineBits;
  return (static_cast<size_t>(shift) << kFineBits) + (size >> shift);
}

}  // namespace

BlockAllocator::BlockAllocator(std::byte* begin, std::byte* end)
    : m_Begin(begin), m_End(end), m_ReservedEnd(begin + kReserveStep) {
  Guard guard(m_Lock);
  auto* whole = new (begin) Block{};
  Resize(guard, whole, end - whole->Data());
  File(guard, whole);
}

void* BlockAllocator::Allocate(size_t size) noexcept {
  if (!CanEverHold(size)) return nullptr;
  size = Block::Rounded(size);
  Guard guard(m_Lock);
  Block* block = FindFree(size);
  if (!block || !ReserveFor(guard, block, size)) return nullptr;
  Unfile(guard, block);
  Trim(guard, block, size);
  return block->Data();
}

bool BlockAllocator::GrowInPlace(void* data, size_t size) noexcept {
  if (!CanEverHold(size)) return false;
  size = Block::Rounded(size);
  Guard guard(m_Lock);
  Block* block = Block::Of(data);
  Block* successor = FreeSuccessor(block);
  if (!successor || block->Data() + size > successor->End() || !ReserveFor(guard, block, size)) return false;
  Unfile(guard, successor);
  Merge(guard, block, successor);
  Trim(guard, block, size);
  return true;
}

void BlockAllocator::Free(void* data) noexcept {
  Guard guard(m_Lock);
  Block* block = Block::Of(data);
  guard.Set(block->tag.kind, BlockTag::Kind::FreeBlock);
  if (Block* successor = FreeSuccessor(block)) {
    Unfile(guard, successor);
    Merge(guard, block, successor);
  }
  if (Block* predecessor = block->predecessor; predecessor && predecessor->IsFree()) {
    Unfile(guard, predecessor);
    Merge(guard, predecessor, block);
    block = predecessor;
  }
  File(guard, block);
}

BlockAllocator::Usage BlockAllocator::GetUsage() {
  const Guard guard(m_Lock);
  Usage usage = {};
  for (std::byte* next = m_Begin; next != m_End;) {
    auto* block = reinterpret_cast<Block*>(next);
    (block->IsFree() ? usage.free : usage.used) += block->Size();
    if (!block->IsFree()) usage.overhead += sizeof(Block);
    next = block->End();
  }
  return usage;
}

/// Any block of a higher bin fits. The request's own bin, where only some do, is searched as a last resort.
BlockAllocator::Block* BlockAllocator::FindFree(size_t size) const {
  const size_t ownBin = BinOf(size);
  Block* candidate = m_Bins[ownBin];
  if (candidate && candidate->Size() >= size) return candidate;
  for (size_t bin = ownBin + 1; bin < kBins; bin += kBinsPerWord - bin % kBinsPerWord) {
    const uint64_t filled = m_FilledBins[bin / kBinsPerWord] >> bin % kBinsPerWord;
    if (filled) return m_Bins[bin + std::countr_zero(filled)];
  }
  while (candidate && candidate->Size() < size) candidate = candidate->Bin().next;
  return candidate;
}

BlockAllocator::Block* BlockAllocator::FreeSuccessor(Block* block) const {
  if (block->End() == m_End) return nullptr;
  auto* successor = reinterpret_cast<Block*>(block->End());
  if (successor->predecessor != block) ReportHeapDamage("a block was written past its end", block->Data());
  return successor->IsFree() ? successor : nullptr;
}

/// Covers the block's data and what follows it: its remainder, or the header of the block that is cut off.
bool BlockAllocator::ReserveFor(Guard& guard, Block* block, size_t size) {
  std::byte* needed = std::min(block->Data() + size + kSmallestRemainder, m_End);
  if (needed <= m_ReservedEnd) return true;
  std::byte* end = std::min(needed + kReserveStep, m_End);
  if (!ReserveHeapStorage(m_ReservedEnd, end)) return false;
  guard.Set(m_ReservedEnd, end);
  return true;
}

/// Puts a block to use, and frees what it has beyond `size`.
void BlockAllocator::Trim(Guard& guard, Block* block, size_t size) {
  guard.Set(block->tag.kind, BlockTag::Kind::Block);
  const size_t surplus = block->Size() - size;
  if (surplus < kSmallestRemainder) return;
  Resize(guard, block, size);
  auto* remainder = reinterpret_cast<Block*>(block->End());
  Resize(guard, remainder, surplus - sizeof(Block));
  File(guard, remainder);
}

void BlockAllocator::Resize(Guard& guard, Block* block, size_t size) {
  guard.Set(block->tag.extent, static_cast<uint32_t>(size));
  if (block->End() != m_End) guard.Set(reinterpret_cast<Block*>(block->End())->predecessor, block);
}

void BlockAllocator::Merge(Guard& guard, Block* block, Block* successor) {
  Resize(guard, block, successor->End() - block->Data());
}

void BlockAllocator::File(Guard& guard, Block* block) {
  const size_t bin = BinOf(block->Size());
  guard.Set(block->tag.kind, BlockTag::Kind::FreeBlock);
  guard.Set(block->Bin().previous, nullptr);
  guard.Set(block->Bin().next, m_Bins[bin]);
  if (m_Bins[bin]) guard.Set(m_Bins[bin]->Bin().previous, block);
  guard.Set(m_Bins[bin], block);
  uint64_t& filled = m_FilledBins[bin / kBinsPerWord];
  guard.Set(filled, filled | uint64_t{1} << bin % kBinsPerWord);
}

void BlockAllocator::Unfile(Guard& guard, Block* block) {
  const size_t bin = BinOf(block->Size());
  const auto [previous, next] = block->Bin();
  guard.Set(previous ? previous->Bin().next : m_Bins[bin], next);
  if (next) guard.Set(next->Bin().previous, previous);
  uint64_t& filled = m_FilledBins[bin / kBinsPerWord];
  if (!m_Bins[bin]) guard.Set(filled, filled & ~(uint64_t{1} << bin % kBinsPerWord));
}

}  // namespace zul
