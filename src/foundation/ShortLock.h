#pragma once

#include <array>

#include "platform/RobustMutex.h"

namespace zul {

/// Guards one word in the shared heap for a few instructions, such as reading a pointer and counting the reference. It
/// takes no room beside the word, is unknown to the deadlock search, and passes on when its holder dies.
///
/// Unrelated addresses share a mutex. So its holder takes no other lock, frees nothing, and must be able to die at any
/// point without harm.
class ShortLock {
 public:
  struct alignas(64) Stripe : RobustMutex {};
  using Stripes = std::array<Stripe, 61>;

  explicit ShortLock(const void* address) noexcept;
  ShortLock(const ShortLock&) = delete;
  ShortLock& operator=(const ShortLock&) = delete;
  ~ShortLock() { m_Mutex.Unlock(); }

 private:
  RobustMutex& m_Mutex;
};

}  // namespace zul
