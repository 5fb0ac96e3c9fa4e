/*
 * Tests the heap's named slots, whose accesses are counted across processes, and SharedObject,
 * which keeps an object in such a slot. A slot appears with the first access and goes with the
 * last, whether that is closed or given back for a dead process.
 */
#include <atomic>
#include <string>
#include <vector>

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSharedHeap.h>

#include "foundation/HeapLifetime.h"
#include "foundation/SharedContainers.h"
#include "foundation/SharedObject.h"
#include "support/Shared.h"
#include "support/Test.h"

namespace zul::test {
namespace {

/// The slots as "name:accesses ".
std::string Slots() {
  // The lambda captures nothing and can reach the string only because it is static. Hence the
  // clear() on each call.
  static std::string list;
  list.clear();
  CZulSharedHeap::EnumSlots([](char* name, int accessCount, const void*, CZulMutex&) {
    list += name + (":" + std::to_string(accessCount)) + " ";
  });
  return list;
}

TEST(Slots, LastFromTheFirstAccessToTheLast) {
  EXPECT_EQ(Slots(), "");
  void* slot = CZulSharedHeap::CreateSlot("name", /*lock=*/false);
  EXPECT_EQ(CZulSharedHeap::GetSlot(slot), nullptr);
  EXPECT_EQ(CZulSharedHeap::CreateSlot("name", /*lock=*/false), slot);
  // Names differ by case, so this makes a second slot.
  EXPECT_NE(CZulSharedHeap::CreateSlot("Name", /*lock=*/false), slot);
  EXPECT_EQ(CZulSharedHeap::OpenSlot("name", /*lock=*/true), slot);
  EXPECT_EQ(CZulSharedHeap::GetMutex(slot).WriteLockCount(), 1);
  EXPECT_EQ(Slots(), "Name:1 name:3 ");

  // CloseSlot returns the accesses that remain, and at 0 the slot is gone.
  EXPECT_EQ(CZulSharedHeap::CloseSlot("name"), 2);
  EXPECT_EQ(CZulSharedHeap::CloseSlot(slot), 1);
  EXPECT_EQ(CZulSharedHeap::CloseSlot(slot), 0);
  EXPECT_EQ(CZulMutex::UsedMutexCount(), 0);
  EXPECT_EQ(CZulSharedHeap::OpenSlot("name", /*lock=*/true), nullptr);
  EXPECT_EQ(ErrorOf([] { CZulSharedHeap::CloseSlot("name"); }), Error::SharedHeapSlot);
}

TEST(Slots, ADeadProcessGivesBackOnlyItsOwnAccesses) {
  CZulSharedHeap::CreateSlot("both", /*lock=*/false);
  auto child = Spawn([] {
    // The inner call opens by name and the outer one by pointer. Each counts, so "both" rises from
    // 1 to 3.
    CZulSharedHeap::OpenSlot(CZulSharedHeap::OpenSlot("both", /*lock=*/false));
    CZulSharedHeap::CreateSlot("own", /*lock=*/true);
  });
  child.Wait();
  EXPECT_EQ(Slots(), "own:1 both:3 ");
  // Takes back the child's two accesses to "both". "own" had no other user and disappears,
  // although it was left locked.
  HeapLifetime::ReleaseDeadProcess(child.Id());
  EXPECT_EQ(Slots(), "both:1 ");
}

struct Counted {
  Counted() { ++Shared<std::atomic<int>>(); }
  ~Counted() { --Shared<std::atomic<int>>(); }

  SharedMap<int, int> values = {{0, 0}};
};

TEST(Slots, AnObjectThatProcessesOpenAndCloseAtOnceIsNeverUsedAfterItsEnd) {
  const auto& alive = Shared<std::atomic<int>>();
  const auto use = [] {
    static constinit SharedObject<Counted> object("counted");
    for (int round = 0; round < 3000; ++round) {
      {
        const CZulWriteLock lock(object.Mutex());
        // Uses keys 1 to 7 only, so entry 0 from the constructor must still be there whenever the
        // object is alive.
        object->values[round % 7 + 1] = round;
        ASSERT_EQ(object->values.at(0), 0);
      }
      // The lock's scope has ended by now, because closing the last access also ends the object
      // and its mutex.
      object.Close();
    }
  };
  Child<> children[] = {Spawn(use), Spawn(use), Spawn(use)};
  for (auto& child : children) child.Wait();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(CZulSharedHeap::OpenSlot("counted", /*lock=*/false), nullptr);
}

}  // namespace
}  // namespace zul::test
