#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulMutex.h>

#include "platform/Process.h"

namespace zul {

/// A lock for what is read on every path and seldom changed. The readers of one CZulMutex that meet queue in the
/// machine-wide lock table, so here each thread reads under one of several mutexes, always the same, and a writer takes
/// them all, in order. A reader therefore seldom meets another, and a writer pays for that.
///
/// Like a CZulMutex, it is released when its holder dies, and a dead writer gives up the heap.
class ReadMostlyMutex {
  static constexpr size_t kStripes = 8;

 public:
  class ReadLock {
   public:
    explicit ReadLock(const ReadMostlyMutex& mutex) : m_Lock(mutex.m_Stripes[StripeOfThread()]) {}

   private:
    CZulReadLock m_Lock;
  };

  class WriteLock {
   public:
    explicit WriteLock(const ReadMostlyMutex& mutex) {
      for (size_t index = 0; index < kStripes; ++index) m_Locks[index].emplace(mutex.m_Stripes[index]);
    }

   private:
    /// Released in the reverse order, also when taking one fails.
    std::array<std::optional<CZulWriteLock>, kStripes> m_Locks;
  };

 private:
  /// Thread numbers are unique in the whole machine, and so spread the threads of all processes.
  static size_t StripeOfThread() {
    static thread_local const size_t stripe = CurrentThreadId() % kStripes;
    return stripe;
  }

  /// Each in a cache line of its own. The heap aligns to 8 bytes only, so the stripes are padded and not aligned.
  struct Stripe : CZulMutex {
    char padding[64 - sizeof(CZulMutex)];
  };

  std::array<Stripe, kStripes> m_Stripes;
};

}  // namespace zul
