#include <algorithm>
#include <random>
#include <set>

#include <zul/foundation/CZulMemoryBlockStream.h>
#include <zul/values/CZulDIDMap.h>

#include "support/Test.h"

namespace zul::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

CZulDIDMap SetOf(const CZulList<DID>& dids) {
  CZulDIDMap set;
  set.AddDIDs(dids);
  return set;
}

TEST(DIDMap, HoldsTheDIDsAtEveryBoundaryAndGivesBackTheirNodes) {
  const CZulList<DID> dids{0, 31, 32, 63, 64, 1023, 1024, 32767, 32768, 1048575, 1048576, 4294967295};
  CZulDIDMap set;
  for (auto did = dids.last(); did >= dids.begin(); --did) {
    EXPECT_FALSE(set.FindDID(*did));
    set.AddDID(*did);
    EXPECT_TRUE(set.FindDID(*did));
  }
  const CZulDIDMap copy = set;
  set.RemoveDIDs({5, 2000000});
  EXPECT_TRUE(set == copy);

  set.RemoveDIDs(dids);
  EXPECT_TRUE(set == CZulDIDMap());
  EXPECT_LT(set.get_size(), copy.get_size());
  EXPECT_THAT(copy.GetDIDs(), ElementsAreArray(dids));
}

TEST(DIDMap, CombinesLikeAnOrdinarySet) {
  std::mt19937 random(1);
  const auto someDIDs = [&] {
    std::set<DID> dids;
    for (auto count = random() % 40; count > 0; --count) dids.insert(random() & 0x00300C43);
    return dids;
  };
  for (int round = 0; round < 200; ++round) {
    const std::set<DID> left = someDIDs();
    const std::set<DID> right = someDIDs();
    CZulDIDMap a;
    CZulDIDMap b;
    for (const DID did : left) a.AddDID(did);
    for (const DID did : right) b.AddDID(did);
    const auto expected = [&](auto algorithm) {
      std::vector<DID> result;
      algorithm(left, right, std::back_inserter(result));
      return ElementsAreArray(result);
    };
    ASSERT_THAT((a & b).GetDIDs(), expected(std::ranges::set_intersection));
    ASSERT_THAT((a | b).GetDIDs(), expected(std::ranges::set_union));
    ASSERT_THAT((a - b).GetDIDs(), expected(std::ranges::set_difference));
    ASSERT_EQ(a == b, left == right);
    ASSERT_TRUE(((a - b) | (a & b)) == a);
  }
}

TEST(DIDMap, CombinesWithItself) {
  CZulDIDMap set = SetOf({1, 5000000});
  const CZulDIDMap& same = set;
  EXPECT_THAT((set |= same).GetDIDs(), ElementsAre(1, 5000000));
  EXPECT_THAT((set &= same).GetDIDs(), ElementsAre(1, 5000000));
  EXPECT_THAT((set -= same).GetDIDs(), IsEmpty());
}

TEST(DIDMap, ArrivesEmptyFromAStream) {
  CZulMemoryBlock block;
  CZulMemoryBlockStream(block, CZulStream::Out) << SetOf({1, 2}) << 7;
  CZulDIDMap set = SetOf({3});
  int32_t next = 0;
  CZulMemoryBlockStream(block, CZulStream::In) >> set >> next;
  EXPECT_THAT(set.GetDIDs(), IsEmpty());
  EXPECT_EQ(next, 7);
}

}  // namespace
}  // namespace zul::test
