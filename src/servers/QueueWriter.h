#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "servers/CZulLogEntry.h"

namespace zul {

class Journal;

/// Moves the entries of the command caches to the database, in the order of their arrival, and then out of their
/// journals. While its thread does not run, whoever waits does the writing.
class QueueWriter {
 public:
  /// The place of an entry among all that were ever queued, from 1.
  using Number = uint64_t;

  /// The one of this process.
  static QueueWriter& Get();

  void Start();
  void Stop();

  /// Queues what a journal held when it was loaded.
  void AddSaved(Journal& journal);
  /// Appends the entry to the journal, and queues it.
  void Add(Journal& journal, const CZulLogEntry& entry);
  /// Drops the journal's entries unwritten.
  void Discard(Journal& journal);

  Number Newest() const { return m_Newest; }
  /// 0 when the journal has no entry.
  Number OldestOf(const Journal& journal);
  /// Returns when the entries up to `last` have left the queue; raises the writer's error when it is stuck.
  void WaitFor(Number last);
  /// The callers inside WaitFor.
  int Waiting();
  /// How often the writer's thread has chosen, after a pause with entries queued, whether to write them. Each choice
  /// counts once the writing that it chose has ended.
  uint64_t Rounds() const { return m_Rounds; }

 private:
  struct Pending {
    Number number;
    Journal* journal;
    CZulLogEntry entry;
  };

  void Enqueue(Journal& journal, const CZulLogEntry& entry);

  void Run();
  std::chrono::milliseconds Pause() const;
  /// Lets go of the lock meanwhile.
  void Attempt(std::unique_lock<std::mutex>& lock, Number last);
  void WriteAndRetire(Number last);
  void WriteTogether(std::span<const Pending> entries);
  void Retire(Journal& journal, Number last);
  std::vector<Pending> PendingUpTo(Number last);

  /// Keeps the order of each journal that of the queue.
  std::mutex m_Adding;

  /// Held by the one thread that writes or retires entries.
  std::mutex m_Turn;
  /// The entries up to this one are in the database, though they may still be queued.
  Number m_Written = 0;

  /// Guards the rest, and is never held while a file or the database is used.
  std::mutex m_Mutex;
  std::deque<Pending> m_Pending;
  std::atomic<Number> m_Newest = 0;
  /// The entries up to this one have left the queue.
  std::atomic<Number> m_Retired = 0;

  std::thread m_Thread;
  bool m_Running = false;
  /// Callers inside WaitFor: while there are any, the writer does not pause. A count, so that one who has gone
  /// leaves no hurry behind.
  int m_Waiting = 0;
  uint64_t m_Attempts = 0;
  std::atomic<uint64_t> m_Rounds = 0;
  int m_FailuresInARow = 0;
  std::exception_ptr m_Failure;
  std::condition_variable m_Work;
  std::condition_variable m_Progress;
};

}  // namespace zul
