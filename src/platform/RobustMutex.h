#pragma once

#include <chrono>
#include <cstddef>

namespace zul {

/// The longest that a thread sleeps on shared state without looking again. Wake-ups come at once; this is for the one
/// that never comes, because the process that owed it was killed.
inline constexpr std::chrono::milliseconds kDeathCheckInterval{200};

/// A recursive mutex for shared memory that passes to the next thread when its owner dies.
class RobustMutex {
 public:
  RobustMutex() noexcept;
  RobustMutex(const RobustMutex&) = delete;
  RobustMutex& operator=(const RobustMutex&) = delete;

  /// True when the last owner died with it, and so may have left its work half done.
  [[nodiscard]] bool Lock() noexcept;
  void Unlock() noexcept;

 private:
  static constexpr size_t kNativeSize = 48;

  alignas(void*) std::byte m_Native[kNativeSize];
};

}  // namespace zul
