/*
 * Checks users and groups from end to end: making, renaming, changing and deleting them, their
 * memberships, proxies and default lists, and who may do what. Client code acts through the entity
 * classes or sends commands directly; the tests then look at the rows in the database, the
 * server's log, or the same entities after a restart. Several tests alter rows behind the server's
 * back, which it notices when it loads or fetches them again. The last ones replay logged changes
 * and listen to notifications.
 */
#include <functional>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulType.h>

#include "commands/entity/EntityCommands.h"
#include "commands/entity/GroupCommands.h"
#include "commands/entity/TableLoadCommands.h"
#include "commands/entity/UserCommands.h"
#include "commands/login/UserLoginCommands.h"
#include "commands/server/SettingCommands.h"
#include "commands/type/TypeCommands.h"
#include "database/FirstRows.h"
#include "directory/CZulGroupRep.h"
#include "directory/CZulProxySet.h"
#include "directory/CZulUserRep.h"
#include "directory/EntityLogEntries.h"
#include "servers/SessionStore.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
#include "support/Sessions.h"
#include "support/StringDump.h"

namespace zul::test {
namespace {

using Entities = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

void LogInAsAdministrator() { LogIn(CZulUser::Administrator(local)); }

CZulUser Named(const char* name) { return CZulUser::FindUser(name, local); }
CZulGroup Group(const char* name) { return CZulGroup::FindGroup(name, local); }

CZulGroup MakeGroup(const char* name, int32_t rights = 0) { return CZulGroup(local, name, rights, CZulContact()); }

/// Ann and Ben may do what made users may, Sales holds Ben, and Ben may act as Ann.
void MakeAnnBenAndSales() {
  // The caller stays logged in as the administrator afterwards, and several tests rely on that for
  // the changes they go on to make.
  LogInAsAdministrator();
  const CZulUser ann = CZulUser::MakeUser(local, "Ann Smith", /*orExisting=*/false);
  const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
  MakeGroup("Sales", CZulEntity::TakeOwnership).AddUser(ben);
  // The direction matters: the proxy is the argument, so Ben may act as Ann and not the reverse.
  ann.AddProxy(ben);
}

// Takes lists of users and of groups alike, since both convert to CZulEntity, and keeps their
// order, so the expectations also fix the order of the lists.
std::vector<std::string> Names(const auto& entities) {
  std::vector<std::string> names;
  for (const CZulEntity& entity : entities) names.push_back(entity.GetName().ToUtf8());
  return names;
}

constexpr const char* kEntityRows = "select OID_Type, OID_DID, Name, Rights from ZULEntities order by OID_DID";
// Memberships are tagged 'g' and proxies 'p', so one sorted result can be compared before and
// after a change to either table.
constexpr const char* kLinkRows =
    "select 'g', Group_DID, User_DID from ZULGrpXUser union all select 'p', User_DID, Proxy_DID from ZULUserXProxy "
    "order by 1, 2, 3";

TEST_F(Entities, EveryServerHasItsAdministratorAndEveryone) {
  InClient([] {
    // The name is written in capitals on purpose: names are found regardless of case.
    const CZulUser administrator = Named("ADMINISTRATOR");
    EXPECT_EQ(administrator.GetDataID(), kAdministratorDID);
    EXPECT_EQ(administrator.GetRights(), CZulEntity::kAllRights);
    EXPECT_EQ(Group("everyone").GetDataID(), kEveryoneDID);
    EXPECT_EQ(Names(administrator.GetGroups()), std::vector<std::string>{"Everyone"});
    // A search without a server that finds nothing gives a list with one null entity, not an empty
    // list; its name is empty.
    EXPECT_EQ(Names(CZulUser::FindUser("Nobody here")), std::vector<std::string>{""});
    EXPECT_TRUE(CZulGroup::FindGroup("Nobody here") == CZulOIDListT<CZulGroup>{CZulGroup::NoGroup});
    // The dump shows the stored member list, which stays empty for Everyone. GetUsers in contrast
    // returns the server's users for that group.
    EXPECT_EQ(Dumped(Group("Everyone")),
              "CZulGroup: [Name]: Everyone [Rights]: 0 [Contact LID]: 1 [Contact DID]: 0\n\tUser list: ");
    EXPECT_TRUE(CZulEntity::Verify(local.GetServerLID(), kAdministratorDID));
    EXPECT_FALSE(CZulEntity::Verify(local.GetServerLID(), 99999));
    EXPECT_FALSE(CZulEntity::Verify(local.GetServerLID(), local.GetDataID())) << "a server is no entity";
  });
}

TEST_F(Entities, UsersGroupsMembershipsAndProxiesSurviveARestart) {
  InClient(MakeAnnBenAndSales);
  RestartServer();
  InClient([] {
    const CZulUser ann = Named("ann smith");
    const CZulUser ben = Named("Ben");
    const CZulGroup sales = Group("SALES");
    // 0xF5F is what a made user may do: the full 0xFFF without 0x20 and 0x80. 0x20 is
    // TakeOwnership, which Ben therefore has through Sales and Ann lacks.
    EXPECT_EQ(ann.GetRights(), 0xF5F);
    EXPECT_TRUE(ann.GetRemoteLoginAllowed());
    EXPECT_EQ(Names(ben.GetGroups()), (std::vector<std::string>{"Sales", "Everyone"}));
    EXPECT_EQ(Names(sales.GetUsers()), std::vector<std::string>{"Ben"});
    EXPECT_EQ(Names(CZulGroup::Everyone(local).GetUsers()),
              (std::vector<std::string>{"Administrator", "Ann Smith", "Ben"}));
    EXPECT_EQ(Names(ann.GetProxies()), std::vector<std::string>{"Ben"});
    // CanProxy asks whether the argument may act as the user it is called on. A user may act as
    // itself without being listed.
    EXPECT_TRUE(ann.CanProxy(ben) && ann.CanProxy(ann) && !ben.CanProxy(ann));
    CZulProxySet proxies;
    // Ben is added first, yet the dump starts with Ann, who was made earlier and has the lower
    // number.
    proxies.Add(ben);
    proxies.Add(ann);
    EXPECT_EQ(Dumped(proxies), "Ann SmithBen");
    EXPECT_EQ(Names(ben.GetProxiableUsers()), (std::vector<std::string>{"Ben", "Ann Smith"}));
    EXPECT_TRUE(ben.CanTakeOwnership() && !ann.CanTakeOwnership());
    EXPECT_EQ(ann.GetDefaultACL().GetOwner(), ann);
    EXPECT_EQ(ann.GetDefaultACL().GetAccess(ann, /*permit=*/true), CZulACE::kAllAccess);
    EXPECT_EQ(ann.GetDefaultACL().GetAccess(CZulGroup::Everyone(local), /*permit=*/true), CZulACE::Read);
  });
}

TEST_F(Entities, CollapsedDataIsFetchedAgain) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulUser ann = Named("Ann Smith");
    const CZulGroup sales = Group("Sales");
    const CZulDateTime stamped = ann.GetLastModified();
    // Collapse drops the data held in memory, so each getter below has to bring it back from the
    // server. The stored date must return unchanged, as fetching is no modification.
    ann.Collapse();
    sales.Collapse();
    EXPECT_EQ(ann.GetName(), "Ann Smith");
    EXPECT_EQ(ann.GetLastModified(), stamped);
    EXPECT_EQ(Names(ann.GetProxies()), std::vector<std::string>{"Ben"});
    EXPECT_EQ(ann.GetDefaultACL().GetAccess(ann, /*permit=*/true), CZulACE::kAllAccess);
    EXPECT_EQ(sales.GetRights(), CZulEntity::TakeOwnership);
    EXPECT_EQ(Names(sales.GetUsers()), std::vector<std::string>{"Ben"});
    const CZulUser ben = Named("Ben");
    ben.Collapse();
    EXPECT_EQ(Names(ben.GetGroups()), (std::vector<std::string>{"Sales", "Everyone"}));
  });
}

