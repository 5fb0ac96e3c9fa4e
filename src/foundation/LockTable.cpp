#include "foundation/LockTable.h"

#include <algorithm>
#include <span>

#include <zul/foundation/CZulDeadLockException.h>

#include "foundation/Heap.h"
#include "foundation/HeapLifetime.h"
#include "platform/OtherProcesses.h"
#include "platform/Process.h"
#include "platform/Signals.h"

namespace zul {
namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

/// Most locks are held for less time than a trip to the table takes.
constexpr int kSpins = 50;

/// Whether the calling thread deferred the stop signals for the lock that it asks for.
[[gnu::tls_model("initial-exec")]] constinit thread_local bool askingToWriteSharedData = false;

/// False when the heap has ended, after which the notification may never come. A thread that asks for its first write
/// lock on shared data takes the stop signals meanwhile, since it has changed nothing yet.
bool Sleep(Condition& condition, Condition::Ticket ticket) {
  const StopSignalsLetIn letIn(/*ownDeferrals=*/askingToWriteSharedData ? 1 : 0);
  return condition.WaitFor(ticket, kDeathCheckInterval) || !HeapLifetime::HasEnded();
}

void Await(Condition& condition, auto&& succeed) {
  while (!succeed()) {
    const Condition::Ticket ticket = condition.Prepare();
    if (succeed()) return;
    if (!Sleep(condition, ticket)) throw CZulException(Error::LocalConnectionBroken);
  }
}

bool WritesSharedData(const CZulMutex& mutex, LockMode mode) {
  return mode == LockMode::Write && CZulSharedHeap::IsSharedPointer(&mutex);
}

/// A thread that is killed while it holds a write lock on shared data may have left it half changed, which costs every
/// process the heap (HoldsWriteLock). So the stop signals are deferred from before such a lock is asked for to its
/// release. Until it is granted, they come in while the thread sleeps for it, unless it holds another.
class SharedWriteRequest {
 public:
  SharedWriteRequest() {
    DeferStopSignals();
    askingToWriteSharedData = true;
  }
  SharedWriteRequest(const SharedWriteRequest&) = delete;
  SharedWriteRequest& operator=(const SharedWriteRequest&) = delete;

  ~SharedWriteRequest() {
    askingToWriteSharedData = false;
    if (!m_Granted) ResumeStopSignals();
  }

  /// The deferral lasts until the release.
  void Granted() { m_Granted = true; }

 private:
  bool m_Granted = false;
};

/// The listed mutexes that another process can look at.
void ForEachListedInHeap(const LockRecord& record, auto&& visit) {
  for (const CZulMutex* mutex : std::span(record.listed).first(record.listedCount)) {
    if (CZulSharedHeap::IsSharedPointer(mutex)) visit(*mutex);
  }
}

}  // namespace

/// The threads to wake at the end of a scope.
class LockTable::WakeUps {
 public:
  explicit WakeUps(std::span<LockRecord> records) : m_Records(records) {}

  ~WakeUps() {
    if (m_Chosen.none()) return;
    for (int record = 0; record < kAllRecords; ++record) {
      if (m_Chosen[record]) m_Records[record].granted.NotifyAll();
    }
  }

  void Wake(int record) { m_Chosen.set(record); }

 private:
  std::span<LockRecord> m_Records;
  RecordSet m_Chosen;
};

void LockRecord::List(const CZulMutex& mutex) {
  const int count = listedCount.load(kRelaxed);
  listed[count] = &mutex;
  listedCount.store(count + 1, std::memory_order_release);
}

void LockRecord::Unlist(const CZulMutex& mutex) {
  const int last = listedCount.load(kRelaxed) - 1;
  for (int position = last; position >= 0; --position) {
    if (listed[position] != &mutex) continue;
    listed[position] = listed[last];
    listedCount.store(last, std::memory_order_release);
    return;
  }
}

bool LockTable::Entry::IsReachable() const { return home == 0 || home == CurrentProcessId(); }

/// Holds the table's lock. Those who are granted a mutex meanwhile are woken afterwards, so as not to run into it.
class LockTable::Guard : public WakeUps, public JournaledLock::Guard {
 public:
  explicit Guard(LockTable& table) : WakeUps(table.m_Records), JournaledLock::Guard(table.m_Lock) {
    if (IsInherited()) table.Repair(*this);
  }
};

