#include <pthread.h>

#include <csignal>

#include <zul/foundation/CZulMutex.h>
#include <zul/foundation/CZulSharedHeap.h>

#include "Figure.h"

namespace zul::test {
namespace {

/// The three signals that end a process unless it handles them, blocked in the thread and let in again.
Seconds TimeOfMask() {
  sigset_t stop;
  sigemptyset(&stop);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop, signal);
  return TimeOf([&] {
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  });
}

const Floor kMask{"mask", TimeOfMask};

TEST(Heap, SmallAllocation) {
  Measure("allocate and free 32 bytes", 6 * kLock, [] { CZulSharedHeap::free(CZulSharedHeap::malloc(32)); });
}

TEST(Heap, ReadLock) {
  const auto mutex = std::make_unique<CZulMutex>();
  Measure("take and release an uncontended read lock", 6 * kLock, [&] {
    mutex->AttainReadLock();
    mutex->ReleaseReadLock();
  });
}

TEST(Heap, WriteLock) {
  const auto mutex = std::make_unique<CZulMutex>();
  Measure("take and release an uncontended write lock", 1.5 * kMask, [&] {
    mutex->AttainWriteLock();
    mutex->ReleaseWriteLock();
  });
}

}  // namespace
}  // namespace zul::test
