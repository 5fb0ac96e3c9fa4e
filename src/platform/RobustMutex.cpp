/*
 * Keeps a pthread mutex in raw bytes that can lie in shared memory. Lock tries once, spins briefly
 * and then sleeps in bounded stretches; it reports the death of the last owner through its result.
 */
#include "platform/RobustMutex.h"

#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/Event.h"
#include "platform/OtherProcesses.h"

#ifdef __SANITIZE_THREAD__
#include <sanitizer/tsan_interface.h>
#endif

namespace zul {
namespace {

constexpr int kSpins = 20;
constexpr int kPausesPerSpin = 8;

pthread_mutex_t* Native(std::byte* storage) { return reinterpret_cast<pthread_mutex_t*>(storage); }

/// A waiter that is killed just after its wake-up takes that wake-up with it, hence the time limit.
int SleepFor(pthread_mutex_t* mutex) {
  // A timed lock takes a point in time on the realtime clock, not a duration. It is split for
  // timespec: 12.3 s becomes 12 s and 300000000 ns.
  const std::chrono::nanoseconds end = std::chrono::system_clock::now().time_since_epoch() + kDeathCheckInterval;
  const auto seconds = std::chrono::floor<std::chrono::seconds>(end);
  const timespec time{.tv_sec = seconds.count(), .tv_nsec = (end - seconds).count()};
  const int result = pthread_mutex_timedlock(mutex, &time);
#ifdef __SANITIZE_THREAD__
  // The sanitizer does not know that this result of a timed lock grants the mutex.
  if (result == EOWNERDEAD) {
    __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
    __tsan_mutex_post_lock(mutex, __tsan_mutex_try_lock, 0);
  }
#endif
  return result;
}

// Spinning spares a sleep when the lock is held only briefly. Any result except "busy" or "timed
// out" goes to the caller, errors included.
int LockContended(pthread_mutex_t* mutex) {
  for (int spin = 0; spin < kSpins; ++spin) {
    for (int pause = 0; pause < kPausesPerSpin; ++pause) PauseProcessor();
    if (const int result = pthread_mutex_trylock(mutex); result != EBUSY) return result;
  }
  for (;;) {
    if (const int result = SleepFor(mutex); result != ETIMEDOUT) return result;
  }
}

}  // namespace

RobustMutex::RobustMutex() noexcept {
  static_assert(sizeof(pthread_mutex_t) <= kNativeSize);
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(Native(m_Native), &attributes);
  pthread_mutexattr_destroy(&attributes);
}

bool RobustMutex::Lock() noexcept {
  int result = pthread_mutex_trylock(Native(m_Native));
  if (result == EBUSY) result = LockContended(Native(m_Native));
  TakeFromOtherProcesses();
  if (result == 0) return false;
  if (result != EOWNERDEAD) std::abort();
  // Without this call the next unlock would make the mutex unusable for good.
  pthread_mutex_consistent(Native(m_Native));
  return true;
}

void RobustMutex::Unlock() noexcept {
  // Comes before the unlock, since another thread may own the mutex right after it.
  HandToOtherProcesses();
  pthread_mutex_unlock(Native(m_Native));
}

}  // namespace zul