TEST_F(Entities, AReplacedUserKeepsItsPasswordAndGetsItsProxiesAnew) {
  InClient(MakeAnnBenAndSales);
  // The password is written straight into the row, so the client's copy knows nothing of it and a
  // replacement has no value to write back.
  Query("update ZULEntities set Password = 'kept' where Name = 'Ann Smith'");
  InClient([] {
    LogInAsAdministrator();
    const CZulUser ann = Named("Ann Smith");
    // The copy in memory is changed without a command, so neither change reaches the database
    // until the replace command sends the whole user.
    CZulUserOIDRepWriteAccessor(ann)->m_Proxies.Clear();
    CZulUserOIDRepWriteAccessor(ann)->m_Rights = CZulEntity::ReadObject;
    CZulUserReplaceCmd(ann).SendLocal();
  });
  // Rights 2 is ReadObject, taken from the changed copy, while the password column is left alone.
  // The proxy rows are rewritten from the cleared list, which leaves none.
  EXPECT_EQ(Query("select Rights, Password from ZULEntities where Name = 'Ann Smith'"), Rows{"2|kept"});
  EXPECT_EQ(Query("select count(*) from ZULUserXProxy"), Rows{"0"});
}

TEST_F(Entities, NamesDifferInMoreThanCase) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulUser ann = Named("Ann Smith");
    // With orExisting a name that differs in case returns the user already there; without it the
    // same name is an error. The constructors below behave like the first form.
    EXPECT_EQ(CZulUser::MakeUser(local, "ANN SMITH", /*orExisting=*/true), ann);
    EXPECT_EQ(ErrorOf([] { CZulUser::MakeUser(local, "ann smith", /*orExisting=*/false); }), Error::InvalidUserName);
    EXPECT_EQ(CZulUser(local, "ann SMITH", 0, CZulContact(), CZulServer::NoServer, CZulACL::NoACL), ann);
    EXPECT_EQ(MakeGroup("sales"), Group("Sales"));

    EXPECT_EQ(ErrorOf([&] { ann.SetName("BEN"); }), Error::InvalidUserName);
    EXPECT_EQ(ErrorOf([] { MakeGroup("Staff").SetName("SALES"); }), Error::InvalidGroupName);
    const CZulDateTime stamped = ann.GetLastModified();
    // Setting the present name must not count as a modification, or the date would move without a
    // change.
    ann.SetName("Ann Smith");
    EXPECT_EQ(ann.GetLastModified(), stamped) << "nothing to change";
    ann.SetName("Ann Jones");
    EXPECT_TRUE(Named("Ann Smith").IsNull());
    EXPECT_EQ(Named("ANN JONES"), ann);
  });
  EXPECT_EQ(Query("select Name from ZULEntities where Name like 'Ann%'"), Rows{"Ann Jones"});
}

