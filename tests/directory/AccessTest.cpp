/*
 * Checks access lists against stored users and groups of a running server, where memberships,
 * ownership and caches take part in the answer. Client code sets up Ann, Ben and Staff under the
 * system user, then builds lists and asks them questions as an ordinary caller. Further tests
 * cover a membership changed by a second process, a full list kept over a restart, shared storage
 * of equal lists, and the texts of dumps and explanations.
 */
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>

#include "directory/CZulUserRep.h"
#include "support/ServerTest.h"
#include "support/StringDump.h"

namespace zul::test {
namespace {

using Access = ServerTest;

/// Made with all rights and no default list, or found.
CZulUser User(const char* name) {
  return CZulUser(CZulServer::LocalServer, name, CZulEntity::kAllRights, CZulContact(), CZulServer::NoServer,
                  CZulACL::NoACL);
}
CZulUser Ann() { return User("Ann"); }
CZulUser Ben() { return User("Ben"); }
CZulGroup Staff() { return CZulGroup(CZulServer::LocalServer, "Staff", CZulEntity::kAllRights, CZulContact()); }
CZulGroup Everyone() { return CZulGroup::Everyone(CZulServer::LocalServer); }

// The scope ends with this function on purpose: while a system user scope is open, access is
// permitted despite denies, and the tests' later questions would prove nothing. The bare call of
// Ben() is there to make the user.
void MakeAnnAndStaff() {
  const CZulSystemUserScope systemUser;
  Staff().AddUser(Ann());
  Ben();
}

TEST_F(Access, IsDecidedByTheUserTheGroupsAndEveryone) {
  InClient([] {
    MakeAnnAndStaff();
    const CZulUser ann = Ann();
    const CZulUser ben = Ben();
    CZulACL acl;
    acl.SetOwner(ben);
    acl.PermitRead(ann);
    acl.PermitModify(Staff());
    acl.PermitCreate(Everyone());
    acl.DenyDelete(ben);
    EXPECT_TRUE(acl.CanRead(ann) && acl.CanModify(ann) && acl.CanCreate(ann));
    EXPECT_FALSE(acl.CanDelete(ann) || acl.CanTakeOwnership(ann));
    EXPECT_TRUE(acl.CanDelete(ben)) << "the owner beats a deny";
    EXPECT_FALSE(acl.CanRead(CZulUser::Nobody));
    // A user with number 0 is not null, so it could be mistaken for the owner of a list that has
    // none.
    const CZulUser unnumbered(CZulServer::GetLocalLID(), 0);
    ASSERT_FALSE(unnumbered.IsNull());
    EXPECT_FALSE(CZulACL().CanDelete(unnumbered)) << "a list without an owner is nobody's";

    acl.DenyRead(Staff());
    EXPECT_FALSE(acl.CanRead(ann)) << "a group's deny beats the own permit";
    acl.DenyModify(Everyone());
    EXPECT_FALSE(acl.CanModify(ann)) << "so does Everyone's";
    {
      // The same two questions that were just refused are answered with yes inside the scope, so
      // neither Staff's nor Everyone's deny counts here.
      const CZulSystemUserScope systemUser;
      EXPECT_TRUE(acl.CanRead(ann) && acl.CanModify(ann));
    }

    // A group is judged by its own entry: Everyone's deny of Modify, added above, does not reach
    // Staff here.
    EXPECT_EQ(acl.Test(Staff(), CZulACE::Modify), CZulACE::Permitted);
    acl.AddACE(0, CZulACE(Staff(), CZulACE::Modify, CZulACE::Modify));
    EXPECT_EQ(acl.Test(Staff(), CZulACE::Modify), CZulACE::Denied) << "a permit and a deny in one entry";
    EXPECT_EQ(acl.CheckEntityIterator(Staff(), CZulACE::Modify), CZulACE::Denied);
    EXPECT_EQ(acl.CheckEntityIterator(Everyone(), CZulACE::Create), CZulACE::Permitted);
    // Everyone's entry has bits for Create and Modify but none for Read. Test reports that gap as
    // Denied, while CheckEntityIterator keeps it apart as Unspecified.
    EXPECT_EQ(acl.Test(Everyone(), CZulACE::Read), CZulACE::Denied);
    EXPECT_EQ(acl.CheckEntityIterator(Everyone(), CZulACE::Read), CZulACE::Unspecified);
  });
}

// Runs in the spawned client. The first question makes a negative answer that may be cached, and
// "decided" must be signalled after it, or the other process could add Ben too early and the first
// expectation would fail.
void DecideBeforeAndAfterJoining() {
  CZulACL acl;
  acl.PermitRead(Staff());
  const CZulUser ben = Ben();
  EXPECT_FALSE(acl.CanRead(ben));
  Reach("decided");
  Await("joined");
  EXPECT_TRUE(acl.CanRead(ben)) << "the cached answer is not used again";
}

// The two clients are kept in step by signals: decide, join, decide again. Wait comes last because
// the spawned client still has its second question to ask after "joined".
TEST_F(Access, FollowsAMembershipChangedByAnotherProcess) {
  InClient(MakeAnnAndStaff);
  auto deciding = SpawnClient(DecideBeforeAndAfterJoining);
  Await("decided");
  InClient([] {
    const CZulSystemUserScope systemUser;
    Staff().AddUser(Ben());
  });
  Reach("joined");
  deciding.Wait();
}

TEST_F(Access, ListsOf127EntriesAreKept) {
  InClient([] {
    MakeAnnAndStaff();
    const CZulSystemUserScope systemUser;
    CZulACL acl;
    for (DID did = 1; did <= 127; ++did) acl.AddACE(did, CZulACE(CZulACE::kUserBit | did, CZulACE::Read, 0));
    Ann().SetDefaultACL(acl);
  });
  RestartServer();
  InClient([] {
    CZulACL acl = Ann().GetDefaultACL();
    EXPECT_EQ(acl.GetACEs().size(), 127u);
    // Ben has no entry yet, so permitting him would need a 128th one.
    EXPECT_EQ(ErrorOf([&] { acl.PermitRead(Ben()); }), Error::ACLFull);
    // 7F is the count, 127. Two entries of twelve digits follow, for users 1 and 2 with Read,
    // which makes 2 + 12 + 12 = 26 characters.
    EXPECT_EQ(acl.Encode().substr(0, 26), "7F410000000001410000000002");
    // No owner was set on the list before it was stored; as Ann's default list it comes back owned
    // by her.
    EXPECT_TRUE(acl.GetOwner() == Ann());
  });
}

TEST_F(Access, EqualListsOfOneOwnerShareTheirStorage) {
  InClient([] {
    MakeAnnAndStaff();
    const CZulACL first = CZulACL::MakeACL(Ann(), "01410000000005", /*intern=*/true);
    const CZulACL second = CZulACL::MakeACL(Ann(), "01410000000005", /*intern=*/true);
    const CZulACL other = CZulACL::MakeACL(Ann(), "01420000000005", /*intern=*/true);
    // The casts to the base class compare the handles, that is, whether both share one storage.
    // The plain == of CZulACL, used at the end, compares the contents.
    const auto same = [](const CZulACL& a, const CZulACL& b) {
      return static_cast<const CZulHandle&>(a) == static_cast<const CZulHandle&>(b);
    };
    EXPECT_TRUE(same(first, second));
    EXPECT_FALSE(same(first, other));
    CZulACL set;
    set.SetOwner(Ann());
    set.SetACEs(first.GetACEs());
    EXPECT_TRUE(same(set, first)) << "so do lists that are set entry by entry";

    CZulACL grown;
    grown.SetOwner(Ann());
    // Each added entry makes another list on the way to 127. Keeping them all would fill Ann's
    // store with lists nobody uses, yet the final one and those still held must be found again.
    for (DID did = 1; did <= 127; ++did) grown.AddACE(did, CZulACE(CZulACE::kUserBit | did, CZulACE::Read, 0));
    EXPECT_LE(CZulUserOIDRep::Of(Ann()).m_ACLs.size(), 16u) << "the steps on the way are not all kept";
    EXPECT_TRUE(same(CZulACL::MakeACL(Ann(), grown.Encode(), /*intern=*/true), grown));
    EXPECT_TRUE(same(CZulACL::MakeACL(Ann(), "01410000000005", /*intern=*/true), first)) << "lists in use stay";
    EXPECT_TRUE(first == second && !(first == other));
  });
}

TEST_F(Access, ADumpNamesTheOwner) {
  InClient([] {
    MakeAnnAndStaff();
    CZulACL acl;
    acl.SetOwner(Ann());
    const std::string expected = Ann().GetDecoratedName().ToUtf8() + " (\"Ann\")\n";
    EXPECT_THAT(Dumped(acl), testing::HasSubstr("[Owner]: " + expected + "\t[ACEList]:\n"));
  });
}

TEST_F(Access, IsExplainedWithTheNamesOfTheEntities) {
  InClient([] {
    MakeAnnAndStaff();
    // Ann is made with all rights, so no paragraph about a lacking right precedes these texts.
    const CZulUser ann = Ann();
    CZulACL acl;
    acl.SetOwner(Ben());
    acl.PermitModify(Staff());
    acl.PermitRead(ann);
    EXPECT_EQ(acl.ExplainPermission(CZulACE::Modify, ann).ToUtf8(), "Explicity permitted for members of Staff.");
    EXPECT_EQ(acl.ExplainPermission(CZulACE::Read, ann).ToUtf8(), "Explicity permitted for Ann.");
    EXPECT_EQ(acl.ExplainPermission(CZulACE::Delete, Ben()).ToUtf8(), "Permitted because Ben owns the object.");
    EXPECT_EQ(acl.ExplainPermission(CZulACE::Delete, ann).ToUtf8(),
              "Prohibited because no explicit permission exists.");
    EXPECT_EQ(acl.ExplainPermission(CZulACE::Modify, Staff()).ToUtf8(), "Explicity permitted for members of Staff.");
    EXPECT_EQ(acl.ExplainPermission(CZulACE::Read, CZulUser::Nobody).ToUtf8(), "'No user' is not permited to 'Read'.");
    EXPECT_EQ(acl.ExplainPermission(CZulACE::Read, CZulGroup::NoGroup).ToUtf8(),
              "'No group' is not permited to 'Read'.");
  });
}

}  // namespace
}  // namespace zul::test
