/*
 * Tests the guards that take two mutexes at once: what a thread then holds, and that neither the
 * order of the arguments nor a rival leads to a deadlock. The mutexes lie in a shared object, so
 * child processes compete for them as well as threads.
 */
#include <memory>
#include <thread>

#include <zul/foundation/CZulDualMutexLock.h>

#include "foundation/SharedObject.h"
#include "support/Test.h"

namespace zul::test {
namespace {

struct Pair {
  CZulMutex a;
  CZulMutex b;
  int count = 0;
};
constinit SharedObject<Pair> pair("pair");

// One letter for each hold of the calling thread, those on `a` before the bar: "R|W" is `a` read
// once and `b` written once.
std::string Holdings() {
  const auto of = [](const CZulMutex& mutex) {
    return std::string(mutex.ThreadWriteLockCount(), 'W') + std::string(mutex.ThreadReadLockCount(), 'R');
  };
  return of(pair->a) + "|" + of(pair->b);
}

TEST(DualMutexLock, EachGuardAndEachCloneHoldsOnce) {
  {
    CZulWriteReadLock lock(&pair->b, &pair->a);
    lock.Lock();
    EXPECT_EQ(Holdings(), "R|W");
    const std::unique_ptr<CZulLock> locked(lock.Clone());
    EXPECT_EQ(Holdings(), "RR|WW");
    lock.Unlock();
    // The second call changes nothing. Had it released once more, the hold of the clone would be
    // gone and the text below would be "|".
    lock.Unlock();
    const std::unique_ptr<CZulLock> unlocked(lock.Clone());
    EXPECT_EQ(Holdings(), "R|W");
  }
  const CZulDualReadLock readers(&pair->a, &pair->b);
  const CZulDualWriteLock same(&pair->a, &pair->a);
  EXPECT_EQ(Holdings(), "WWR|R");
}

TEST(DualMutexLock, OppositeOrdersNeverDeadlock) {
  const auto count = [](bool reversed) {
    Await("go");
    for (int i = 0; i < 5000; ++i) {
      const CZulDualWriteLock lock(reversed ? &pair->b : &pair->a, reversed ? &pair->a : &pair->b);
      // Guarded by both mutexes: if two processes were ever inside together, an increment could be
      // lost and the sum fall short of 3 * 5000.
      ++pair->count;
    }
  };
  pair.Get();
  Child<> counters[] = {Spawn(count, false), Spawn(count, true), Spawn(count, true)};
  Reach("go");
  for (Child<>& counter : counters) counter.Wait();
  EXPECT_EQ(pair->count, 15000);
}

TEST(DualMutexLock, BacksOffFromARivalThatNestsItsLocks) {
  std::jthread rival([](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      // Takes `b` before `a`, against the order of the guard below, which would deadlock if it
      // kept `a` while it waited for `b`.
      const CZulWriteLock outer(pair->b);
      const CZulWriteLock inner(pair->a);
    }
  });
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(ErrorOf([] { CZulDualWriteLock(&pair->a, &pair->b); }), std::nullopt);
}

TEST(DualMutexLock, ARealDeadlockLeavesNeitherMutexHeld) {
  CZulMutex outer;
  CZulWriteLock held(outer);
  std::jthread rival([&] {
    const CZulWriteLock second(pair->b);
    Reach("b is held");
    const CZulWriteLock awaited(outer);
  });
  Await("b is held");
  // An attempt on `b` reports a deadlock once the rival really waits for `outer`, which this
  // thread holds. Merely reaching "b is held" does not prove that yet.
  WaitUntil([] { return ErrorOf([] { pair->b.AttemptWriteLock(); }) == Error::DeadLock; });

  EXPECT_EQ(ErrorOf([] { CZulDualWriteLock(&pair->a, &pair->b); }), Error::DeadLock);
  EXPECT_EQ(Holdings(), "|");
  // Must come before the end of the scope: `rival` is destroyed before `held`, and joining it
  // would wait for a thread that still waits for `outer`.
  held.Unlock();
}

}  // namespace
}  // namespace zul::test