TEST_F(Entities, RowsThatNameNothingOrANameTakenAreLeftOutOfTheTables) {
  InClient(MakeAnnBenAndSales);
  const Rows ben = Query("select OID_DID from ZULEntities where Name = 'Ben'");
  ASSERT_EQ(ben.size(), 1u);
  // Ann's row now has Ben's name in capitals. Her row has the lower number and is read first, so
  // she keeps the name and Ben's own row is the one left out.
  Query("update ZULEntities set Name = 'BEN' where Name = 'Ann Smith'");
  // Type 9 is a user and 10 a group. One row lacks a DID and the other a LID, and either zero
  // makes the identifier unusable.
  Query("insert into ZULEntities (OID_Type, OID_LID, OID_DID, Name) values (9, 1, 0, 'Zero'), (10, 0, 5000, 'Nought')");
  RestartServer();
  EXPECT_NE(ServerLog().find("The user Zero (LID 1, DID 0) has no identifier and is left out."), std::string::npos);
  EXPECT_NE(ServerLog().find("The group Nought (LID 0, DID 5000) has no identifier and is left out."),
            std::string::npos);
  EXPECT_NE(
      ServerLog().find("The user Ben (DID " + ben[0] + ") has the name of another of its server and is left out."),
      std::string::npos);
  InClient(
      [](DID benDID) {
        EXPECT_EQ(Names(CZulGroup::Everyone(local).GetUsers()), (std::vector<std::string>{"Administrator", "BEN"}));
        // A look-up by number must come back null for the row left out, and not with the user who
        // now holds the name.
        EXPECT_TRUE(CZulUser::FindUser(local.GetServerLID(), benDID).IsNull()) << "not the other user";

        LogInAsAdministrator();
        const CZulGroup sales = Group("Sales");
        // The name is changed in memory alone, which passes by the check in SetName, so the
        // replace command has to find the clash with Everyone itself. It is put back below because
        // the refusal does not restore the copy.
        CZulGroupOIDRepWriteAccessor(sales)->m_Name = "everyone";
        EXPECT_EQ(ErrorOf([&] { CZulGroupReplaceCmd(sales).SendLocal(); }), Error::InvalidGroupName);
        CZulGroupOIDRepWriteAccessor(sales)->m_Name = "Sales";
      },
      static_cast<DID>(std::stoul(ben[0])));
  EXPECT_EQ(Query("select count(*) from ZULEntities where Name = 'Sales'"), Rows{"1"});
}

TEST_F(Entities, AnOrdinaryUserIsRefusedEveryAdministrativeChangeWithItsOwnCode) {
  InClient(MakeAnnBenAndSales);
  // Both tables are recorded before the refused changes and compared afterwards, so a change that
  // raised its error too late would still be noticed.
  const Rows entities = Query(kEntityRows);
  const Rows links = Query(kLinkRows);
  InClient([] {
    const CZulUser ann = Named("Ann Smith");
    const CZulUser ben = Named("Ben");
    const CZulGroup sales = Group("Sales");
    LogIn(ann);
    // Each change is paired with its error code. Many are tried through the entity's method and
    // again as a bare command, because a command sent directly must meet the same refusal. Ben and
    // Sales exist already, so their insert commands show that the right is checked before anything
    // else about them.
    const struct {
      Error code;
      std::function<void()> change;
    } refusals[] = {
        {Error::CannotChangePrivileges, [&] { ben.SetName("Bert"); }},
        {Error::CannotChangePrivileges, [&] { ann.SetRights(CZulEntity::kAllRights); }},
        {Error::CannotChangePrivileges, [&] { sales.PermitAdministrateEntities(); }},
        {Error::CannotCreateEntity, [] { MakeGroup("Staff"); }},
        {Error::CannotCreateEntity, [] { CZulUser::MakeUser(local, "Carl", /*orExisting=*/false); }},
        {Error::CannotCreateEntity, [&] { CZulUserInsertCmd(ben).SendLocal(); }},
        {Error::CannotCreateEntity, [&] { CZulGroupInsertCmd(sales).SendLocal(); }},
        {Error::CannotAddToGroup, [&] { sales.AddUser(ann); }},
        {Error::CannotRemoveFromGroup, [&] { sales.RemoveUser(ben); }},
        {Error::CannotChangeProxies, [&] { ben.AddProxy(ann); }},
        {Error::CannotDeleteEntity, [&] { sales.Delete(); }},
        {Error::CannotDeleteEntity, [&] { ben.Delete(); }},
        {Error::CannotDeleteEntity, [&] { CZulGroupDeleteCmd(sales).SendLocal(); }},
        {Error::CannotDeleteEntity, [&] { CZulUserPrepareForDeleteCmd(ben, ann.GetDataID()).SendLocal(); }},
        {Error::CannotDeleteEntity, [&] { CZulUserDeleteCmd(ben).SendLocal(); }},
        {Error::CannotDeleteEntity, [&] { CZulEntityDeleteLocalCmd(ben).SendLocal(); }},
        {Error::CannotAlterEntity, [&] { CZulUserReplaceCmd(ben).SendLocal(); }},
        {Error::CannotAlterEntity, [&] { CZulGroupReplaceCmd(sales).SendLocal(); }},
    };
    for (const auto& [code, change] : refusals) EXPECT_EQ(ErrorOf(change), code) << &change - &refusals[0].change;
    EXPECT_EQ(Names(sales.GetUsers()), std::vector<std::string>{"Ben"});
    EXPECT_EQ(ann.GetRights(), 0xF5F);
  });
  EXPECT_EQ(Query(kEntityRows), entities);
  EXPECT_EQ(Query(kLinkRows), links);
}

