#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>

#include <zul/foundation/CZulMutex.h>
#include <zul/foundation/CZulThreadData.h>

#include "foundation/JournaledLock.h"
#include "foundation/MutexState.h"
#include "platform/Event.h"

namespace zul {

/// How many threads can hold locks at once. Others wait for a record, unseen by the deadlock search.
inline constexpr int kLockRecords = 120;
/// How many mutexes can be shared or waited for at once.
inline constexpr int kLockIndices = 1024;

/// Stands for a thread while it holds or wants a lock.
struct alignas(64) LockRecord {
  /// Further mutexes take an index, even if nobody else wants them.
  static constexpr int kMostListed = 64;
  static constexpr int16_t kNoIndex = -1;

  enum class Outcome : uint8_t { Pending, Granted, Refused };

  /// What the thread waits for. It stays until the thread has seen the outcome.
  struct Request {
    uint32_t turn = 0;
    int16_t index = kNoIndex;
    LockMode mode = LockMode::Read;
    Outcome outcome = Outcome::Pending;

    bool IsWaiting() const { return index != kNoIndex && outcome == Outcome::Pending; }
  };

  void List(const CZulMutex& mutex);
  void Unlist(const CZulMutex& mutex);

  /// The process of the thread data that has the record; 0 when it is free.
  std::atomic<uint32_t> owner = 0;
  /// Holdings, and whatever else keeps the record taken.
  uint32_t uses = 0;
  /// The mutexes that the thread found free, so that they can be released should its process die.
  std::atomic<int> listedCount = 0;
  std::array<const CZulMutex*, kMostListed> listed = {};

  Request request;
  Condition granted;
};

/// Who holds and who wants each CZulMutex. A mutex with one holder keeps its state in its own word and never takes the
/// table's lock. When a second thread comes, the state moves to an entry of the table, until the mutex is free again.
class LockTable {
 public:
  /// Prevail waits too, but where waiting would close a cycle, the waits of the mutex's holders that close it are
  /// refused instead: those threads get CZulDeadLockException, and the caller waits for them to let go.
  enum class Patience : uint8_t { Attempt, Wait, Prevail };

  /// False when an attempt would have to wait.
  bool Acquire(const CZulMutex& mutex, LockMode mode, Patience patience);
  /// CZulMutex::AttainWriteLock, with the patience Prevail.
  static void AttainWriteLockPrevailing(const CZulMutex& mutex);
  void Release(const CZulMutex& mutex, LockMode mode) noexcept;

  Holdings HoldingsOfAll(const CZulMutex& mutex);
  Holdings HoldingsOfCaller(const CZulMutex& mutex);
  int UsedMutexCount();
  /// How many threads are queued for a mutex.
  int WaiterCount();

  /// The global lock: the calling thread takes every record but the reserved one. It nests.
  void TakeAllRecords();
  void ReturnAllRecords() noexcept;

  void TakeReservedRecord();
  void ReturnReservedRecord() noexcept;

  /// These are for a process that has died, and for its threads.
  bool HoldsWriteLock(const CZulThreadData& thread);
  void ReleaseAllOf(CZulThreadData& thread);
  void ReleaseAllOf(uint32_t process);

 private:
  static constexpr int kReservedRecord = kLockRecords;
  static constexpr int kAllRecords = kLockRecords + 1;
  static constexpr int16_t kNoRecord = -1;
  static_assert(kAllRecords <= MutexState::kMostHolders);

  using RecordSet = std::bitset<kAllRecords>;
  class WakeUps;
  class Guard;
  class RecordUse;

  enum class Answer { Granted, Busy, Queued, NoIndex, Changed };

  struct Entry {
    /// Null while the entry is free.
    const CZulMutex* mutex = nullptr;
    /// The process in whose own memory the mutex lies; 0 for one in the heap.
    uint32_t home = 0;
    /// The record that held it alone before it was bound, and still lists it.
    int16_t lister = kNoRecord;
    uint16_t waiters = 0;
    Holdings total;
    std::array<Holdings, kAllRecords> byRecord = {};

    bool IsReachable() const;
  };

  static MutexState StateOf(const CZulMutex& mutex);
  static bool Replace(const CZulMutex& mutex, MutexState expected, MutexState desired);
  int NumberOf(const LockRecord& record) const { return static_cast<int>(&record - m_Records.data()); }

  bool TryTakeRecord(CZulThreadData& thread, int number);
  bool TryTakeAnyRecord(CZulThreadData& thread);
  bool TryTakeAllRecords(CZulThreadData& thread);
  void EndUse(CZulThreadData& thread) noexcept;
  void FreeRecord(LockRecord& record) noexcept;

  bool AcquireWithRecord(const CZulMutex& mutex, LockMode mode, Patience patience);
  bool TryAcquireAlone(const CZulMutex& mutex, LockMode mode, LockRecord& record);
  bool AcquireInCompany(const CZulMutex& mutex, LockMode mode, Patience patience, LockRecord& record);
  Answer Ask(const CZulMutex& mutex, LockMode mode, Patience patience, int record);
  bool Bind(Guard& guard, const CZulMutex& mutex, MutexState state, int index);
  Answer Decide(Guard& guard, int index, LockMode mode, Patience patience, int record);
  void AwaitGrant(LockRecord& record);
  LockRecord::Outcome TakeOutcome(LockRecord& record, bool orWithdraw);
  /// False when the caller has no such holding.
  bool ReleaseHolding(const CZulMutex& mutex, LockMode mode) noexcept;
  bool ReleaseBound(const CZulMutex& mutex, int index, LockMode mode, LockRecord& record) noexcept;

  int FindFreeIndex() const;
  bool HoldsEveryIndex(int record) const;
  bool RefuseHoldersWaitingFor(Guard& guard, int index, LockMode mode, int origin);
  bool IsWaiting(int record, int index, LockMode mode) const;
  bool HasWaitingWriter(int index) const;
  bool WaitLeadsTo(int origin, int record, int index, LockMode mode, RecordSet& visited) const;

  static void SetHoldings(Guard& guard, Entry& entry, int record, Holdings holdings);
  void Withdraw(Guard& guard, LockRecord& record);
  void Settle(Guard& guard, int index, LockMode first);
  int NextWriter(int index) const;
  void Grant(Guard& guard, int record);
  void Discard(Guard& guard, int index);
  void Repair(Guard& guard);
  void ReleaseDeadRecord(int record);

  std::array<LockRecord, kAllRecords> m_Records;
  /// Notified when a record or an index becomes free.
  alignas(64) Condition m_Vacancy;

  /// Guards what follows, and the records' requests.
  JournaledLock m_Lock;
  uint32_t m_NextTurn = 0;
  std::array<Entry, kLockIndices> m_Entries;
};

/// Gives the calling thread, which must hold no lock, a record that nobody else can take: it never waits for one, not
/// even under the global lock. It is meant for the database writer; a second thread waits until the first has done.
class ReservedLockRecord {
 public:
  ReservedLockRecord();
  ReservedLockRecord(const ReservedLockRecord&) = delete;
  ReservedLockRecord& operator=(const ReservedLockRecord&) = delete;
  ~ReservedLockRecord();
};

}  // namespace zul
