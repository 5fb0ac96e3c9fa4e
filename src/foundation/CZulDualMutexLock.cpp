#include <functional>
#include <utility>

#include <zul/foundation/CZulDeadLockException.h>
#include <zul/foundation/CZulDualMutexLock.h>

void CZulDualMutexLock::Claim::Attain() const {
  if (m_Mutex) m_Write ? m_Mutex->AttainWriteLock() : m_Mutex->AttainReadLock();
}

bool CZulDualMutexLock::Claim::Attempt() const {
  try {
    return !m_Mutex || (m_Write ? m_Mutex->AttemptWriteLock() : m_Mutex->AttemptReadLock()) != 0;
  } catch (const CZulDeadLockException&) {
    return false;  // backing off may open the cycle; if it does not, the wait that follows raises
  }
}

void CZulDualMutexLock::Claim::Release() const {
  if (m_Mutex) m_Write ? m_Mutex->ReleaseWriteLock() : m_Mutex->ReleaseReadLock();
}

CZulDualMutexLock::CZulDualMutexLock(Claim first, Claim second) : m_First(first), m_Second(second) { Lock(); }

CZulDualMutexLock::CZulDualMutexLock(const CZulDualMutexLock& other)
    : CZulLock(other), m_First(other.m_First), m_Second(other.m_Second) {
  if (other.IsLocked()) Lock();
}

CZulDualMutexLock::~CZulDualMutexLock() { Unlock(); }

void CZulDualMutexLock::Lock() {
  if (m_Locked) return;
  const Claim* awaited = &m_First;
  const Claim* tried = &m_Second;
  if (std::less()(tried->Mutex(), awaited->Mutex())) std::swap(awaited, tried);
  while (!TakeBoth(*awaited, *tried)) std::swap(awaited, tried);
  m_Locked = true;
}

void CZulDualMutexLock::Unlock() {
  if (!std::exchange(m_Locked, false)) return;
  m_First.Release();
  m_Second.Release();
}

bool CZulDualMutexLock::TakeBoth(const Claim& awaited, const Claim& tried) {
  awaited.Attain();
  try {
    if (tried.Attempt()) return true;
  } catch (...) {
    awaited.Release();
    throw;
  }
  awaited.Release();
  return false;
}

CZulDualWriteLock::CZulDualWriteLock(const CZulMutex* first, const CZulMutex* second)
    : CZulDualMutexLock(Claim::Write(first), Claim::Write(second)) {}

CZulLock* CZulDualWriteLock::Clone() const { return new CZulDualWriteLock(*this); }

CZulWriteReadLock::CZulWriteReadLock(const CZulMutex* first, const CZulMutex* second)
    : CZulDualMutexLock(Claim::Write(first), Claim::Read(second)) {}

CZulLock* CZulWriteReadLock::Clone() const { return new CZulWriteReadLock(*this); }

CZulDualReadLock::CZulDualReadLock(const CZulMutex* first, const CZulMutex* second)
    : CZulDualMutexLock(Claim::Read(first), Claim::Read(second)) {}

CZulLock* CZulDualReadLock::Clone() const { return new CZulDualReadLock(*this); }
