/*
 * Tests the list as a container, as a handle that shares its elements until one side changes them,
 * and as an object that can be streamed, dumped and left in the shared heap. Comparing two lists
 * compares their contents, so the tests look at the underlying handles to see whether two lists
 * still share. An element type that counts itself checks that none is leaked or destroyed twice.
 */
#include <algorithm>

#include <zul/foundation/CZulList.h>
#include <zul/foundation/CZulString.h>

#include "foundation/CZulListRep.h"
#include "support/Streams.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Numbers = CZulList<int32_t>;
using Strings = CZulList<CZulString>;

// As plain handles, two lists are equal when they have the same representation, whatever they
// contain.
bool Share(const CZulHandle& a, const CZulHandle& b) { return a == b; }

TEST(List, EqualityIgnoresOrderAndMultiplicity) {
  // Lists are equal when their sizes match and each has all values of the other. {1, 1} and {1, 2}
  // show why both directions count: every element of the first is in the second, but 2 is not in
  // the first. A null list equals another null one but not an empty one.
  const struct {
    Numbers a;
    Numbers b;
    bool equal;
  } kCases[] = {
      {{1, 1, 2}, {1, 2, 2}, true},  {{1, 2}, {2, 1}, true},  {{}, {}, true},
      {{1}, {1, 1}, false},          {{1, 1}, {1, 2}, false}, {Numbers(nullptr), Numbers(nullptr), true},
      {Numbers(nullptr), {}, false},
  };
  for (const auto& [a, b, equal] : kCases) {
    EXPECT_EQ(a == b, equal) << Dumped(a, b);
    EXPECT_EQ(b == a, equal) << Dumped(b, a);
  }
}

TEST(List, InsertsAndRemovesInOrder) {
  Strings list{"a", "b", "a", "c"};
  EXPECT_EQ(list.remove("a"), 2);
  EXPECT_EQ(list.remove("z"), 0);
  list.insert(0, "x");
  // Goes before the position found: x b c becomes x b y c.
  list.insert(list.find("c"), "y");
  list.insert(list.end(), "z");
  EXPECT_THAT(list, ElementsAre("x", "b", "y", "c", "z"));
  // The end of the range is not included, so b and y go and x c z is left.
  list.erase(list.begin() + 1, list.begin() + 3);
  list.erase(list.last());
  EXPECT_THAT(list, ElementsAre("x", "c"));
  list.remove_all();
  EXPECT_THAT(list, IsEmpty());
}

TEST(List, CombinesWithOthers) {
  const Numbers list{1, 2, 1, 3};
  // Removes both 1s, and the 9 that is not there does no harm.
  EXPECT_THAT(list - Numbers({1, 9}), ElementsAre(2, 3));
  EXPECT_THAT(list + Numbers{3}, ElementsAre(1, 2, 1, 3, 3));
  Numbers merged = list;
  // Adds what is missing, one at a time: 3 is present, the first 4 is added, and the second 4 then
  // finds it. Duplicates that were there before stay.
  merged.merge({3, 4, 4});
  EXPECT_THAT(merged, ElementsAre(1, 2, 1, 3, 4));
  EXPECT_THAT(list, ElementsAre(1, 2, 1, 3));
}

TEST(List, TakesItselfAndItsOwnElementsAsArguments) {
  Strings list{"a", "b"};
  // A second name for the list itself, so the arguments below refer to storage that the call may
  // move or free.
  const Strings& same = list;
  list += same;
  list.merge(same);
  list.insert(0, same[1]);
  EXPECT_THAT(list, ElementsAre("b", "a", "b", "a", "b"));
  while (list.size() < 1000) list.push_back(same[0]);
  // The value to remove is itself one of the elements removed, and must stay readable until the
  // last comparison. Of the 1000 elements all but two are "b".
  EXPECT_EQ(list.remove(same[0]), 998);
  EXPECT_THAT(list -= same, IsEmpty());
}

TEST(List, OnlyWritableAccessSplitsAndPositionsSurviveIt) {
  Numbers list{3, 1, 2};
  const Numbers before = list;
  EXPECT_EQ(*before.find(1) + *before.last() + *before.begin(), 6);
  EXPECT_TRUE(Share(list, before));

  // On a list that is not const, even `find` splits, because the iterator it gives can be written
  // through.
  const Numbers::iterator position = list.find(1);
  EXPECT_FALSE(Share(list, before));
  const Numbers later = list;
  *position = 9;
  // The position still points to the 9 after the split that the write caused, so the element
  // before it is the 3.
  list.erase(position - 1);
  std::sort(list.begin(), list.end());
  EXPECT_THAT(list, ElementsAre(2, 9));
  EXPECT_THAT(later, ElementsAre(3, 1, 2));
}

