/*
 * Checks how an access question is decided from a list's entries, without a server or stored
 * users. Each table row becomes a CZulACL, GatherMasks collects the permit and deny masks that
 * concern Ann and her two groups, and Decide turns them, together with the asker's flags, into an
 * answer. A last test pins which of two entries of one entity is read.
 */
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>

#include "directory/AccessRules.h"
#include "support/Test.h"

namespace zul::test {
namespace {

constexpr LID kLID = 77;
constexpr DID kAnn = 5;
constexpr DID kStaff = 9;
constexpr DID kEveryone = 173;

/// Ann is a member of Staff and, as everybody, of Everyone.
struct Row {
  const char* what;
  std::vector<CZulACE> entries;
  Asker asker;
  CZulACE::AccessType type;
  CZulACE::AccessState expected;
};

// The user bit tells user 5 from a group numbered 5; Staff and Everyone below are entered by their
// plain numbers.
CZulACE Own(uint8_t permit, uint8_t deny) { return CZulACE(CZulACE::kUserBit | kAnn, permit, deny); }
CZulACE Staff(uint8_t permit, uint8_t deny) { return CZulACE(kStaff, permit, deny); }
CZulACE Everyone(uint8_t permit, uint8_t deny) { return CZulACE(kEveryone, permit, deny); }
CZulACE Other(uint8_t permit, uint8_t deny) { return CZulACE(CZulACE::kUserBit | 6, permit, deny); }

CZulACE::AccessState Decision(const Row& row) {
  CZulACL acl;
  for (const CZulACE& entry : row.entries) acl.AddACE(0, entry);
  // Both masks start at zero and end up holding the bits of Ann and her groups together: an own
  // permit of Read and a Staff deny of Read give permit 1 and deny 1, which Decide answers with
  // Denied.
  uint8_t permit = 0;
  uint8_t deny = 0;
  const DID groups[] = {kStaff, kEveryone};
  GatherMasks(acl, kAnn, groups, permit, deny);
  return Decide(row.asker, Privileges(permit, deny), row.type);
}

TEST(AccessDecision, FollowsTheRules) {
  using enum CZulACE::AccessType;
  const CZulACE::AccessState permitted = CZulACE::Permitted;
  const CZulACE::AccessState denied = CZulACE::Denied;
  const Asker ann;
  const Asker owner{.owner = true};
  const Asker system{.systemUser = true};
  const Asker nobody{.nobody = true};
  const Row rows[] = {
      {"no entry at all", {}, ann, Read, denied},
      {"own entry", {Own(Read, 0)}, ann, Read, permitted},
      {"own entry, other kind", {Own(Read, 0)}, ann, Modify, denied},
      {"another user's entry", {Other(0x3F, 0)}, ann, Read, denied},
      {"a group", {Staff(Modify, 0)}, ann, Modify, permitted},
      {"Everyone", {Everyone(Read, 0)}, ann, Read, permitted},
      {"a group's deny beats the own permit", {Own(Read, 0), Staff(0, Read)}, ann, Read, denied},
      {"Everyone's deny beats a group's permit", {Staff(Delete, 0), Everyone(0, Delete)}, ann, Delete, denied},
      {"the own deny beats Everyone's permit", {Own(0, Read), Everyone(Read, 0)}, ann, Read, denied},
      {"a deny of one kind leaves the others", {Own(Read | Modify, Modify)}, ann, Read, permitted},
      {"a deny and a permit in one entry", {Staff(Modify, Modify)}, ann, Modify, denied},
      {"the owner beats a deny", {Own(0, 0x3F), Everyone(0, 0x3F)}, owner, TakeOwnership, permitted},
      {"the owner needs no entry", {}, owner, Create, permitted},
      {"the system user beats a deny", {Own(0, Read)}, system, Read, permitted},
      {"Nobody gets nothing", {Everyone(0x3F, 0)}, nobody, Read, denied},
  };
  for (const Row& row : rows) EXPECT_EQ(Decision(row), row.expected) << row.what;
}

// AddACE puts a second entry of an entity in front of its first, so the deny added last is the one
// gathered. The permit of Read behind it must not reach the mask, hence permit stays 0.
TEST(AccessDecision, TakesOnlyAnEntitysFirstEntry) {
  CZulACL acl;
  acl.AddACE(0, Own(CZulACE::Read, 0));
  acl.AddACE(0, Own(0, CZulACE::Read));
  uint8_t permit = 0;
  uint8_t deny = 0;
  GatherMasks(acl, kAnn, {}, permit, deny);
  EXPECT_EQ(permit, 0);
  EXPECT_EQ(deny, CZulACE::Read);
}

}  // namespace
}  // namespace zul::test
