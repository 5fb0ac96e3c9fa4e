#pragma once

#include <zul/foundation/CZulMutex.h>
#include <zul/foundation/CZulSharedHeap.h>

class CZulOID;

/// A scope guard that can be released early, taken again and handed on. It belongs to the CZulThreadData that made it.
class CZulLock : public zul::InSharedHeap {
 public:
  CZulLock& operator=(const CZulLock&) = delete;
  virtual ~CZulLock();

  /// Neither counts: locking a locked guard does nothing, nor does unlocking an unlocked one.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  /// A copy in the shared heap. The caller owns it.
  virtual CZulLock* Clone() const = 0;

  bool IsLocked() const { return m_Locked; }

 protected:
  CZulLock() = default;
  CZulLock(const CZulLock&) {}

  bool m_Locked = false;
};

/// A guard over one CZulMutex, or over none, in which case it never locks. A copy of a locked guard takes a holding of
/// its own.
class CZulMutexLock : public CZulLock {
 public:
  void Lock() final;
  void Unlock() final;

 protected:
  explicit CZulMutexLock(const CZulMutex* mutex) : m_Mutex(mutex) {}

 private:
  virtual void Attain(const CZulMutex& mutex) = 0;
  virtual void Release(const CZulMutex& mutex) = 0;

  const CZulMutex* m_Mutex;
};

/// Holds a write lock from construction on.
class CZulWriteLock final : public CZulMutexLock {
 public:
  explicit CZulWriteLock(const CZulMutex* mutex);
  explicit CZulWriteLock(const CZulMutex& mutex) : CZulWriteLock(&mutex) {}
  /// Locks a slot of the shared heap.
  explicit CZulWriteLock(void* slot);
  /// Locks what the identifier names, or nothing if it is empty. The identifier must outlive the guard.
  explicit CZulWriteLock(const CZulOID& oid);
  CZulWriteLock(const CZulWriteLock& other);
  ~CZulWriteLock() override;

  CZulLock* Clone() const override;

 private:
  void Attain(const CZulMutex& mutex) override;
  void Release(const CZulMutex& mutex) override;
};

/// Holds a read lock from construction on.
class CZulReadLock final : public CZulMutexLock {
 public:
  explicit CZulReadLock(const CZulMutex* mutex);
  explicit CZulReadLock(const CZulMutex& mutex) : CZulReadLock(&mutex) {}
  /// Locks a slot of the shared heap.
  explicit CZulReadLock(void* slot);
  /// Locks what the identifier names, or nothing if it is empty. The identifier must outlive the guard.
  explicit CZulReadLock(const CZulOID& oid);
  CZulReadLock(const CZulReadLock& other);
  ~CZulReadLock() override;

  CZulLock* Clone() const override;

 private:
  void Attain(const CZulMutex& mutex) override;
  void Release(const CZulMutex& mutex) override;
};

CZulMutex& GetSharedHeapMutex(void* slot);