TEST_F(Entities, UsersChooseTheirOwnProxiesOnTheirOwnServer) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulUser ann = Named("Ann Smith");
    const CZulUser ben = Named("Ben");
    LogIn(ben);
    // Ben may name his own proxies without administrative rights; taking himself off Ann's list is
    // a change to her and is refused.
    ben.AddProxy(ann);
    EXPECT_EQ(ErrorOf([&] { ann.RemoveProxy(ben); }), Error::CannotChangeProxies);
    // LID 7 is another server. Proxies must belong to the user's own server, whether added by the
    // method or by the command.
    EXPECT_EQ(ErrorOf([&] { ben.AddProxy(CZulUser(7, 5000)); }), Error::ForeignSecurity);
    EXPECT_EQ(ErrorOf([&] { CZulUserAddProxyCmd(ben, CZulUser(7, 5000)).SendLocal(); }), Error::ForeignSecurity);
    EXPECT_TRUE(ben.CanProxy(ann) && ann.CanProxy(ben));
  });
  // Joins the DIDs back to names: Ben is Ann's proxy from the set-up, and Ann is Ben's from this
  // test. The refused calls left no rows.
  EXPECT_EQ(Query("select u.Name, p.Name from ZULUserXProxy x, ZULEntities u, ZULEntities p "
                  "where u.OID_DID = x.User_DID and p.OID_DID = x.Proxy_DID order by 1"),
            (Rows{"Ann Smith|Ben", "Ben|Ann Smith"}));
}

TEST_F(Entities, DeletingAUserTakesItOutOfGroupsProxiesAndDefaultListsAlsoAfterARestart) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulUser ann = Named("Ann Smith");
    const CZulUser ben = Named("Ben");
    ben.AddProxy(ann);
    // Carl's list names both users, so the test can tell the removal of Ben's entry from the loss
    // of the whole list.
    CZulACL readable;
    readable.PermitRead(ben);
    readable.PermitRead(ann);
    const CZulUser carl(local, "Carl", 0, CZulContact(), CZulServer::NoServer, readable);
    ASSERT_EQ(carl.GetDefaultACL().GetACEs().size(), 2u);
    ben.Delete();
    EXPECT_TRUE(Named("Ben").IsNull());
    EXPECT_TRUE(ben.IsDeleted());
    EXPECT_TRUE(Group("Sales").GetUsers().empty());
    EXPECT_TRUE(ann.GetProxies().empty());
    EXPECT_EQ(carl.GetDefaultACL().GetAccess(ben, /*permit=*/true), 0);
  });
  // Three links went with Ben: his membership in Sales and the two proxy rows between him and Ann.
  // Ann is in no stored group, so nothing remains.
  EXPECT_EQ(Query(kLinkRows), Rows{});
  RestartServer();
  // The lists in memory were already right before the restart; reading them anew shows that the
  // stored rows, Carl's default list among them, were changed too.
  InClient([] {
    EXPECT_TRUE(Named("Ben").IsNull());
    EXPECT_TRUE(Group("Sales").GetUsers().empty());
    EXPECT_TRUE(Named("Ann Smith").GetProxies().empty());
    const CZulACL left = Named("Carl").GetDefaultACL();
    ASSERT_EQ(left.GetACEs().size(), 1u);
    EXPECT_EQ(left.GetAccess(Named("Ann Smith"), /*permit=*/true), CZulACE::Read);
  });
}

