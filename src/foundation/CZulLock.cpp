/*
 * Ties a read or write lock on a mutex to the lifetime of an object. Lock and Unlock keep m_Locked
 * in step with the mutex, so repeated calls have no effect, and the derived classes supply the
 * mode through Attain and Release.
 */
#include <zul/foundation/CZulLock.h>

CZulLock::~CZulLock() = default;

void CZulMutexLock::Lock() {
  if (m_Locked || !m_Mutex) return;
  Attain(*m_Mutex);
  // Set only after Attain has returned, so that a failed attempt is not released later.
  m_Locked = true;
}

void CZulMutexLock::Unlock() {
  if (!m_Locked) return;
  m_Locked = false;
  Release(*m_Mutex);
}

CZulWriteLock::CZulWriteLock(const CZulMutex* mutex) : CZulMutexLock(mutex) { Lock(); }

CZulWriteLock::CZulWriteLock(void* slot) : CZulWriteLock(GetSharedHeapMutex(slot)) {}

CZulWriteLock::CZulWriteLock(const CZulWriteLock& other) : CZulMutexLock(other) {
  if (other.IsLocked()) Lock();
}

// Unlock must run here: in the base destructor the Release of this class could no longer be
// reached.
CZulWriteLock::~CZulWriteLock() { Unlock(); }

CZulLock* CZulWriteLock::Clone() const { return new CZulWriteLock(*this); }

void CZulWriteLock::Attain(const CZulMutex& mutex) { mutex.AttainWriteLock(); }

void CZulWriteLock::Release(const CZulMutex& mutex) { mutex.ReleaseWriteLock(); }

CZulReadLock::CZulReadLock(const CZulMutex* mutex) : CZulMutexLock(mutex) { Lock(); }

CZulReadLock::CZulReadLock(void* slot) : CZulReadLock(GetSharedHeapMutex(slot)) {}

CZulReadLock::CZulReadLock(const CZulReadLock& other) : CZulMutexLock(other) {
  if (other.IsLocked()) Lock();
}

CZulReadLock::~CZulReadLock() { Unlock(); }

CZulLock* CZulReadLock::Clone() const { return new CZulReadLock(*this); }

void CZulReadLock::Attain(const CZulMutex& mutex) { mutex.AttainReadLock(); }

void CZulReadLock::Release(const CZulMutex& mutex) { mutex.ReleaseReadLock(); }

CZulMutex& GetSharedHeapMutex(void* slot) { return CZulSharedHeap::GetMutex(slot); }
