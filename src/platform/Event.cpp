#include "platform/Event.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#ifdef __SANITIZE_THREAD__
#include <sanitizer/tsan_interface.h>
#endif

namespace zul {
namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

/// About what a sleep and its wake-up cost.
constexpr std::chrono::microseconds kSpinTime{10};

/// Sleeps while `word` is `expected`. False on time-out.
bool FutexWait(std::atomic<uint32_t>& word, uint32_t expected, nanoseconds timeout) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(timeout);
  const timespec time{.tv_sec = seconds.count(), .tv_nsec = (timeout - seconds).count()};
  return syscall(SYS_futex, &word, FUTEX_WAIT, expected, &time) == 0 || errno != ETIMEDOUT;
}

void FutexWakeAll(std::atomic<uint32_t>& word) { syscall(SYS_futex, &word, FUTEX_WAKE, INT_MAX); }

#ifdef __SANITIZE_THREAD__
constinit char handOver = 0;
#endif

bool TakenOver() noexcept {
  TakeOverSharedMemory();
  return true;
}

}  // namespace

void PauseProcessor() noexcept {
#if defined(__x86_64__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

void HandOverSharedMemory() noexcept {
#ifdef __SANITIZE_THREAD__
  __tsan_release(&handOver);
#endif
}

void TakeOverSharedMemory() noexcept {
#ifdef __SANITIZE_THREAD__
  __tsan_acquire(&handOver);
#endif
}

bool Condition::WaitFor(Ticket ticket, nanoseconds timeout) noexcept {
  const bool woken = FutexWait(m_Word, ticket, timeout);
  TakeOverSharedMemory();
  return woken;
}

void Condition::Wake() noexcept {
  uint32_t word = m_Word.load();
  if ((word & kAwaited) && m_Word.compare_exchange_strong(word, word + 1)) FutexWakeAll(m_Word);
}

void Event::Set() noexcept {
  HandOverSharedMemory();
  if (m_State.exchange(kSet) == kAwaited) FutexWakeAll(m_State);
}

void Event::Wait() noexcept {
  while (!WaitFor(std::chrono::hours(24))) {
  }
}

bool Event::WaitFor(nanoseconds timeout) noexcept {
  const auto start = steady_clock::now();
  if (timeout > kSpinTime && Spin()) return TakenOver();
  for (;;) {
    uint32_t state = kSet;
    if (m_State.compare_exchange_strong(state, kClear)) return TakenOver();
    const nanoseconds left = timeout - (steady_clock::now() - start);
    if (left <= nanoseconds::zero()) return false;
    if (state == kAwaited || m_State.compare_exchange_strong(state, kAwaited)) FutexWait(m_State, kAwaited, left);
  }
}

bool Event::Spin() noexcept {
  const auto end = steady_clock::now() + kSpinTime;
  do {
    uint32_t state = m_State.load(std::memory_order_relaxed);
    if (state == kSet && m_State.compare_exchange_strong(state, kClear)) return true;
    PauseProcessor();
  } while (steady_clock::now() < end);
  return false;
}

}  // namespace zul