TEST_F(Entities, TheTypesAndObjectsOfADeletedUserPassToWhoDeletesItAndTheirListsLoseDeletedEntities) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulUser ben = Named("Ben");
    LogInAsAdministrator();
    const CZulType errand = [&] {
      // The system user scope covers just the making of the type and closes with the lambda; the
      // changes after it are made as the administrator.
      const CZulSystemUserScope systemUser;
      return CZulType::MakeNewType("Errand", Scope::StringType, local, CZulType::NoType, CZulACL::NoACL);
    }();
    CZulACL acl = errand.GetACL();
    acl.PermitRead(ben);
    acl.PermitRead(Group("Sales"));
    errand.SetACL(acl);
    // The owner is set by a bare command, so that Ben owns the type when he is deleted.
    CZulTypeSetOwnerCmd(errand, ben).SendLocal();
    ASSERT_EQ(errand.GetOwner(), ben);
    const CZulObject chore(local, acl);
    chore.SetOwner(ben);
    ASSERT_EQ(chore.GetACL().GetOwner(), ben);
    // The counts are taken with the entries of Ben and Sales both in place. Deleting Ben must
    // lower each by one and deleting Sales by one more, while the other entries stay.
    const size_t entries = errand.GetACL().GetACEs().size();
    const size_t objectEntries = chore.GetACL().GetACEs().size();
    ben.Delete();
    // The administrator is logged in and deletes Ben, so the type and the object pass to the
    // administrator.
    EXPECT_EQ(errand.GetOwner().GetDataID(), kAdministratorDID);
    EXPECT_EQ(errand.GetACL().GetACEs().size(), entries - 1);
    EXPECT_EQ(chore.GetACL().GetOwner().GetDataID(), kAdministratorDID);
    EXPECT_EQ(chore.GetACL().GetACEs().size(), objectEntries - 1);
    Group("Sales").Delete();
    EXPECT_EQ(errand.GetACL().GetACEs().size(), entries - 2);
    EXPECT_EQ(chore.GetACL().GetACEs().size(), objectEntries - 2);
  });
  EXPECT_EQ(Query("select Owner_DID from ZULTypes where Name = 'Errand'"), Rows{"37"});
  // The object's row is read after the restart, which shows that the new owner, DID 37 of the
  // administrator, was stored and not just held in memory.
  RestartServer();
  EXPECT_EQ(Query("select Owner_DID from ZULObjects where OID_Type = 1"), Rows{"37"});
}

TEST_F(Entities, TheAdministratorEveryoneAndOneselfCannotBeDeleted) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulUser administrator = CZulUser::Administrator(local);
    const CZulGroup everyone = CZulGroup::Everyone(local);
    EXPECT_EQ(ErrorOf([&] { administrator.Delete(); }), Error::CannotDeleteAdministrator);
    EXPECT_EQ(ErrorOf([&] { everyone.Delete(); }), Error::CannotDeleteEveryone);
    // Deletion of a user has a preparing and a final command; each refuses the administrator on
    // its own, so neither can be used to get round the method's check.
    EXPECT_EQ(ErrorOf([&] { CZulUserPrepareForDeleteCmd(administrator, Named("Ben").GetDataID()).SendLocal(); }),
              Error::CannotDeleteAdministrator);
    EXPECT_EQ(ErrorOf([&] { CZulUserDeleteCmd(administrator).SendLocal(); }), Error::CannotDeleteAdministrator);
    EXPECT_EQ(ErrorOf([&] { CZulGroupDeleteCmd(everyone).SendLocal(); }), Error::CannotDeleteEveryone);
    EXPECT_EQ(ErrorOf([&] { CZulEntityDeleteLocalCmd(everyone).SendLocal(); }), Error::CannotDeleteEveryone);

    const CZulUser ann = Named("Ann Smith");
    // Ann gets the right to delete entities first, so the refusal below can be due to nothing but
    // her deleting herself.
    ann.PermitAdministrateEntities();
    LogIn(ann);
    EXPECT_EQ(ErrorOf([&] { ann.Delete(); }), Error::CannotDeleteEntity);
    // Deleting takes the entity's rights away on the way. A refusal that came after that step
    // would leave Ann alive but without her rights.
    EXPECT_TRUE(ann.CanAdministrateEntities()) << "the refusal comes before the rights go";
    EXPECT_EQ(ErrorOf([&] { CZulUserPrepareForDeleteCmd(ann, ann.GetDataID()).SendLocal(); }),
              Error::CannotDeleteEntity);
  });
  // Administrator, Everyone, Ann, Ben and Sales: the refused deletions removed no row.
  EXPECT_EQ(Query("select count(*) from ZULEntities"), Rows{"5"});
}

