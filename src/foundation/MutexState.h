#pragma once

#include <cstdint>

namespace zul {

enum class LockMode : uint8_t { Read, Write };

/// How often a mutex is held in each mode.
struct Holdings {
  uint16_t reads = 0;
  uint16_t writes = 0;

  bool Any() const { return reads != 0 || writes != 0; }
  int In(LockMode mode) const { return mode == LockMode::Read ? reads : writes; }
  static Holdings One(LockMode mode) { return mode == LockMode::Read ? Holdings{1, 0} : Holdings{0, 1}; }

  Holdings operator+(Holdings other) const { return {uint16_t(reads + other.reads), uint16_t(writes + other.writes)}; }
  Holdings operator-(Holdings other) const { return {uint16_t(reads - other.reads), uint16_t(writes - other.writes)}; }
  bool operator==(const Holdings&) const = default;
};

/// The word in a CZulMutex: free, held by one lock record alone, or bound to an index of the lock table. The top bit of
/// the last two is set, so that a pointer or a count in reused memory does not pass for one.
class MutexState {
 public:
  static constexpr int kMostHolders = 0x7F;
  static constexpr int kMostHoldings = 0xFFF;

  constexpr explicit MutexState(uint32_t word = 0) : m_Word(word) {}
  /// Free when there are no holdings.
  static MutexState HeldAlone(int record, Holdings holdings) {
    if (!holdings.Any()) return MutexState();
    return MutexState((kFirstHolder + record) << kHolderShift | holdings.writes << kWritesShift | holdings.reads);
  }
  static MutexState BoundTo(int index) { return MutexState(kBound << kHolderShift | index); }

  uint32_t Word() const { return m_Word; }
  bool IsFree() const { return m_Word == 0; }
  bool IsBound() const { return m_Word >> kHolderShift == kBound; }
  bool IsHeldAloneBy(int record) const { return Holder() == record; }

  int Holder() const { return static_cast<int>((m_Word >> kHolderShift) - kFirstHolder); }
  Holdings Held() const { return {uint16_t(m_Word & kMostHoldings), uint16_t(m_Word >> kWritesShift & kMostHoldings)}; }
  int Index() const { return static_cast<int>(m_Word & ((1 << kHolderShift) - 1)); }

  bool operator==(const MutexState&) const = default;

 private:
  static constexpr int kWritesShift = 12;
  static constexpr int kHolderShift = 24;
  static constexpr uint32_t kFirstHolder = 0x80;
  static constexpr uint32_t kBound = kFirstHolder + kMostHolders;

  uint32_t m_Word;
};

}  // namespace zul
