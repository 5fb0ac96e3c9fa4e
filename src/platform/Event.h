#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zul {

/// Eases a spinning loop.
void PauseProcessor() noexcept;

/// Wakes whoever waits for a change of some other state. It works in shared memory as well as within a process, and
/// costs a notifier no system call unless somebody waits. A waiter takes a ticket, looks at the state, and then waits.
class Condition {
 public:
  using Ticket = uint32_t;

  Ticket Prepare() noexcept { return m_Word.fetch_or(kAwaited) | kAwaited; }
  /// Returns at once if there was a notification since the ticket was taken, and may return early. False on time-out.
  bool WaitFor(Ticket ticket, std::chrono::nanoseconds timeout) noexcept;
  /// The change must have been made under a lock or by a sequentially consistent operation.
  void NotifyAll() noexcept {
    if (m_Word.load() & kAwaited) Wake();
  }

 private:
  static constexpr uint32_t kAwaited = 1;

  void Wake() noexcept;

  /// Counts notifications above the flag.
  std::atomic<uint32_t> m_Word = 0;
};

/// A signal that stays set until one waiter takes it. It works in shared memory as well as within a process. Waiting
/// spins briefly and then sleeps.
class Event {
 public:
  void Set() noexcept;
  void Wait() noexcept;
  /// False on time-out.
  bool WaitFor(std::chrono::nanoseconds timeout) noexcept;

 private:
  enum State : uint32_t { kClear, kSet, kAwaited };

  bool Spin() noexcept;

  std::atomic<uint32_t> m_State = kClear;
};

}  // namespace zul