TEST_F(Entities, DeletingAGroupLeavesItsMembersAndTheOtherGroups) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulGroup staff = MakeGroup("Staff");
    const CZulUser ben = Named("Ben");
    staff.AddUser(ben);
    // Adding a member a second time raises nothing and stores no second row, as the single row at
    // the end shows.
    staff.AddUser(ben);
    const CZulGroup sales = Group("Sales");
    sales.Delete();
    // A deleted group's handle stays usable but its DID reads 0, which is why bringing it back
    // fails with InvalidGroup.
    EXPECT_EQ(sales.GetDataID(), 0u);
    EXPECT_TRUE(Group("Sales").IsNull());
    EXPECT_EQ(Names(ben.GetGroups()), (std::vector<std::string>{"Staff", "Everyone"}));
    EXPECT_FALSE(ben.CanTakeOwnership()) << "the group's rights have gone";
    EXPECT_EQ(ErrorOf([&] { sales.Undelete(); }), Error::InvalidGroup);
  });
  EXPECT_EQ(Query("select g.Name, u.Name from ZULGrpXUser x, ZULEntities g, ZULEntities u "
                  "where g.OID_DID = x.Group_DID and u.OID_DID = x.User_DID"),
            Rows{"Staff|Ben"});
}

TEST_F(Entities, AGroupThatGivesTheRightToDeleteItCanBeDeletedByItsMember) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulUser ann = Named("Ann Smith");
    // Ann has the right to administrate entities through this group alone. Deleting it takes that
    // right from her midway, and the deletion must still run to its end, down to the row in the
    // database.
    const CZulGroup admins = MakeGroup("Admins", CZulEntity::AdministrateEntities);
    admins.AddUser(ann);
    LogIn(ann);
    ASSERT_TRUE(ann.CanAdministrateEntities());
    admins.Delete();
    EXPECT_TRUE(Group("Admins").IsNull());
    EXPECT_FALSE(ann.CanAdministrateEntities());
  });
  EXPECT_EQ(Query("select count(*) from ZULEntities where Name = 'Admins'"), Rows{"0"});
}

TEST_F(Entities, AGroupLetsGoOfAllItsMembersAndAUserOfAllItsGroups) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulUser ann = Named("Ann Smith");
    const CZulUser ben = Named("Ben");
    const CZulGroup sales = Group("Sales");
    const CZulGroup staff = MakeGroup("Staff");
    // Sales then holds Ben and Ann, and Staff holds Ann and Ben. Emptying Sales removes two links
    // and taking Ben out of his groups one more, so Staff with Ann is the one row left.
    sales.AddUser(ann);
    staff.AddUser(ann);
    staff.AddUser(ben);
    sales.RemoveFromUsers();
    EXPECT_TRUE(sales.GetUsers().empty());
    ben.RemoveFromGroups();
    // Everyone remains because membership in it is not a stored link that could be removed.
    EXPECT_EQ(Names(ben.GetGroups()), std::vector<std::string>{"Everyone"});
    EXPECT_EQ(Names(ann.GetGroups()), (std::vector<std::string>{"Staff", "Everyone"}));
  });
  EXPECT_EQ(Query("select g.Name, u.Name from ZULGrpXUser x, ZULEntities g, ZULEntities u "
                  "where g.OID_DID = x.Group_DID and u.OID_DID = x.User_DID"),
            Rows{"Staff|Ann Smith"});
}

TEST_F(Entities, ChangesToAnotherServersEntitiesAreRefusedWhileItIsOffLine) {
  InClient([] {
    LogInAsAdministrator();
    const CZulSystemUserScope systemUser;
    const CZulTCPIPServer annex("Annex", "annex.example", 40000);
    // The server is put off line before it gets its LID, so that commands sent to 7 find a known
    // server that is off line.
    CZulServerSetOffLineCmd(annex, true).SendLocal();
    annex.SetServerLID(7);
    const CZulUser stranger(7, 5000);
    // Send(7) directs the command at the other server, where it is refused before its entity,
    // which was never made, matters.
    EXPECT_EQ(ErrorOf([&] { CZulEntitySetNameCmd(stranger, "Zed").Send(7); }), Error::NotWhileOffLine);
    EXPECT_EQ(ErrorOf([&] { CZulUserDeleteCmd(stranger).Send(7); }), Error::NotWhileOffLine);
    // Adding to Everyone does nothing and so raises nothing, even for a foreign user. An ordinary
    // group refuses the same user.
    EXPECT_EQ(ErrorOf([&] { Group("Everyone").AddUser(stranger); }), std::nullopt) << "Everyone lists nobody";
    EXPECT_EQ(ErrorOf([&] { MakeGroup("Sales").AddUser(stranger); }), Error::ForeignSecurity);
  });
}

// The steps run in clients of their own, so a right gained or lost through Sales must be seen by a
// process that did not make the change. Setting the group's rights to 0 takes TakeOwnership from
// Ann while she stays a member.
TEST_F(Entities, AGroupsRightsReachItsMembersInEveryProcess) {
  InClient(MakeAnnBenAndSales);
  InClient([] {
    LogInAsAdministrator();
    Group("Sales").AddUser(Named("Ann Smith"));
  });
  InClient([] { EXPECT_TRUE(Named("Ann Smith").CanTakeOwnership()); });
  InClient([] {
    LogInAsAdministrator();
    Group("Sales").SetRights(0);
  });
  InClient([] { EXPECT_FALSE(Named("Ann Smith").CanTakeOwnership()); });
}

