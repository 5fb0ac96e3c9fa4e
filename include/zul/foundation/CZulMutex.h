#pragma once

#include <atomic>
#include <cstdint>

#include <zul/foundation/CZulSharedHeap.h>

namespace zul {
class LockTable;
}

/// A recursive reader/writer lock for the threads of all processes. It works wherever its users can reach it, in the
/// shared heap or in the memory of one process. Holdings belong to the caller's CZulThreadData.
///
/// A request whose wait would close a cycle raises CZulDeadLockException and changes nothing. One that waits on a heap
/// whose server has ended raises LocalConnectionBroken.
///
/// A new reader waits behind waiting writers; a leaving writer lets the waiting readers go first. A reader may ask for
/// the write lock, and gets it once it is the only holder.
///
/// While a thread holds a write lock on a mutex in the shared heap, SIGINT, SIGTERM and SIGHUP are blocked in it. One
/// that comes meanwhile takes effect once the thread holds none, by the application's handler or by ending the process,
/// so that only SIGKILL and a crash can leave shared data half changed. While the thread waits for its first such lock,
/// they come in. This costs two system calls for the outermost of the thread's write locks. A thread or a program that
/// is started meanwhile inherits the block. The library's own threads take no signals; another of the application's
/// threads that takes them gets them meanwhile, as ever.
class CZulMutex : public zul::InSharedHeap {
 public:
  constexpr CZulMutex() = default;
  /// A copy is a new, free mutex, and assignment leaves a mutex as it is.
  CZulMutex(const CZulMutex&) noexcept {}
  CZulMutex& operator=(const CZulMutex&) noexcept { return *this; }

  void AttainReadLock() const;
  void AttainWriteLock() const;
  /// 1 when granted, 0 when the caller would have to wait. These too raise if that wait would be a deadlock.
  int AttemptReadLock() const;
  int AttemptWriteLock() const;
  void ReleaseReadLock() const noexcept;
  void ReleaseWriteLock() const noexcept;

  /// The holdings of all threads together.
  int ReadLockCount() const;
  int WriteLockCount() const;
  int LockCount() const;
  /// The holdings of the calling thread.
  int ThreadReadLockCount() const;
  int ThreadWriteLockCount() const;
  int ThreadLockCount() const;

  /// How many mutexes are held now, in all processes.
  static int UsedMutexCount();
  /// While set, this process only counts its locks and never waits. What is taken meanwhile must be released meanwhile.
  static void IgnoreLocking(bool ignore);

 private:
  friend class zul::LockTable;

  /// While locking is ignored, changes the count and returns true.
  static bool CountOnly(std::atomic<int16_t>& count, int16_t change) noexcept;

  static std::atomic<bool> m_IgnoreLocking;

  mutable std::atomic<uint32_t> m_State = 0;
  mutable std::atomic<int16_t> m_IgnoredReads = 0;
  mutable std::atomic<int16_t> m_IgnoredWrites = 0;
};

/// Switches locking off in this process for a scope. Scopes do not nest: the first to end switches it on again.
class CZulIgnoreLocking {
 public:
  CZulIgnoreLocking() { CZulMutex::IgnoreLocking(true); }
  CZulIgnoreLocking(const CZulIgnoreLocking&) = delete;
  CZulIgnoreLocking& operator=(const CZulIgnoreLocking&) = delete;
  ~CZulIgnoreLocking() { CZulMutex::IgnoreLocking(false); }
};