/// One use of the calling thread's record, which is taken if need be. The use ends with the scope unless it is kept.
class LockTable::RecordUse {
 public:
  explicit RecordUse(LockTable& table) : m_Table(table), m_Thread(*CZulThreadData::Get()) {
    if (!m_Thread.m_LockRecord) Await(table.m_Vacancy, [&] { return table.TryTakeAnyRecord(m_Thread); });
    ++Record().uses;
  }

  ~RecordUse() {
    if (!m_Kept) m_Table.EndUse(m_Thread);
  }

  LockRecord& Record() const { return *m_Thread.m_LockRecord; }
  void Keep() { m_Kept = true; }

 private:
  LockTable& m_Table;
  CZulThreadData& m_Thread;
  bool m_Kept = false;
};

bool LockTable::Acquire(const CZulMutex& mutex, LockMode mode, Patience patience) {
  if (!WritesSharedData(mutex, mode)) return AcquireWithRecord(mutex, mode, patience);
  SharedWriteRequest request;
  if (!AcquireWithRecord(mutex, mode, patience)) return false;
  request.Granted();
  return true;
}

bool LockTable::AcquireWithRecord(const CZulMutex& mutex, LockMode mode, Patience patience) {
  RecordUse use(*this);
  if (!TryAcquireAlone(mutex, mode, use.Record()) && !AcquireInCompany(mutex, mode, patience, use.Record())) {
    return false;
  }
  TakeFromOtherProcesses();
  use.Keep();
  return true;
}

void LockTable::AttainWriteLockPrevailing(const CZulMutex& mutex) {
  if (!CZulMutex::CountOnly(mutex.m_IgnoredWrites, 1))
    TheHeap().locks.Acquire(mutex, LockMode::Write, Patience::Prevail);
}

void LockTable::Release(const CZulMutex& mutex, LockMode mode) noexcept {
  if (!WritesSharedData(mutex, mode)) return (void)ReleaseHolding(mutex, mode);
  // The last step, since the process may end in it.
  if (ReleaseHolding(mutex, mode)) ResumeStopSignals();
}

bool LockTable::ReleaseHolding(const CZulMutex& mutex, LockMode mode) noexcept {
  HandToOtherProcesses();
  CZulThreadData* thread = CZulThreadData::Peek();
  if (!thread || !thread->m_LockRecord) return false;
  LockRecord& record = *thread->m_LockRecord;
  const int number = NumberOf(record);

  MutexState state = StateOf(mutex);
  for (; state.IsHeldAloneBy(number) && state.Held().In(mode) > 0; state = StateOf(mutex)) {
    const Holdings left = state.Held() - Holdings::One(mode);
    if (!Replace(mutex, state, MutexState::HeldAlone(number, left))) continue;
    if (!left.Any()) record.Unlist(mutex);
    EndUse(*thread);
    return true;
  }
  if (!state.IsBound() || !ReleaseBound(mutex, state.Index(), mode, record)) return false;
  EndUse(*thread);
  return true;
}

Holdings LockTable::HoldingsOfAll(const CZulMutex& mutex) {
  if (const MutexState state = StateOf(mutex); !state.IsBound()) return state.Held();
  const Guard guard(*this);
  const MutexState state = StateOf(mutex);
  return state.IsBound() ? m_Entries[state.Index()].total : state.Held();
}

Holdings LockTable::HoldingsOfCaller(const CZulMutex& mutex) {
  const CZulThreadData* thread = CZulThreadData::Peek();
  if (!thread || !thread->m_LockRecord) return {};
  const int record = NumberOf(*thread->m_LockRecord);
  const MutexState state = StateOf(mutex);
  if (!state.IsBound()) return state.IsHeldAloneBy(record) ? state.Held() : Holdings{};
  const Guard guard(*this);
  return StateOf(mutex) == state ? m_Entries[state.Index()].byRecord[record] : Holdings{};
}

int LockTable::UsedMutexCount() {
  const Guard guard(*this);
  int count = 0;
  for (const LockRecord& record : m_Records) count += record.listedCount.load(kRelaxed);
  for (const Entry& entry : m_Entries) count += entry.mutex && entry.lister == kNoRecord;
  return count;
}

int LockTable::WaiterCount() {
  const Guard guard(*this);
  return static_cast<int>(std::ranges::count_if(m_Records, &LockRecord::Request::IsWaiting, &LockRecord::request));
}