TEST_F(Entities, AReloadReadsMembershipsAndProxiesAnew) {
  InClient(MakeAnnBenAndSales);
  // The links are deleted in the database alone; the server still holds them until the load
  // commands below read the tables again.
  Query("delete from ZULGrpXUser");
  Query("delete from ZULUserXProxy");
  InClient([] {
    const CZulUser ben = Named("Ben");
    const int sid = ben.GetSID();
    CZulUserTableLoadCmd().SendLocal();
    CZulGroupTableLoadCmd().SendLocal();
    EXPECT_EQ(Names(ben.GetGroups()), std::vector<std::string>{"Everyone"});
    EXPECT_TRUE(Group("Sales").GetUsers().empty());
    EXPECT_TRUE(Named("Ann Smith").GetProxies().empty());
    // The reload has to give Ben a new SID, because answers cached under the old one were worked
    // out with his former groups.
    EXPECT_NE(ben.GetSID(), sid);
  });
}

TEST_F(Entities, ADamagedDefaultListIsLoggedAndReadAsEmptyWithTheRestOfItsRow) {
  InClient(MakeAnnBenAndSales);
  // The count promises one entry, but what follows is no hexadecimal text, so decoding the list
  // fails.
  Query("update ZULEntities set DefaultACL = '01zz' where Name = 'Ann Smith'");
  RestartServer();
  EXPECT_NE(ServerLog().find("The stored default access list of the user Ann Smith (DID "), std::string::npos);
  InClient([] {
    const CZulUser ann = Named("Ann Smith");
    // The first pass sees what the server read at its start, the second what is fetched after
    // Collapse. Either way the damage is confined to the list: rights, login flag, proxies and the
    // list's owner must be as before.
    for (const bool fetched : {false, true}) {
      if (fetched) ann.Collapse();
      EXPECT_EQ(ann.GetRights(), 0xF5F);
      EXPECT_TRUE(ann.GetRemoteLoginAllowed());
      EXPECT_EQ(Names(ann.GetProxies()), std::vector<std::string>{"Ben"});
      EXPECT_TRUE(ann.GetDefaultACL().GetACEs().empty()) << fetched;
      EXPECT_EQ(ann.GetDefaultACL().GetOwner(), ann);
    }
    EXPECT_EQ(Names(Named("Ben").GetGroups()), (std::vector<std::string>{"Sales", "Everyone"}));
  });
}

TEST_F(Entities, LoggedChangesReplayAsTheirCommands) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulUser ann = Named("Ann Smith");
    const CZulGroup sales = Group("Sales");
    // The command is not sent here: it is turned into a log entry, and replaying that entry must
    // make the change by itself.
    CZulGroupAddUserCmdRep(sales, ann).MakeLogEntry().Replay();
    EXPECT_EQ(Names(sales.GetUsers()), (std::vector<std::string>{"Ben", "Ann Smith"}));
    CZulUserRemoveProxyCmdRep(ann, Named("Ben")).MakeLogEntry().Replay();
    EXPECT_TRUE(ann.GetProxies().empty());
    // This entry is put together by hand from the recorded identifier and the new value, not taken
    // from a command.
    EntityLogEntry(RecordedOID::Of(ann), LoggedEntityChange<CZulUserSetRemoteLoginAllowedCmdRep>{false}).Replay();
    EXPECT_FALSE(ann.GetRemoteLoginAllowed());
    CZulEntitySetNameCmdRep(sales, CZulString("Sales and Marketing")).MakeLogEntry().Replay();
    EXPECT_EQ(sales.GetName(), "Sales and Marketing");
  });
  // Ben from the set-up and Ann from the replayed entry. The later renaming of Sales does not
  // touch its links.
  EXPECT_EQ(Query("select count(*) from ZULGrpXUser"), Rows{"2"});
}

