/*
 * Checks the data that the library keeps for each thread: its depth as system user, its
 * conflict-free zone and its lock counts. Another process can adopt this data and then acts as the
 * same thread. When a thread ends, its own data is destroyed.
 */
#include <atomic>
#include <thread>

#include <zul/foundation/CZulConflictFreeZone.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/foundation/CZulThreadData.h>

#include "foundation/Heap.h"
#include "support/Shared.h"
#include "support/Test.h"

namespace zul::test {
namespace {

TEST(ThreadData, AScopeUndoesOnlyTheLevelsThatItEntered) {
  const CZulSystemUserScope outer(true);
  {
    CZulSystemUserScope inner(false);
    EXPECT_FALSE(inner.Leave());
    inner.Enter();
    inner.Enter();
    // Enter was called twice, so the depth is 3 with the outer scope and 2 after this. The
    // destructor undoes the one level left and not the outer scope's.
    EXPECT_TRUE(inner.Leave());
    EXPECT_EQ(CZulThreadData::Get()->SystemUserDepth(), 2);
  }
  EXPECT_EQ(CZulThreadData::Get()->SystemUserDepth(), 1);
  EXPECT_FALSE(CZulConflictFreeZone::IsConflictFreeZone());
}

TEST(ThreadData, AThreadOfAnotherProcessThatAdoptsItHoldsItsLocksAndScopes) {
  const CZulWriteLock lock(Shared<CZulMutex>());
  const CZulSystemUserScope systemUser(true);
  const CZulConflictFreeZone zone(true);
  InChild(
      [](uintptr_t data) {
        const CZulMutex& mutex = Shared<CZulMutex>();
        {
          const AdoptedThreadData adopted(reinterpret_cast<CZulThreadData*>(data));
          // Counts as a second lock by the same owner instead of waiting for the parent. Being
          // declared after the adoption, it is released first, while the child still has the
          // adopted data.
          const CZulWriteLock again(mutex);
          EXPECT_EQ(mutex.ThreadWriteLockCount(), 2);
          EXPECT_TRUE(CZulSystemUserScope::IsSystemUser() && CZulConflictFreeZone::IsConflictFreeZone());
        }
        EXPECT_FALSE(mutex.AttemptReadLock());
        EXPECT_FALSE(CZulSystemUserScope::IsSystemUser());
      },
      reinterpret_cast<uintptr_t>(CZulThreadData::Get()));
  EXPECT_EQ(Shared<CZulMutex>().ThreadWriteLockCount(), 1);
}

TEST(ThreadData, AnEndingThreadRunsTheHookAndDestroysItsOwnDataOnly) {
  // Static because a hook without captures can reach it, and because the hook stays set after the
  // test.
  static std::atomic<CZulThreadData*> seenByHook;
  CZulThreadData::SetThreadEndHook([] { seenByHook = CZulThreadData::Get(); });
  CZulThreadData* mine = CZulThreadData::Get();
  CZulThreadData* theirs = nullptr;
  std::thread([&] {
    theirs = CZulThreadData::Get();
    // The thread ends with another thread's data set. The hook must still see the thread's own,
    // and only that may be destroyed.
    CZulThreadData::Set(mine);
  }).join();
  EXPECT_EQ(seenByHook, theirs);
  EXPECT_THAT(TheHeap().threads.AllOf(CurrentProcessId()), testing::ElementsAre(mine));
}

}  // namespace
}  // namespace zul::test