void LockTable::TakeAllRecords() {
  CZulThreadData& thread = *CZulThreadData::Get();
  if (thread.m_GlobalLockDepth == 0) {
    if (thread.m_LockRecord) throw CZulDeadLockException();
    Await(m_Vacancy, [&] { return TryTakeAllRecords(thread); });
    ++thread.m_LockRecord->uses;
  }
  ++thread.m_GlobalLockDepth;
}

void LockTable::ReturnAllRecords() noexcept {
  CZulThreadData& thread = *CZulThreadData::Get();
  if (--thread.m_GlobalLockDepth > 0) return;
  for (LockRecord& record : std::span(m_Records).first(kLockRecords)) {
    if (&record != thread.m_LockRecord) FreeRecord(record);
  }
  EndUse(thread);
}

void LockTable::TakeReservedRecord() {
  CZulThreadData& thread = *CZulThreadData::Get();
  if (thread.m_LockRecord) throw CZulDeadLockException();
  Await(m_Vacancy, [&] { return TryTakeRecord(thread, kReservedRecord); });
  ++thread.m_LockRecord->uses;
}

void LockTable::ReturnReservedRecord() noexcept { EndUse(*CZulThreadData::Get()); }

bool LockTable::HoldsWriteLock(const CZulThreadData& thread) {
  if (!thread.m_LockRecord) return false;
  const Guard guard(*this);
  const LockRecord& record = *thread.m_LockRecord;
  const int number = NumberOf(record);
  bool holds = false;
  ForEachListedInHeap(record, [&](const CZulMutex& mutex) {
    const MutexState state = StateOf(mutex);
    holds |= state.IsHeldAloneBy(number) && state.Held().writes > 0;
  });
  for (int index = 0; index < kLockIndices; ++index) {
    // What the thread was granted but never learned of, it has not touched.
    const Entry& entry = m_Entries[index];
    holds |= entry.home == 0 && entry.byRecord[number].writes > 0 && record.request.index != index;
  }
  return holds;
}

void LockTable::ReleaseAllOf(CZulThreadData& thread) {
  if (const LockRecord* record = std::exchange(thread.m_LockRecord, nullptr)) ReleaseDeadRecord(NumberOf(*record));
}

void LockTable::ReleaseAllOf(uint32_t process) {
  for (int record = 0; record < kAllRecords; ++record) {
    if (m_Records[record].owner == process) ReleaseDeadRecord(record);
  }
  Guard guard(*this);
  for (int index = 0; index < kLockIndices; ++index) {
    if (m_Entries[index].mutex && m_Entries[index].home == process) Discard(guard, index);
  }
}

MutexState LockTable::StateOf(const CZulMutex& mutex) {
  return MutexState(mutex.m_State.load(std::memory_order_acquire));
}

bool LockTable::Replace(const CZulMutex& mutex, MutexState expected, MutexState desired) {
  uint32_t word = expected.Word();
  return mutex.m_State.compare_exchange_strong(word, desired.Word());
}

bool LockTable::TryTakeRecord(CZulThreadData& thread, int number) {
  LockRecord& record = m_Records[number];
  uint32_t owner = record.owner;
  if (owner != 0 || !record.owner.compare_exchange_strong(owner, thread.m_ProcessId)) return false;
  TakeFromOtherProcesses();  // the record may have been used in another process since
  thread.m_LockRecord = &record;
  return true;
}

/// A thread keeps to one record while it can, so that threads do not share cache lines.
bool LockTable::TryTakeAnyRecord(CZulThreadData& thread) {
  for (int tried = 0; tried < kLockRecords; ++tried) {
    if (TryTakeRecord(thread, thread.m_PreferredLockRecord)) return true;
    thread.m_PreferredLockRecord = (thread.m_PreferredLockRecord + 1) % kLockRecords;
  }
  return false;
}

/// All or none: a thread that holds a lock may be waiting for one that has yet to take a record.
bool LockTable::TryTakeAllRecords(CZulThreadData& thread) {
  const auto records = std::span(m_Records).first(kLockRecords);
  if (std::ranges::any_of(records, [](const LockRecord& record) { return record.owner != 0; })) return false;
  int taken = 0;
  while (taken < kLockRecords && TryTakeRecord(thread, taken)) ++taken;
  if (taken == kLockRecords) return true;
  thread.m_LockRecord = nullptr;
  for (LockRecord& record : records.first(taken)) FreeRecord(record);
  return false;
}

void LockTable::EndUse(CZulThreadData& thread) noexcept {
  LockRecord& record = *thread.m_LockRecord;
  if (--record.uses > 0) return;
  thread.m_LockRecord = nullptr;
  FreeRecord(record);
}

