#include "servers/QueueWriter.h"

#include <algorithm>
#include <set>
#include <utility>

#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulRegistry.h>

#include "database/CZulODBCConnection.h"
#include "foundation/HandedFailure.h"
#include "foundation/LockTable.h"
#include "foundation/Messages.h"
#include "servers/EntryFailure.h"
#include "servers/Journal.h"

namespace zul {
namespace {

using namespace std::chrono_literals;

/// How long entries gather, unless somebody waits, so that they share a commit and a compaction. It doubles with each
/// failure.
constexpr std::chrono::milliseconds kGatherTime = 50ms;
constexpr int kMaxDoublings = 6;
/// On SQLite a transaction keeps all other writers out.
constexpr size_t kEntriesPerTransaction = 500;
/// A single deadlock or lost connection is no reason to fail a caller.
constexpr int kFailuresWhenStuck = 3;

/// The log needs the shared heap, whose exhaustion may be the very news.
void Report(const char* news, const std::exception* cause = nullptr) noexcept {
  try {
    CZulManagerClientDump() << news << (cause ? Describe(*cause) : std::string()) << endl;
  } catch (const std::exception&) {
    // Whoever waits for the queue still gets the error.
  }
}

}  // namespace

/// Never destroyed: its entries are in the shared heap, which may be gone by the time the process ends.
QueueWriter& QueueWriter::Get() {
  static auto* const writer = new QueueWriter;
  return *writer;
}

void QueueWriter::Start() {
  const std::lock_guard lock(m_Mutex);
  if (m_Running) return;
  m_Thread = std::thread([this] { Run(); });
  m_Running = true;
}

void QueueWriter::Stop() {
  std::unique_lock lock(m_Mutex);
  if (!std::exchange(m_Running, false)) return;
  m_Work.notify_one();
  m_Progress.notify_all();
  lock.unlock();
  m_Thread.join();
}

void QueueWriter::AddSaved(Journal& journal) {
  for (size_t i = 0; i < journal.Size(); ++i) Enqueue(journal, journal.At(i));
}

void QueueWriter::Add(Journal& journal, const CZulLogEntry& entry) {
  const std::lock_guard adding(m_Adding);
  journal.Append(entry);
  Enqueue(journal, entry);
}

void QueueWriter::Enqueue(Journal& journal, const CZulLogEntry& entry) {
  const std::lock_guard lock(m_Mutex);
  m_Pending.push_back({m_Newest + 1, &journal, entry});
  ++m_Newest;
  if (m_Pending.size() == 1) m_Work.notify_one();
}

void QueueWriter::Discard(Journal& journal) {
  const std::lock_guard turn(m_Turn);
  Retire(journal, m_Newest);
}

QueueWriter::Number QueueWriter::OldestOf(const Journal& journal) {
  const std::lock_guard lock(m_Mutex);
  const auto oldest = std::ranges::find(m_Pending, &journal, &Pending::journal);
  return oldest == m_Pending.end() ? 0 : oldest->number;
}

/// Only a failure that the caller has waited through counts, so all works again as soon as the cause is gone.
void QueueWriter::WaitFor(Number last) {
  if (m_Retired >= last) return;
  std::unique_lock lock(m_Mutex);
  ++m_Waiting;
  const struct Leave {
    int& waiting;
    ~Leave() { --waiting; }
  } leave{m_Waiting};
  const uint64_t attemptsBefore = m_Attempts;
  while (m_Retired < last) {
    if (m_Attempts != attemptsBefore && m_FailuresInARow >= kFailuresWhenStuck) ThrowCopyOf(m_Failure);
    if (m_Running) {
      m_Work.notify_one();
      m_Progress.wait(lock);
    } else {
      Attempt(lock, last);
    }
  }
}

int QueueWriter::Waiting() {
  const std::lock_guard lock(m_Mutex);
  return m_Waiting;
}

void QueueWriter::Run() {
  const ReservedLockRecord lockRecord;
  std::unique_lock lock(m_Mutex);
  for (;;) {
    m_Work.wait(lock, [this] { return !m_Running || !m_Pending.empty(); });
    m_Work.wait_for(lock, Pause(), [this] { return !m_Running || m_Waiting > 0; });
    if (!m_Running) return;
    if (m_Waiting > 0 || CZulRegistry::Get(CZulRegistry::ReplayQueuedCommands)) Attempt(lock, m_Newest);
    ++m_Rounds;
  }
}

std::chrono::milliseconds QueueWriter::Pause() const {
  return kGatherTime * (1 << std::min(m_FailuresInARow, kMaxDoublings));
}

void QueueWriter::Attempt(std::unique_lock<std::mutex>& lock, Number last) {
  const bool wasFailing = m_FailuresInARow > 0;
  std::exception_ptr failure;
  lock.unlock();
  try {
    WriteAndRetire(last);
    if (wasFailing) Report("Queued changes reach the database again.");
  } catch (const std::exception& cause) {
    failure = std::current_exception();
    if (!wasFailing) Report("Queued changes are kept, and will be tried again: ", &cause);
  }
  lock.lock();
  ++m_Attempts;
  m_FailuresInARow = failure ? m_FailuresInARow + 1 : 0;
  m_Failure = failure;
  m_Progress.notify_all();
}

/// The journals are synced first: recovery repeats what they hold, and must not stop short of what the rows have.
void QueueWriter::WriteAndRetire(Number last) {
  const std::lock_guard turn(m_Turn);
  const std::vector<Pending> batch = PendingUpTo(last);
  std::set<Journal*> journals;
  for (const Pending& pending : batch) journals.insert(pending.journal);

  for (Journal* journal : journals) journal->Sync();
  std::span<const Pending> unwritten(std::ranges::upper_bound(batch, m_Written, {}, &Pending::number), batch.end());
  while (!unwritten.empty()) {
    const size_t count = std::min(unwritten.size(), kEntriesPerTransaction);
    WriteTogether(unwritten.first(count));
    unwritten = unwritten.subspan(count);
  }
  for (Journal* journal : journals) Retire(*journal, last);
}

void QueueWriter::WriteTogether(std::span<const Pending> entries) {
  CZulODBCConnection database(CZulODBCConnection::Kind::Reserved);
  Transaction all(database);
  for (const Pending& pending : entries) {
    Transaction alone(database);
    TryEntry([&] {
      pending.entry.Write(database);
      alone.Commit();
    });
  }
  all.Commit();
  m_Written = entries.back().number;
}

void QueueWriter::Retire(Journal& journal, Number last) {
  const auto leaves = [&](const Pending& pending) { return pending.journal == &journal && pending.number <= last; };
  std::unique_lock lock(m_Mutex);
  const auto count = static_cast<size_t>(std::ranges::count_if(m_Pending, leaves));
  lock.unlock();

  journal.DropOldest(count);

  lock.lock();
  std::erase_if(m_Pending, leaves);
  m_Retired = m_Pending.empty() ? m_Newest.load() : m_Pending.front().number - 1;
  m_Progress.notify_all();
}

std::vector<QueueWriter::Pending> QueueWriter::PendingUpTo(Number last) {
  const std::lock_guard lock(m_Mutex);
  return {m_Pending.begin(), std::ranges::upper_bound(m_Pending, last, {}, &Pending::number)};
}

}  // namespace zul
