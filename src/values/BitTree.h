/*
 * Stores sets of 32-bit numbers, with nodes only where members have been added. BitTree splits a
 * number from the top: 12 bits pick a branch, the next 10 a leaf and the last 10 a bit. So 5000
 * goes to branch 0, leaf 4 (4 * 1024 = 4096) and bit 904. Each branch owns its children; adding
 * creates the missing ones on the way down, and removing frees the emptied ones on the way back
 * up.
 */
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>

#include "foundation/SharedContainers.h"

// A sparse set of numbers as a tree in the shared heap. Each node covers 2^kBits numbers and takes them relative to its
// first. Leaves and branches have the same operations, which skip what is absent and work on whole words.

namespace zul {

// Sixteen 64-bit words, 128 bytes in all. Numbers must be below 1024, since nothing here checks
// the word index: 904 lies in word 14, bit 8.
class BitLeaf : public InSharedHeap {
 public:
  static constexpr int kBits = 10;

  bool Contains(uint32_t number) const { return m_Words[number / kWordBits] & MaskOf(number); }
  void Add(uint32_t number) { m_Words[number / kWordBits] |= MaskOf(number); }
  void Remove(uint32_t number) { m_Words[number / kWordBits] &= ~MaskOf(number); }

  void Unite(const BitLeaf& other) { Combine(other, std::bit_or()); }
  void Intersect(const BitLeaf& other) { Combine(other, std::bit_and()); }
  void Subtract(const BitLeaf& other) {
    Combine(other, [](Word mine, Word theirs) { return mine & ~theirs; });
  }

  bool IsEmpty() const { return m_Words == Words{}; }
  bool IsSubsetOf(const BitLeaf& other) const {
    return std::ranges::equal(m_Words, other.m_Words, [](Word mine, Word theirs) { return (mine & ~theirs) == 0; });
  }
  size_t BytesBelow() const { return 0; }

  void ForEach(uint32_t first, const auto& visit) const {
    for (Word word : m_Words) {
      // word &= word - 1 clears the lowest set bit, so binary 1010 visits 1, then 3, and stops.
      for (; word != 0; word &= word - 1) visit(first + std::countr_zero(word));
      // Advances for empty words too, or later members would be reported 64 too low.
      first += kWordBits;
    }
  }

 private:
  using Word = uint64_t;
  static constexpr uint32_t kWordBits = 64;
  using Words = std::array<Word, (1 << kBits) / kWordBits>;

  // % binds tighter than <<, so the shift is 0 to 63. The one must be a 64-bit Word, because an
  // int has no bits that high.
  static Word MaskOf(uint32_t number) { return Word{1} << number % kWordBits; }
  void Combine(const BitLeaf& other, auto operation) {
    std::ranges::transform(m_Words, other.m_Words, m_Words.begin(), operation);
  }

  Words m_Words{};
};

/// Has room for as many children as its highest member needs, and frees a child that loses its last member.
template <class Child, int kIndexBits>
class BitBranch : public InSharedHeap {
 public:
  static constexpr int kBits = Child::kBits + kIndexBits;

  BitBranch() = default;
  // The children are held by unique_ptr, so a copy is made by uniting into an empty branch. It
  // shares no node with the original.
  BitBranch(const BitBranch& other) { Unite(other); }
  BitBranch& operator=(const BitBranch&) = delete;

  bool Contains(uint32_t number) const {
    const Child* child = Find(number >> Child::kBits);
    return child && child->Contains(number % kChildSpan);
  }
  void Add(uint32_t number) { FindOrCreate(number >> Child::kBits).Add(number % kChildSpan); }
  void Remove(uint32_t number) {
    const size_t index = number >> Child::kBits;
    // Removing a number that is absent must not create nodes, hence Find and not FindOrCreate.
    if (!Find(index)) return;
    m_Children[index]->Remove(number % kChildSpan);
    FreeIfEmpty(index);
  }

  void Unite(const BitBranch& other) {
    other.ForEachChild([&](size_t index, const Child& theirs) { FindOrCreate(index).Unite(theirs); });
  }
  void Intersect(const BitBranch& other) {
    ForEachChild([&](size_t index, Child& mine) {
      const Child* theirs = other.Find(index);
      if (theirs) mine.Intersect(*theirs);
      // A child without a counterpart has nothing in common with the other set and goes as a
      // whole.
      if (!theirs || mine.IsEmpty()) m_Children[index].reset();
    });
  }
  void Subtract(const BitBranch& other) {
    ForEachChild([&](size_t index, Child& mine) {
      if (const Child* theirs = other.Find(index)) mine.Subtract(*theirs);
      FreeIfEmpty(index);
    });
  }

  bool IsEmpty() const {
    return std::ranges::all_of(m_Children, [](const auto& child) { return !child || child->IsEmpty(); });
  }
  bool IsSubsetOf(const BitBranch& other) const {
    bool subset = true;
    ForEachChild([&](size_t index, const Child& mine) {
      const Child* theirs = other.Find(index);
      // A child that the other set lacks is allowed only if it is empty. After the first failure
      // the loop runs on, but && skips further comparisons.
      subset = subset && (theirs ? mine.IsSubsetOf(*theirs) : mine.IsEmpty());
    });
    return subset;
  }
  /// The storage of all nodes under this one.
  size_t BytesBelow() const {
    // Counts the slots reserved, not just those in use. The node's own size is left to its parent.
    size_t bytes = m_Children.capacity() * sizeof(Child*);
    ForEachChild([&](size_t, const Child& child) { bytes += sizeof child + child.BytesBelow(); });
    return bytes;
  }

  /// In ascending order.
  void ForEach(uint32_t first, const auto& visit) const {
    ForEachChild([&](size_t index, const Child& child) { child.ForEach(first + index * kChildSpan, visit); });
  }

 private:
  static constexpr uint32_t kChildSpan = 1U << Child::kBits;

  // An index past the end means an absent child, as the vector grows only as far as needed.
  const Child* Find(size_t index) const { return index < m_Children.size() ? m_Children[index].get() : nullptr; }
  Child& FindOrCreate(size_t index) {
    // Growing may move the pointers but not the children, so references to them stay valid.
    if (index >= m_Children.size()) m_Children.resize(index + 1);
    if (!m_Children[index]) m_Children[index] = std::make_unique<Child>();
    return *m_Children[index];
  }
  void FreeIfEmpty(size_t index) {
    // Only the child goes; the slot stays, so indices hold while ForEachChild is running.
    if (m_Children[index]->IsEmpty()) m_Children[index].reset();
  }
  // A const unique_ptr still gives a mutable child, which lets Intersect and Subtract change
  // children through this loop.
  void ForEachChild(const auto& visit) const {
    for (size_t index = 0; index < m_Children.size(); ++index) {
      if (m_Children[index]) visit(index, *m_Children[index]);
    }
  }

  SharedVector<std::unique_ptr<Child>> m_Children;
};

/// Covers all 32-bit numbers.
using BitTree = BitBranch<BitBranch<BitLeaf, 10>, 12>;
// 10 + 10 + 12 bits; any other split must still add up to 32.
static_assert(BitTree::kBits == 32);

}  // namespace zul