void LockTable::FreeRecord(LockRecord& record) noexcept {
  HandToOtherProcesses();
  record.owner = 0;
  m_Vacancy.NotifyAll();
}

/// A mutex is listed before it is taken and unlisted after it is released, so that no death hides a holding.
bool LockTable::TryAcquireAlone(const CZulMutex& mutex, LockMode mode, LockRecord& record) {
  const int number = NumberOf(record);
  const MutexState state = StateOf(mutex);
  const MutexState wanted = MutexState::HeldAlone(number, state.Held() + Holdings::One(mode));
  if (state.IsHeldAloneBy(number)) {
    return state.Held().In(mode) < MutexState::kMostHoldings && Replace(mutex, state, wanted);
  }
  if (!state.IsFree() || record.listedCount.load(kRelaxed) == LockRecord::kMostListed) return false;
  record.List(mutex);
  if (Replace(mutex, state, wanted)) return true;
  record.Unlist(mutex);
  return false;
}

bool LockTable::AcquireInCompany(const CZulMutex& mutex, LockMode mode, Patience patience, LockRecord& record) {
  for (int spin = 0; spin < kSpins && !StateOf(mutex).IsBound(); ++spin) {
    PauseProcessor();
    if (TryAcquireAlone(mutex, mode, record)) return true;
  }
  Answer answer;
  Await(m_Vacancy, [&] {
    do {
      answer = TryAcquireAlone(mutex, mode, record) ? Answer::Granted : Ask(mutex, mode, patience, NumberOf(record));
    } while (answer == Answer::Changed);
    return answer != Answer::NoIndex;
  });
  if (answer == Answer::Queued) AwaitGrant(record);
  return answer != Answer::Busy;
}

LockTable::Answer LockTable::Ask(const CZulMutex& mutex, LockMode mode, Patience patience, int record) {
  Guard guard(*this);
  const MutexState state = StateOf(mutex);
  if (state.IsBound()) return Decide(guard, state.Index(), mode, patience, record);

  const int index = FindFreeIndex();
  if (index == LockRecord::kNoIndex) {
    if (HoldsEveryIndex(record)) throw CZulDeadLockException();
    return patience == Patience::Attempt ? Answer::Busy : Answer::NoIndex;
  }
  return Bind(guard, mutex, state, index) ? Decide(guard, index, mode, patience, record) : Answer::Changed;
}

/// The mutex's word cannot be rolled back, since its holder changes it without the table's lock. So it points to an
/// entry only after that is committed, and Repair discards an entry that nothing points to.
bool LockTable::Bind(Guard& guard, const CZulMutex& mutex, MutexState state, int index) {
  Entry& entry = m_Entries[index];
  guard.Set(entry.mutex, &mutex);
  guard.Set(entry.home, CZulSharedHeap::IsSharedPointer(&mutex) ? 0 : CurrentProcessId());
  if (!state.IsFree()) {
    guard.Set(entry.lister, static_cast<int16_t>(state.Holder()));
    SetHoldings(guard, entry, state.Holder(), state.Held());
  }
  guard.Commit();
  if (Replace(mutex, state, MutexState::BoundTo(index))) return true;
  Discard(guard, index);
  return false;
}

LockTable::Answer LockTable::Decide(Guard& guard, int index, LockMode mode, Patience patience, int record) {
  Entry& entry = m_Entries[index];
  const Holdings own = entry.byRecord[record];
  const auto grant = [&] {
    SetHoldings(guard, entry, record, own + Holdings::One(mode));
    return Answer::Granted;
  };

  const bool readable = mode == LockMode::Read && (own.Any() || entry.total.writes == 0);
  if (readable && (own.Any() || !HasWaitingWriter(index))) return grant();
  if (mode == LockMode::Write && own == entry.total) return grant();

  if (RecordSet visited; WaitLeadsTo(record, record, index, mode, visited)) {
    // A reader that only waiting writers hold up breaks the cycle by going ahead of them.
    if (readable) return grant();
    if (patience != Patience::Prevail || !RefuseHoldersWaitingFor(guard, index, mode, record))
      throw CZulDeadLockException();
  }
  if (patience == Patience::Attempt) return Answer::Busy;
  guard.Set(m_Records[record].request, {.turn = m_NextTurn++, .index = static_cast<int16_t>(index), .mode = mode});
  guard.Set(entry.waiters, entry.waiters + 1);
  return Answer::Queued;
}

