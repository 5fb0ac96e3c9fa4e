/*
 * Tests how handles share, split and release their representations, how a null handle behaves, and
 * how classes are found by name or token. The representations used here count themselves, which
 * shows the moment one is freed or cloned.
 */
#include <zul/foundation/CZulHandle.h>

#include "support/Streams.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using testing::MatchesRegex;

/// Counts the living representations, and may hold the only reference to another.
struct Link final : CZulRep {
  explicit Link(int& counter, CZulRep* nextRep = nullptr) : alive(++counter), next(nextRep) {}
  ~Link() override { --alive; }
  // The clone shares the counter but not `next`, so splitting adds exactly one living
  // representation.
  CZulRep* Clone() const override { return new Link(alive); }

  int& alive;
  CZulHandle next;
};

struct Splittable : CZulHandle {
  using CZulHandle::CZulHandle;
  using CZulHandle::SplitRep;
};

TEST(Handle, CopiesShareUntilOneSplits) {
  int alive = 0;
  {
    Splittable first(new Link(alive));
    // With a single reference there is nothing to split from, so no clone is made and the count
    // below is still 1.
    first.SplitRep();
    Splittable second = first;
    EXPECT_EQ(alive, 1);
    EXPECT_TRUE(first == second);
    EXPECT_THAT(Dumped(first), MatchesRegex("CZulRep: address [0-9A-Fa-fx]+, 2 references\\."));

    second.SplitRep();
    EXPECT_EQ(alive, 2);
    EXPECT_FALSE(first == second);
    EXPECT_THAT(Dumped(first), testing::EndsWith(", 1 reference."));
  }
  EXPECT_EQ(alive, 0);
}

TEST(Handle, TakesOverWhatOnlyItsOldRepresentationHeld) {
  int alive = 0;
  auto* head = new Link(alive, new Link(alive));
  CZulHandle handle(head);
  // The source lies inside the representation that this assignment releases. The new one must be
  // taken over before the old one goes, or it would be destroyed along with it.
  handle = head->next;
  EXPECT_EQ(alive, 1);
}

TEST(Handle, WithoutRepresentationIsNullEverywhere) {
  EXPECT_EQ(CZulHandle::NoHandle.get_size(), 0);
  EXPECT_EQ(Dumped(CZulHandle::NoHandle), "(null)");
  EXPECT_EQ(Streamed(CZulHandle::NoHandle), "00 00 00 00");

  int alive = 0;
  CZulHandle handle(new Link(alive));
  // Four zero bytes stand for null, and reading them releases what the handle held before.
  StreamOf("00 00 00 00") >> handle;
  EXPECT_EQ(alive, 0);
}

TEST(ClassRegistry, FindsAClassByItsExactNameOrItsToken) {
  EXPECT_EQ(CZulClassInfo::FindClassInfo("CZulHandle"), &CZulHandle::classCZulHandle);
  EXPECT_EQ(CZulClassInfo::FindClassInfo("czulhandle"), nullptr);
  EXPECT_NE(CZulClassInfo::FindClassInfo("CZulListRep_unsigned long"), nullptr);
  { const CZulClassInfo latecomer("CZulHandle", nullptr); }
  // A second class of the same name came and went just before, and must not have displaced the
  // first.
  EXPECT_EQ(CZulClassInfo::FindClassInfo(0x5D23E3DA), &CZulHandle::classCZulHandle);
}

}  // namespace
}  // namespace zul::test
