/*
 * These tests drive the shared mutexes from several threads and processes and check who is
 * granted, who waits and who is refused. Most work on the two mutexes in a shared Locks object,
 * reached through X() and Y(), and steer the interleaving by waiting until the lock heap reports a
 * given number of waiters. Contend supplies random load for the tests on lost updates, global
 * locking and killed processes. Guards release in their destructors and threads join in theirs, so
 * the order of local declarations matters throughout.
 */
#include <atomic>
#include <deque>
#include <latch>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <zul/foundation/CZulDeadLockException.h>
#include <zul/foundation/CZulGlobalLock.h>
#include <zul/foundation/CZulLock.h>

#include "foundation/Heap.h"
#include "foundation/HeapLifetime.h"
#include "support/Shared.h"
#include "support/Test.h"

namespace zul::test {
namespace {

struct Locks {
  CZulMutex x;
  CZulMutex y;
  /// Guarded by x.
  int writes = 0;
  // Counted outside the guards, and also after a round that ended in a deadlock, hence atomic.
  std::atomic<int> rounds = 0;
};

CZulMutex& X() { return Shared<Locks>().x; }
CZulMutex& Y() { return Shared<Locks>().y; }

// The count is taken over the heap's locks, not for one mutex, so a test has to include waiters on
// both X and Y.
void AwaitWaiters(int count) {
  WaitUntil([&] { return TheHeap().locks.WaiterCount() == count; });
}

// The temporary thread joins at the end of the statement, so the action has finished when this
// returns.
void OnOtherThread(auto action) { std::jthread{action}; }

/// Takes both mutexes in random modes and order, so that it shares, waits, upgrades and meets deadlocks. Returns how
/// often it wrote.
int Contend(unsigned seed, int rounds) {
  Locks& locks = Shared<Locks>();
  std::minstd_rand random(seed);
  int writes = 0;
  for (int round = 0; round < rounds; ++round, ++locks.rounds) {
    try {
      std::optional<CZulReadLock> outer;
      // Takes y three times out of four and x otherwise. Holding x here turns the write lock below
      // into an upgrade, and two such threads cannot both be served.
      if (random() % 2) outer.emplace(random() % 4 ? locks.y : locks.x);
      if (random() % 2) {
        const CZulWriteLock lock(locks.x);
        // A refused lock throws before this line, so the shared count and the returned count move
        // together.
        ++locks.writes;
        ++writes;
      } else {
        const CZulReadLock lock(locks.x);
        const int seen = locks.writes;
        // Waits for y while reading x, which can close a cycle with a thread that holds y. The
        // guard is a temporary and lets go at once.
        if (random() % 4 == 0) CZulWriteLock{locks.y};
        EXPECT_EQ(locks.writes, seen);
      }
    } catch (const CZulDeadLockException&) {
    }
  }
  return writes;
}

class Mutex : public testing::Test {
  void SetUp() override { X(); }
  // Runs after the guards of the test body are gone, so a lock that was left behind shows here.
  void TearDown() override { EXPECT_EQ(CZulMutex::UsedMutexCount(), 0); }
};

TEST_F(Mutex, ItsHolderMayTakeItAgainInEitherMode) {
  const CZulReadLock read(X());
  ASSERT_TRUE(X().AttemptWriteLock());
  for (int depth = 0; depth < 5000; ++depth) X().AttainReadLock();
  EXPECT_EQ(X().ThreadReadLockCount(), 5001);
  EXPECT_EQ(CZulMutex::UsedMutexCount(), 1);
  EXPECT_EQ(CZulMutex(X()).LockCount(), 0);
  OnOtherThread([] {
    EXPECT_FALSE(X().AttemptReadLock());
    EXPECT_EQ(X().WriteLockCount(), 1);
    EXPECT_EQ(X().ThreadLockCount(), 0);
  });
  // Leaves the read lock of the guard, which together with the one of the next thread makes the
  // count 2.
  for (int depth = 0; depth < 5000; ++depth) X().ReleaseReadLock();
  X().ReleaseWriteLock();
  OnOtherThread([] {
    const CZulReadLock shared(X());
    EXPECT_EQ(X().ReadLockCount(), 2);
    EXPECT_FALSE(X().AttemptWriteLock());
  });
}

TEST_F(Mutex, NewReadersWaitBehindWritersAndGoFirstWhenOneLeaves) {
  std::string order;
  const auto write = [&](char name) {
    const CZulWriteLock lock(X());
    order += name;
  };
  CZulReadLock held(X());
  {
    const std::jthread first(write, '1');
    AwaitWaiters(1);
    const std::jthread second(write, '2');
    AwaitWaiters(2);
    const std::jthread reader([&] {
      const CZulReadLock lock(X());
      order += 'r';
    });
    AwaitWaiters(3);
    // The holder takes X again without queueing. Behind the writers it would wait for threads that
    // wait for its own lock.
    CZulReadLock{X()};
    held.Unlock();
  }
  EXPECT_EQ(order, "1r2");
}

TEST_F(Mutex, AnUpgradeIsGrantedWhenTheOtherReadersLeaveAndASecondOneIsRefused) {
  CZulReadLock held(X());
  const std::jthread writer([] { CZulWriteLock{X()}; });
  AwaitWaiters(1);
  // The queued writer does not stand in the way: this thread is the last reader, so its upgrade
  // goes first.
  EXPECT_TRUE(X().AttemptWriteLock());
  X().ReleaseWriteLock();
  held.Unlock();

  CZulReadLock other(Y());
  const std::jthread upgrader([] {
    const CZulReadLock read(Y());
    const CZulWriteLock write(Y());
  });
  WaitUntil([] { return Y().ReadLockCount() == 2 && TheHeap().locks.WaiterCount() == 1; });
  // Both readers would wait for the other to leave, so even the attempt throws instead of
  // returning false.
  EXPECT_THROW(Y().AttemptWriteLock(), CZulDeadLockException);
  EXPECT_THROW(Y().AttainWriteLock(), CZulDeadLockException);
  // The upgrader is destroyed, and so joined, before the guard declared above it. Without this
  // explicit release the join would not end.
  other.Unlock();
}

TEST_F(Mutex, TheProcessThatWouldCloseACycleIsRefusedAndTheOtherProceeds) {
  auto b = Spawn([] {
    const CZulWriteLock y(Y());
    Reach("B holds Y");
    // Waits until the parent is blocked on Y. Asking for X then closes the cycle, and the guard on
    // Y is released as the child returns, which lets the parent go on.
    AwaitWaiters(1);
    return ErrorOf([] { CZulWriteLock{X()}; });
  });
  Await("B holds Y");
  const CZulWriteLock x(X());
  const CZulWriteLock y(Y());
  EXPECT_EQ(b.Wait(), Error::DeadLock);
}

TEST_F(Mutex, AReaderBreaksACycleByPassingAQueuedWriter) {
  CZulWriteLock y(Y());
  const std::jthread reader([] {
    const CZulReadLock x(X());
    CZulReadLock{Y()};
  });
  AwaitWaiters(1);
  const std::jthread writer([] { CZulWriteLock{X()}; });
  AwaitWaiters(2);
  // Queueing behind the writer would close a cycle: the writer waits for the reader, the reader
  // for Y, and Y is held here.
  CZulReadLock{X()};
  y.Unlock();
}

TEST_F(Mutex, ManyProcessesLoseNoUpdateAndNoWakeUp) {
  std::vector<Child<int>> children;
  CZulWriteLock start(X());
  for (unsigned seed = 1; seed <= 6; ++seed) children.push_back(Spawn(Contend, seed, 3000));
  // A round cannot finish without x, and y is written only by one that holds x, so all six
  // children end up waiting and start together.
  AwaitWaiters(6);
  start.Unlock();
  int writes = 0;
  for (auto& child : children) writes += child.Wait();
  EXPECT_EQ(Shared<Locks>().writes, writes);
}

TEST_F(Mutex, OneThreadHoldsAThousandAndIsRefusedRatherThanWaitForItself) {
  const std::vector<CZulMutex> mutexes(2 * kLockIndices);
  // A deque does not relocate its elements when it grows at the end, so no guard is copied and the
  // size equals the number of mutexes held.
  std::deque<CZulWriteLock> held;
  const auto takeAll = [&] {
    for (const CZulMutex& mutex : mutexes) held.emplace_back(mutex);
  };
  EXPECT_EQ(ErrorOf(takeAll), Error::DeadLock);
  EXPECT_GE(held.size(), 1024u);
  EXPECT_EQ(CZulMutex::UsedMutexCount(), static_cast<int>(held.size()));
}

TEST_F(Mutex, ThreadsBeyondTheRecordsWaitTheirTurnButTheReservedOneDoesNot) {
  std::latch leave(1);
  std::atomic<int> admitted = 0;
  std::vector<std::jthread> threads;
  for (int thread = 0; thread < kLockRecords + 2; ++thread) {
    threads.emplace_back([&] {
      const CZulReadLock lock(X());
      ++admitted;
      leave.wait();
    });
  }
  WaitUntil([&] { return admitted >= kLockRecords; });
  {
    const ReservedLockRecord reserved;
    const CZulWriteLock lock(Y());
    // The two surplus threads are still outside, while this thread took Y with the reserved
    // record.
    EXPECT_EQ(admitted, kLockRecords);
  }
  leave.count_down();
}

TEST_F(Mutex, TheGlobalLockWaitsForHoldersAndThenKeepsEverybodyElseOut) {
  std::atomic<bool> stop = false;
  const std::jthread other([&] {
    while (!stop) {
      Contend(/*seed=*/1, /*rounds=*/5);
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 20; ++round) {
    // Waits for a fresh round of the other thread, so that the global lock meets live contention
    // each time.
    WaitUntil([&, before = Shared<Locks>().rounds.load()] { return Shared<Locks>().rounds > before; });
    const CZulGlobalLock global;
    const int writes = Shared<Locks>().writes;
    CZulGlobalLock{};
    // The holder of the global lock may still lock mutexes, but these do not count as used.
    CZulWriteLock{Y()};
    EXPECT_EQ(CZulMutex::UsedMutexCount(), 0);
    EXPECT_EQ(Shared<Locks>().writes, writes);
  }
  stop = true;
  const CZulReadLock held(X());
  EXPECT_EQ(ErrorOf([] { CZulGlobalLock{}; }), Error::DeadLock);
}

TEST_F(Mutex, IgnoredLocksAreOnlyCounted) {
  const CZulIgnoreLocking ignore;
  const CZulWriteLock lock(X());
  OnOtherThread([] {
    const CZulWriteLock second(X());
    // Both threads hold the write lock at the same moment; ignoring keeps the counts and drops the
    // waiting.
    EXPECT_EQ(X().WriteLockCount(), 2);
  });
  EXPECT_EQ(X().LockCount(), 1);
}

TEST_F(Mutex, ACopyOfAGuardHoldsForItselfAndEachGuardReleasesOnce) {
  CZulWriteLock lock(X());
  lock.Lock();
  const std::unique_ptr<CZulLock> clone(lock.Clone());
  EXPECT_TRUE(CZulSharedHeap::IsSharedPointer(clone.get()));
  // One for the guard, whose second Lock() added nothing, and one for the clone.
  EXPECT_EQ(X().WriteLockCount(), 2);
  lock.Unlock();
  lock.Unlock();
  EXPECT_FALSE(CZulWriteLock(lock).IsLocked());
  EXPECT_EQ(X().WriteLockCount(), 1);
  EXPECT_FALSE(CZulReadLock(static_cast<CZulMutex*>(nullptr)).IsLocked());
}

TEST_F(Mutex, ReleasingADeadProcessWakesThoseWhoWaitAndTellsWhetherItWrote) {
  for (const bool writes : {false, true}) {
    auto holder = Spawn(
        [](bool write) {
          write ? X().AttainWriteLock() : X().AttainReadLock();
          // Taken after X, so a reader count of 1 on Y tells the parent that X is held too.
          Y().AttainReadLock();
          WaitForever();
        },
        writes);
    WaitUntil([] { return Y().ReadLockCount() == 1; });
    const std::jthread waiter([] { CZulWriteLock{X()}; });
    AwaitWaiters(1);
    holder.Kill();
    EXPECT_EQ(HeapLifetime::ReleaseDeadProcess(holder.Id()), writes);
    EXPECT_TRUE(TheHeap().threads.AllOf(holder.Id()).empty());
  }
}

TEST_F(Mutex, AProcessThatDiedWaitingHasWrittenNothing) {
  CZulReadLock held(X());
  auto waiter = Spawn([] { X().AttainWriteLock(); });
  AwaitWaiters(1);
  // The process is dead before X comes free, so it cannot have run with the write lock.
  waiter.Kill();
  held.Unlock();
  EXPECT_FALSE(HeapLifetime::ReleaseDeadProcess(waiter.Id()));
}

TEST_F(Mutex, AProcessKilledInALockOperationHangsNobody) {
  std::atomic<bool> stop = false;
  const std::jthread survivor([&] {
    for (unsigned seed = 1; !stop; ++seed) Contend(seed, /*rounds=*/100);
  });
  for (int round = 0; round < 50; ++round) {
    // The name differs per round, so Await cannot be satisfied by the checkpoint of an earlier
    // victim.
    const std::string running = "running " + std::to_string(round);
    auto victim = Spawn(
        [](const std::string& checkpoint) {
          Contend(/*seed=*/1, /*rounds=*/10);
          Reach(checkpoint);
          Contend(/*seed=*/2, INT32_MAX);
        },
        running);
    Await(running);
    victim.Kill();
    HeapLifetime::ReleaseDeadProcess(victim.Id());
  }
  stop = true;
  // Waits for the holders of locks, so it returns only if no dead process has left one behind.
  CZulGlobalLock{};
}

}  // namespace
}  // namespace zul::test
