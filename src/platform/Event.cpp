/*
 * Puts waiting threads to sleep on a 32-bit word with futex calls and wakes them when it changes.
 * Waiters mark the word before they sleep, so a notifier makes a wake call only when somebody may
 * be waiting. The kernel compares the word once more before sleeping, so a change in between is
 * not missed.
 */
#include "platform/Event.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include "platform/OtherProcesses.h"

namespace zul {
namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

/// About what a sleep and its wake-up cost.
constexpr std::chrono::microseconds kSpinTime{10};

/// Sleeps while `word` is `expected`. False on time-out.
bool FutexWait(std::atomic<uint32_t>& word, uint32_t expected, nanoseconds timeout) {
  // Rounding down keeps the nanoseconds within 0 to 999999999: 1.5 s becomes 1 and 500000000.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(timeout);
  const timespec time{.tv_sec = seconds.count(), .tv_nsec = (timeout - seconds).count()};
  // A word that has already changed (EAGAIN) and a signal (EINTR) also give true, so callers must
  // look at their state again.
  return syscall(SYS_futex, &word, FUTEX_WAIT, expected, &time) == 0 || errno != ETIMEDOUT;
}

void FutexWakeAll(std::atomic<uint32_t>& word) { syscall(SYS_futex, &word, FUTEX_WAKE, INT_MAX); }

}  // namespace

void PauseProcessor() noexcept {
#if defined(__x86_64__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

bool Condition::WaitFor(Ticket ticket, nanoseconds timeout) noexcept {
  const bool woken = FutexWait(m_Word, ticket, timeout);
  TakeFromOtherProcesses();
  return woken;
}

void Condition::Wake() noexcept {
  HandToOtherProcesses();
  uint32_t word = m_Word.load();
  // Adding 1 to a flagged word clears the flag and carries into the count: 5 becomes 6, which no
  // longer equals the ticket 5. If the exchange fails, another notifier was faster.
  if ((word & kAwaited) && m_Word.compare_exchange_strong(word, word + 1)) FutexWakeAll(m_Word);
}

void Event::Set() noexcept {
  HandToOtherProcesses();
  if (m_State.exchange(kSet) == kAwaited) FutexWakeAll(m_State);
}

void Event::Wait() noexcept {
  while (!WaitFor(std::chrono::hours(24))) {
  }
}

bool Event::WaitFor(nanoseconds timeout) noexcept {
  const auto start = steady_clock::now();
  if (timeout > kSpinTime && Spin()) return true;
  for (;;) {
    uint32_t state = kSet;
    if (m_State.compare_exchange_strong(state, kClear)) {
      TakeFromOtherProcesses();
      return true;
    }
    const nanoseconds left = timeout - (steady_clock::now() - start);
    if (left <= nanoseconds::zero()) return false;
    // `state` holds what the failed exchange found. Set wakes all sleepers but one waiter takes
    // the signal, so the others must mark the word again before they sleep.
    if (state == kAwaited || m_State.compare_exchange_strong(state, kAwaited)) FutexWait(m_State, kAwaited, left);
  }
}

bool Event::Spin() noexcept {
  const auto end = steady_clock::now() + kSpinTime;
  do {
    uint32_t state = m_State.load(std::memory_order_relaxed);
    if (state == kSet && m_State.compare_exchange_strong(state, kClear)) {
      TakeFromOtherProcesses();
      return true;
    }
    PauseProcessor();
  } while (steady_clock::now() < end);
  return false;
}

}  // namespace zul
