#pragma once

#include <cstdint>

/// Waits until no other thread of any process holds a CZulMutex, and keeps them all from taking one. Only the server's
/// database writer carries on, since the holder may have to wait for it.
class CZulGlobalLock {
 public:
  explicit CZulGlobalLock(bool lock = true);
  CZulGlobalLock(const CZulGlobalLock&) = delete;
  CZulGlobalLock& operator=(const CZulGlobalLock&) = delete;
  virtual ~CZulGlobalLock();

  /// Nests. Raises CZulDeadLockException if the thread holds a mutex from outside the global lock.
  void Lock();
  void Unlock();

 private:
  uint32_t m_Depth = 0;
};