void LockTable::AwaitGrant(LockRecord& record) {
  for (bool ended = false;;) {
    const Condition::Ticket ticket = record.granted.Prepare();
    switch (TakeOutcome(record, /*orWithdraw=*/ended)) {
      case LockRecord::Outcome::Granted: return;
      case LockRecord::Outcome::Refused: throw CZulDeadLockException();
      case LockRecord::Outcome::Pending: break;
    }
    if (ended) throw CZulException(Error::LocalConnectionBroken);
    ended = !Sleep(record.granted, ticket);
  }
}

LockRecord::Outcome LockTable::TakeOutcome(LockRecord& record, bool orWithdraw) {
  Guard guard(*this);
  const LockRecord::Outcome outcome = record.request.outcome;
  if (outcome != LockRecord::Outcome::Pending || orWithdraw) Withdraw(guard, record);
  return outcome;
}

/// False when the record has no such holding.
bool LockTable::ReleaseBound(const CZulMutex& mutex, int index, LockMode mode, LockRecord& record) noexcept {
  Guard guard(*this);
  Entry& entry = m_Entries[index];
  const int number = NumberOf(record);
  if (entry.mutex != &mutex || entry.byRecord[number].In(mode) == 0) return false;
  const bool listed = entry.lister == number;
  SetHoldings(guard, entry, number, entry.byRecord[number] - Holdings::One(mode));
  if (listed && entry.lister != number) record.Unlist(mutex);
  Settle(guard, index, /*first=*/mode == LockMode::Write ? LockMode::Read : LockMode::Write);
  return true;
}

int LockTable::FindFreeIndex() const {
  const auto found = std::ranges::find(m_Entries, nullptr, &Entry::mutex);
  return found == m_Entries.end() ? LockRecord::kNoIndex : static_cast<int>(found - m_Entries.begin());
}

bool LockTable::HoldsEveryIndex(int record) const {
  return std::ranges::all_of(m_Entries, [&](const Entry& entry) { return entry.byRecord[record].Any(); });
}

/// True when the cycle through `origin` is broken.
bool LockTable::RefuseHoldersWaitingFor(Guard& guard, int index, LockMode mode, int origin) {
  for (int holder = 0; holder < kAllRecords; ++holder) {
    LockRecord& record = m_Records[holder];
    const LockRecord::Request request = record.request;
    if (holder == origin || !m_Entries[index].byRecord[holder].Any() || !request.IsWaiting()) continue;
    if (RecordSet visited; !WaitLeadsTo(origin, holder, request.index, request.mode, visited)) continue;
    Withdraw(guard, record);
    guard.Set(record.request, {.outcome = LockRecord::Outcome::Refused});
    guard.Commit();
    guard.Wake(holder);
  }
  RecordSet visited;
  return !WaitLeadsTo(origin, origin, index, mode, visited);
}

bool LockTable::IsWaiting(int record, int index, LockMode mode) const {
  const LockRecord::Request& request = m_Records[record].request;
  return request.index == index && request.mode == mode && request.outcome == LockRecord::Outcome::Pending;
}

bool LockTable::HasWaitingWriter(int index) const {
  if (m_Entries[index].waiters == 0) return false;
  for (int record = 0; record < kAllRecords; ++record) {
    if (IsWaiting(record, index, LockMode::Write)) return true;
  }
  return false;
}

/// The deadlock search: whether `record`, waiting for that index, waits for `origin` in the end. A writer waits for all
/// other holders; a reader for the writer and for the waiting writers.
bool LockTable::WaitLeadsTo(int origin, int record, int index, LockMode mode, RecordSet& visited) const {
  for (int other = 0; other < kAllRecords; ++other) {
    if (other == record || visited[other]) continue;
    const Holdings held = m_Entries[index].byRecord[other];
    const bool blocks =
        mode == LockMode::Write ? held.Any() : held.writes > 0 || IsWaiting(other, index, LockMode::Write);
    if (!blocks) continue;
    if (other == origin) return true;
    visited.set(other);
    const LockRecord::Request& request = m_Records[other].request;
    if (request.IsWaiting() && WaitLeadsTo(origin, other, request.index, request.mode, visited)) return true;
  }
  return false;
}