TEST(List, ANullOneReadsAsEmptyUntilItChanges) {
  auto list = Received<Numbers>("00 00 00 00");
  EXPECT_EQ(list.find(1), list.end());
  EXPECT_EQ(Dumped(list), "(null)");
  EXPECT_EQ(Streamed(list), "00 00 00 00");
  // The first change gives a null list a representation of its own.
  list.push_back(1);
  EXPECT_THAT(list, ElementsAre(1));
  EXPECT_TRUE(Received<Numbers>("73 49 FF 8D FF FF FF FF") == Numbers()) << "a negative count";
}

TEST(List, DumpsOneElementPerLine) {
  EXPECT_EQ(
      Dumped(Numbers(), Numbers{7}),
      "CZulList: 0 entries.\nCZulList: 1 entry:\n-----------------------------\n7\n-----------------------------");
  // In the brief form the heading and the rules go, and an empty list leaves no trace.
  EXPECT_EQ(Dumped(brief, Numbers(), Numbers{7, 8}), "7\n8");
}

/// Cannot be assigned, like an object whose `=` would write to the server, and counts how many of it there are.
struct Counted {
  static inline int alive = 0;

  Counted(int32_t value) : number(value) { ++alive; }
  // Delegates, so that copies are counted as well.
  Counted(const Counted& other) : Counted(other.number) {}
  // A list that assigned elements when it inserts or erases would not compile with this type.
  Counted& operator=(const Counted&) = delete;
  ~Counted() { --alive; }
  bool operator==(const Counted&) const = default;

  int32_t number;
};

CZulStream& operator<<(CZulStream& stream, const Counted& element) { return stream << element.number; }
CZulStream& operator>>(CZulStream& stream, Counted& element) { return stream >> element.number; }
CZulDump& operator<<(CZulDump& dump, const Counted& element) { return dump << element.number; }

}  // namespace
}  // namespace zul::test

// Counted has no default constructor, so the list is told here how to make a blank one. The
// specialization has to stand in a namespace that encloses the template, which is why the test's
// own namespaces are closed around it.
template <>
zul::test::Counted zul::BlankListElement() {
  return 0;
}
template <>
const CZulClassInfo CZulListRep<zul::test::Counted>::kClassInfo = Register("CZulListRep_Counted");

namespace zul::test {
namespace {

TEST(List, NeverAssignsElementsAndDestroysEachOnce) {
  {
    CZulList<Counted> list{1, 2, 3, 2};
    const CZulList<Counted> copy = list;
    list.insert(1, 4);
    list.remove(2);
    list.erase(0);
    // The list is 4 3 by now: the insertion gave 1 4 2 3 2, removing the 2s left 1 4 3, and
    // erasing the first left 4 3. The four elements of `copy` follow by way of a stream.
    list += Received<CZulList<Counted>>(Streamed(copy));
    EXPECT_THAT(list, ElementsAre(4, 3, 1, 2, 3, 2));
    // Six in `list` and four in `copy`. The temporary list received above has already released its
    // own.
    EXPECT_EQ(Counted::alive, 10);
  }
  EXPECT_EQ(Counted::alive, 0);
}

TEST(List, OutlivesTheProcessThatPublishedIt) {
  // Keeps this process attached between the two children, as the heap would otherwise end with the
  // first.
  const CZulMemoryBlock keepsTheHeapMapped;
  InChild([] {
    auto* list = new (CZulSharedHeap::malloc(sizeof(Strings))) Strings{"Ann", "Zoë"};
    CZulSharedHeap::SetSlot(CZulSharedHeap::CreateSlot("guests", /*lock=*/false), list);
  });
  const std::string dumped = InChild([] {
    void* slot = CZulSharedHeap::OpenSlot("guests", /*lock=*/false);
    auto* list = static_cast<Strings*>(CZulSharedHeap::GetSlot(slot));
    for (const char* name : {"Ben", "Eve", "Max"}) list->push_back(name);
    std::string text = Dumped(brief, *list);
    std::destroy_at(list);
    CZulSharedHeap::free(list);
    CZulSharedHeap::CloseSlot(slot);
    return text;
  });
  EXPECT_EQ(dumped, "Ann\nZoë\nBen\nEve\nMax");
}

}  // namespace
}  // namespace zul::test
