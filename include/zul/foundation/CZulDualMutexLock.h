#pragma once

#include <zul/foundation/CZulLock.h>

class CZulOID;

/// A guard over two mutexes. It waits for one only while it does not hold the other, so callers may name a pair in any
/// order. When locking raises, it holds neither. A copy of a locked guard takes holdings of its own.
///
/// An identifier stands for the mutex of its representation. Without one, as for a null pointer, there is nothing to
/// lock on that side.
class CZulDualMutexLock : public CZulLock {
 public:
  ~CZulDualMutexLock() override;

  void Lock() final;
  void Unlock() final;

 protected:
  /// One mutex, and the way in which it is held.
  class Claim {
   public:
    static Claim Read(const CZulMutex* mutex) { return {mutex, /*write=*/false}; }
    static Claim Write(const CZulMutex* mutex) { return {mutex, /*write=*/true}; }

    const CZulMutex* Mutex() const { return m_Mutex; }
    void Attain() const;
    bool Attempt() const;
    void Release() const;

   private:
    Claim(const CZulMutex* mutex, bool write) : m_Mutex(mutex), m_Write(write) {}

    const CZulMutex* m_Mutex;
    bool m_Write;
  };

  CZulDualMutexLock(Claim first, Claim second);
  CZulDualMutexLock(const CZulDualMutexLock& other);

 private:
  static bool TakeBoth(const Claim& awaited, const Claim& tried);

  Claim m_First;
  Claim m_Second;
};

/// Holds both write locks from construction on.
class CZulDualWriteLock final : public CZulDualMutexLock {
 public:
  CZulDualWriteLock(const CZulMutex* first, const CZulMutex* second);
  CZulDualWriteLock(const CZulOID& first, const CZulOID& second);

  CZulLock* Clone() const override;
};

/// Holds the write lock of the first and the read lock of the second from construction on.
class CZulWriteReadLock final : public CZulDualMutexLock {
 public:
  CZulWriteReadLock(const CZulMutex* first, const CZulMutex* second);
  CZulWriteReadLock(const CZulOID& first, const CZulMutex* second);

  CZulLock* Clone() const override;
};

/// Holds both read locks from construction on.
class CZulDualReadLock final : public CZulDualMutexLock {
 public:
  CZulDualReadLock(const CZulMutex* first, const CZulMutex* second);
  CZulDualReadLock(const CZulOID& first, const CZulMutex* second);

  CZulLock* Clone() const override;
};