void LockTable::SetHoldings(Guard& guard, Entry& entry, int record, Holdings holdings) {
  guard.Set(entry.total, entry.total - entry.byRecord[record] + holdings);
  guard.Set(entry.byRecord[record], holdings);
  if (!holdings.Any() && entry.lister == record) guard.Set(entry.lister, kNoRecord);
}

/// Ends the record's request. What it was granted stays.
void LockTable::Withdraw(Guard& guard, LockRecord& record) {
  const LockRecord::Request request = record.request;
  guard.Set(record.request, {});
  if (!request.IsWaiting()) return;
  Entry& entry = m_Entries[request.index];
  guard.Set(entry.waiters, entry.waiters - 1);
  Settle(guard, request.index, /*first=*/LockMode::Write);
}

/// Grants what the entry's waiters can have now, and unbinds a mutex that nobody holds or wants.
void LockTable::Settle(Guard& guard, int index, LockMode first) {
  guard.Commit();
  const Entry& entry = m_Entries[index];
  if (entry.waiters > 0 && entry.total.writes == 0) {
    if (first == LockMode::Read || !HasWaitingWriter(index)) {
      for (int record = 0; record < kAllRecords; ++record) {
        if (IsWaiting(record, index, LockMode::Read)) Grant(guard, record);
      }
    }
    if (const int writer = NextWriter(index); writer != kNoRecord) Grant(guard, writer);
  }
  if (entry.waiters == 0 && !entry.total.Any() && entry.IsReachable()) {
    Replace(*entry.mutex, MutexState::BoundTo(index), MutexState());
    Discard(guard, index);
  }
}

/// Of the waiting writers whom no other holder keeps out, the one that came first.
int LockTable::NextWriter(int index) const {
  const Entry& entry = m_Entries[index];
  const auto age = [&](int record) { return m_NextTurn - m_Records[record].request.turn; };
  int next = kNoRecord;
  for (int record = 0; record < kAllRecords; ++record) {
    if (!IsWaiting(record, index, LockMode::Write) || entry.byRecord[record] != entry.total) continue;
    if (next == kNoRecord || age(record) > age(next)) next = record;
  }
  return next;
}

void LockTable::Grant(Guard& guard, int record) {
  LockRecord::Request& request = m_Records[record].request;
  Entry& entry = m_Entries[request.index];
  SetHoldings(guard, entry, record, entry.byRecord[record] + Holdings::One(request.mode));
  guard.Set(entry.waiters, entry.waiters - 1);
  guard.Set(request.outcome, LockRecord::Outcome::Granted);
  guard.Commit();
  guard.Wake(record);
}

/// Frees an entry without touching its mutex.
void LockTable::Discard(Guard& guard, int index) {
  Entry& entry = m_Entries[index];
  for (int record = 0; record < kAllRecords && entry.total.Any(); ++record) {
    if (!entry.byRecord[record].Any()) continue;
    SetHoldings(guard, entry, record, {});
    guard.Commit();
  }
  guard.Set(entry.mutex, nullptr);
  guard.Commit();
  m_Vacancy.NotifyAll();
}

/// After a death under the table's lock: finishes the bindings, grants and unbindings that were cut short.
void LockTable::Repair(Guard& guard) {
  for (int index = 0; index < kLockIndices; ++index) {
    const Entry& entry = m_Entries[index];
    if (!entry.mutex) continue;
    if (entry.IsReachable() && StateOf(*entry.mutex) != MutexState::BoundTo(index)) {
      Discard(guard, index);
    } else {
      Settle(guard, index, /*first=*/LockMode::Write);
    }
  }
}

void LockTable::ReleaseDeadRecord(int number) {
  Guard guard(*this);
  LockRecord& record = m_Records[number];
  Withdraw(guard, record);
  ForEachListedInHeap(record, [&](const CZulMutex& mutex) {
    if (const MutexState state = StateOf(mutex); state.IsHeldAloneBy(number)) Replace(mutex, state, MutexState());
  });
  for (int index = 0; index < kLockIndices; ++index) {
    if (!m_Entries[index].byRecord[number].Any()) continue;
    SetHoldings(guard, m_Entries[index], number, {});
    Settle(guard, index, /*first=*/LockMode::Write);
  }
  guard.Commit();
  record.uses = 0;
  record.listedCount = 0;
  FreeRecord(record);
}

ReservedLockRecord::ReservedLockRecord() { TheHeap().locks.TakeReservedRecord(); }

ReservedLockRecord::~ReservedLockRecord() { TheHeap().locks.ReturnReservedRecord(); }

}  // namespace zul