TEST_F(Entities, EveryOtherKindOfLoggedChangeReplaysAsItsCommand) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulUser ann = Named("Ann Smith");
    const CZulUser ben = Named("Ben");
    const CZulGroup sales = Group("Sales");
    CZulEntitySetRightsCmdRep(ben, int32_t{CZulEntity::ReadObject}).MakeLogEntry().Replay();
    EXPECT_EQ(ben.GetRights(), CZulEntity::ReadObject);
    CZulGroupRemoveUserCmdRep(sales, ben).MakeLogEntry().Replay();
    EXPECT_TRUE(sales.GetUsers().empty());
    CZulUserAddProxyCmdRep(ben, ann).MakeLogEntry().Replay();
    EXPECT_EQ(Names(ben.GetProxies()), std::vector<std::string>{"Ann Smith"});
    CZulACL readable;
    readable.PermitRead(ben);
    EntityLogEntry(RecordedOID::Of(ann), LoggedEntityChange<CZulUserSetDefaultACLCmdRep>{readable}).Replay();
    EXPECT_EQ(ann.GetDefaultACL().GetAccess(ben, /*permit=*/true), CZulACE::Read);

    // The group is built in memory and not stored, unlike with MakeGroup; otherwise replaying the
    // insertion would meet a group that is already there.
    const CZulGroup staff(CZulOID(new CZulGroupOIDRep(local, Scope::Group, new CZulGroupRep("Staff", 0, {}))));
    CZulGroupInsertCmdRep(staff).MakeLogEntry().Replay();
    EXPECT_FALSE(Group("Staff").IsNull());
    CZulGroupDeleteCmdRep(Group("Staff")).MakeLogEntry().Replay();
    EXPECT_TRUE(Group("Staff").IsNull());

    const CZulUser carl(CZulOID(new CZulUserOIDRep(local, Scope::User, new CZulUserRep("Carl", 0, {}))));
    CZulUserInsertCmdRep(carl).MakeLogEntry().Replay();
    const CZulUser stored = Named("Carl");
    ASSERT_FALSE(stored.IsNull());
    // Deleting a user replays in two steps: the preparation already hides Carl from searches by
    // name, and the deletion then marks him as deleted. The variable stored keeps him reachable in
    // between.
    CZulUserPrepareForDeleteCmdRep(stored, kAdministratorDID).MakeLogEntry().Replay();
    EXPECT_TRUE(Named("Carl").IsNull());
    CZulUserDeleteCmdRep(stored).MakeLogEntry().Replay();
    EXPECT_TRUE(stored.IsDeleted());
  });
  // 4095 is 0xFFF and 3935 is 0xF5F. Ben has the 2 of ReadObject from the replayed entry, and
  // Staff and Carl are gone again.
  EXPECT_EQ(Query("select Name, Rights from ZULEntities order by Name"),
            (Rows{"Administrator|4095", "Ann Smith|3935", "Ben|2", "Everyone|0", "Sales|32"}));
  // Ben's membership was removed by a replayed entry, and two proxy links remain: Ben for Ann from
  // the set-up and Ann for Ben from the log.
  EXPECT_EQ(Query("select count(*) from ZULGrpXUser union all select count(*) from ZULUserXProxy"), (Rows{"0", "2"}));
}

TEST_F(Entities, ListenersHearOfEachChangeOnce) {
  InClient([] {
    using enum Notification;
    MakeAnnBenAndSales();
    const CZulUser ann = Named("Ann Smith");
    const CZulUser ben = Named("Ben");
    // The listener is made after the set-up, so the insertions there are not heard. Each Poll
    // hands over what came since the last one, which lets the steps be checked one by one.
    Listener listener(UserInserted | UserDeleted | UserChanged | GroupInserted | GroupDeleted | GroupChanged,
                      /*polled=*/true);
    const auto heard = [](const char* what, const CZulEntity& entity) {
      // The original number is used because a deleted entity's own DID reads 0.
      return std::string(what) + " " + std::to_string(entity.GetOriginalDataID());
    };

    const CZulGroup staff = MakeGroup("Staff");
    staff.AddUser(ann);
    ann.SetName("Ann Jones");
    EXPECT_EQ(listener.Poll(),
              (Heard{heard("GroupInserted", staff), heard("GroupChanged", staff), heard("UserChanged", ann)}));
    // Ben is heard twice, once as changed when his rights are taken away and once as deleted at
    // the end; Ann is changed in between. Sales lost a member but is not reported.
    ben.Delete();
    EXPECT_EQ(listener.Poll(), (Heard{heard("UserChanged", ben), heard("UserChanged", ann), heard("UserDeleted", ben)}))
        << "Ann had Ben as proxy";
    staff.Delete();
    EXPECT_EQ(listener.Poll(), Heard{heard("GroupDeleted", staff)}) << "its rights were 0 already";
  });
}

TEST_F(Entities, WhoLosesADeletedUserAsProxyOrFromTheDefaultListHearsOfIt) {
  InClient([] {
    MakeAnnBenAndSales();
    const CZulUser ann = Named("Ann Smith");
    const CZulUser ben = Named("Ben");
    CZulACL withBen;
    withBen.PermitRead(ben);
    const CZulUser carl(local, "Carl", 0, CZulContact(), CZulServer::NoServer, withBen);
    const CZulUser dora(local, "Dora", 0, CZulContact(), CZulServer::NoServer, CZulACL());
    // Eve has Ben both as proxy and in her default list, and must still be reported once and not
    // once for each loss.
    const CZulUser eve(local, "Eve", 0, CZulContact(), CZulServer::NoServer, withBen);
    eve.AddProxy(ben);
    Listener listener(Notification::UserChanged, /*polled=*/true);
    const auto changed = [](const CZulUser& user) { return "UserChanged " + std::to_string(user.GetOriginalDataID()); };

    ben.Delete();
    // Ann only lost her proxy, Carl only his entry, Eve both; Dora had neither.
    EXPECT_EQ(listener.Poll(), (Heard{changed(ben), changed(ann), changed(carl), changed(eve)}));
    EXPECT_TRUE(eve.GetProxies().empty());
    EXPECT_TRUE(eve.GetDefaultACL().GetACEs().empty());
  });
}

}  // namespace
}  // namespace zul::test
