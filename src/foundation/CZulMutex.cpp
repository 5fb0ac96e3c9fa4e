/*
 * Passes lock requests to the heap's lock table or, while locking is ignored, merely counts them
 * in the mutex. Each attain, attempt and release asks CountOnly first and turns to the table only
 * if that returns false. ReadLockCount and WriteLockCount add up both sources, whereas the thread
 * counts cover the table alone.
 */
#include <zul/foundation/CZulMutex.h>

#include "foundation/Heap.h"

using namespace zul;
using Patience = LockTable::Patience;

constinit std::atomic<bool> CZulMutex::m_IgnoreLocking = false;

void CZulMutex::AttainReadLock() const {
  if (!CountOnly(m_IgnoredReads, 1)) TheHeap().locks.Acquire(*this, LockMode::Read, Patience::Wait);
}

void CZulMutex::AttainWriteLock() const {
  if (!CountOnly(m_IgnoredWrites, 1)) TheHeap().locks.Acquire(*this, LockMode::Write, Patience::Wait);
}

int CZulMutex::AttemptReadLock() const {
  // An ignored attempt always succeeds, because CountOnly returns true and the table is not asked.
  return CountOnly(m_IgnoredReads, 1) || TheHeap().locks.Acquire(*this, LockMode::Read, Patience::Attempt);
}

int CZulMutex::AttemptWriteLock() const {
  return CountOnly(m_IgnoredWrites, 1) || TheHeap().locks.Acquire(*this, LockMode::Write, Patience::Attempt);
}

void CZulMutex::ReleaseReadLock() const noexcept {
  if (!CountOnly(m_IgnoredReads, -1)) TheHeap().locks.Release(*this, LockMode::Read);
}

void CZulMutex::ReleaseWriteLock() const noexcept {
  if (!CountOnly(m_IgnoredWrites, -1)) TheHeap().locks.Release(*this, LockMode::Write);
}

int CZulMutex::ReadLockCount() const { return TheHeap().locks.HoldingsOfAll(*this).reads + m_IgnoredReads; }

int CZulMutex::WriteLockCount() const { return TheHeap().locks.HoldingsOfAll(*this).writes + m_IgnoredWrites; }

int CZulMutex::LockCount() const { return ReadLockCount() + WriteLockCount(); }

int CZulMutex::ThreadReadLockCount() const { return TheHeap().locks.HoldingsOfCaller(*this).reads; }

int CZulMutex::ThreadWriteLockCount() const { return TheHeap().locks.HoldingsOfCaller(*this).writes; }

int CZulMutex::ThreadLockCount() const { return ThreadReadLockCount() + ThreadWriteLockCount(); }

int CZulMutex::UsedMutexCount() { return TheHeap().locks.UsedMutexCount(); }

// Applies to all mutexes in the process. Change it only while no locks are held: a lock attained
// under one setting and released under the other would be taken off the wrong count.
void CZulMutex::IgnoreLocking(bool ignore) { m_IgnoreLocking = ignore; }

bool CZulMutex::CountOnly(std::atomic<int16_t>& count, int16_t change) noexcept {
  if (!m_IgnoreLocking.load(std::memory_order_relaxed)) return false;
  // Needs an atomic counter, since ignored locks keep no thread out.
  count += change;
  return true;
}
