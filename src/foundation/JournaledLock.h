#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/HeapPoison.h"
#include "platform/RobustMutex.h"

namespace zul {

/// Guards one of the heap's own structures against other threads and against sudden death. Every change is noted
/// before it is made, and whoever inherits the lock from a killed process undoes what that one had not committed.
/// It is held briefly, and never while waiting for a CZulMutex.
class JournaledLock {
 public:
  /// Holds the lock, and commits when it ends. The fields that it sets lie in the shared heap.
  class Guard {
   public:
    explicit Guard(JournaledLock& lock) noexcept : m_Lock(lock), m_Inherited(lock.m_Mutex.Lock()) {
      if (m_Inherited) m_Lock.RollBack();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      Commit();
      m_Lock.m_Mutex.Unlock();
    }

    /// True when the previous holder died.
    bool IsInherited() const { return m_Inherited; }

    template <class T>
    void Set(T& field, std::type_identity_t<T> value) noexcept {
      static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(Change::before));
      Change& change = m_Lock.m_Changes.at(m_Lock.m_Count);
      change.field = &field;
      change.size = sizeof(T);
      std::memcpy(&change.before, &field, sizeof(T));
      m_Lock.SetCount(m_Lock.m_Count + 1);
      field = value;
    }

    /// Keeps the changes so far. The structure must be sound here.
    void Commit() noexcept { m_Lock.SetCount(0); }

   private:
    JournaledLock& m_Lock;
    bool m_Inherited;
  };

 private:
  static constexpr size_t kChangesPerCommit = 32;

  struct Change {
    void* field;
    uint64_t before;
    size_t size;
  };

  /// A kill stops a thread between two instructions, as a signal does, so only the compiler must be kept in order.
  void SetCount(uint32_t count) noexcept {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    m_Count = count;
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }

  void RollBack() noexcept {
    while (m_Count > 0) {
      const Change& change = m_Changes[m_Count - 1];
      // The field may be in a cell that was being freed.
      Unpoison(change.field, change.size);
      std::memcpy(change.field, &change.before, change.size);
      SetCount(m_Count - 1);
    }
  }

  RobustMutex m_Mutex;
  uint32_t m_Count = 0;
  std::array<Change, kChangesPerCommit> m_Changes;
};

}  // namespace zul
