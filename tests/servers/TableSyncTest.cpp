/*
 * Exercises how one server keeps a local copy of another's users, groups, types and objects.
 * Server B fills its own tables, A gets to know it through Introduce, and code run on either side
 * by InClient then changes or reads those tables under B's LID. The same helpers read B's own
 * tables and A's copy, because they take the LID as an argument. Later checks depend on that
 * order: B is filled before A is introduced, and B's LID must match before it serves as the key.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulType.h>
#include <zul/types/CZulValue.h>
#include <zul/types/Keywords.h>

#include "commands/server/PurgeCommands.h"
#include "commands/server/TableSyncCommands.h"
#include "directory/EntityTable.h"
#include "servers/Journal.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using TableSync = PeerServerTest;

constexpr const char* kPassword = "Nine Lighthouses";

// Wraps the text as a string keyword of the given type, so the type must exist before its list of
// choices can be built.
CZulValue Choice(const CZulType& type, const std::string& text) { return CZulValue(CZulStringKeyword(type, text)); }

/// On B: Ingrid, who may log in from elsewhere, and Olaf, both in the crew, and a shade with one choice.
void MakeBergen() {
  const AsAdministrator administrator;
  CZulServer::LocalServer.SetName("Bergen");
  // The names made here are expected literally by the tests, next to the Administrator and
  // Everyone that this function does not make.
  const CZulUser ingrid = CZulUser::MakeUser(CZulServer::LocalServer, "Ingrid", /*orExisting=*/false);
  ingrid.SetPassword(kPassword);
  ingrid.SetRemoteLoginAllowed(true);
  const CZulUser olaf = CZulUser::MakeUser(CZulServer::LocalServer, "Olaf", /*orExisting=*/false);
  const CZulGroup crew(CZulServer::LocalServer, "Crew", CZulEntity::kAllRights, CZulContact());
  crew.AddUser(ingrid);
  crew.AddUser(olaf);
  const CZulType shade = LocalType("Shade", Scope::StringType);
  shade.SetValueList({Choice(shade, "red")});
}

/// Ingrid becomes Inga, Olaf leaves, the administrator joins the deck and the shade gets a second choice.
void ChangeBergen() {
  const AsAdministrator administrator;
  const CZulUser ingrid = CZulUser::FindUser("Ingrid", CZulServer::LocalServer);
  ingrid.SetName("Inga");
  // The group handle is a temporary, but the group stays behind in the table: the test later finds
  // Deck among the administrator's groups.
  CZulGroup(CZulServer::LocalServer, "Deck", CZulEntity::kAllRights, CZulContact())
      .AddUser(CZulUser::FindUser("Administrator", CZulServer::LocalServer));
  // Deleting Olaf also takes him out of Crew, which is why the test expects that group to shrink
  // from two members to one.
  CZulUser::FindUser("Olaf", CZulServer::LocalServer).Delete();
  const CZulType shade = LocalType("Shade", Scope::StringType);
  // The list is given whole, with red repeated, and the test then counts two choices.
  shade.SetValueList({Choice(shade, "red"), Choice(shade, "blue")});
}

// Puts a space after each name, the last one included, so expected strings end in a space and an
// empty list gives an empty string. Names come in the order of the list, without sorting here.
std::string Names(const CZulOIDListT<CZulUser>& users) {
  std::string names;
  for (const CZulUser& user : users) names += user.GetName().ToUtf8() + " ";
  return names;
}

/// How many choices the server's shade has; 0 when it has no shade.
size_t ChoicesOfShade(LID lid) {
  // Stops at the first type called Shade. A shade without choices would also give 0, so the tests
  // expect exact counts above that.
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString("Shade")) return type.GetValueList().size();
  }
  return 0;
}

// Follows one copy through three stages: the first load with a login at B, a forced reload after B
// has changed, and a restart of A while B is down.
TEST_F(TableSync, AServerCopiesAnothersTablesLogsInThereAndKeepsTheCopyInStep) {
  m_B.InClient(MakeBergen);
  // Introduce runs on A and returns the LID of the server at that port. Everything below looks B
  // up by this LID, so a mismatch ends the test.
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid) {
        const CZulServer bergen = Server(lid);
        EXPECT_EQ(Names(CZulUser::GetUsers(bergen)), "Administrator Ingrid Olaf ");
        EXPECT_EQ(bergen.GetName().ToUtf8(), "Bergen");
        EXPECT_EQ(CZulGroup::FindGroup("Crew", bergen).GetUsers().size(), 2u);
        EXPECT_EQ(ChoicesOfShade(lid), 1u);
        // The login yields a user whose location is B, not A. A wrong password gives a null user,
        // as the last check of this block shows.
        const CZulUser ingrid = CZulSession::AddServer(bergen, "Ingrid", kPassword);
        ASSERT_FALSE(ingrid.IsNull());
        EXPECT_EQ(ingrid.GetLocationID(), lid);
        EXPECT_TRUE(CZulSession::AddServer(bergen, "Ingrid", "wrong").IsNull());
      },
      m_B.Lid());

  m_B.InClient(ChangeBergen);
  m_A.InClient(
      [](LID lid) {
        // B changed after A had made its copy, so the copy is loaded again before anything is
        // compared.
        Server(lid).LoadRemoteTables(/*force=*/true);
        EXPECT_EQ(Names(CZulUser::GetUsers(Server(lid))), "Administrator Inga ");
        // Inga is still a member under her new name; the one who is missing is Olaf.
        EXPECT_EQ(CZulGroup::FindGroup("Crew", Server(lid)).GetUsers().size(), 1u);
        const CZulUser administrator = CZulUser::FindUser("Administrator", Server(lid));
        EXPECT_TRUE(administrator.GetGroups().contains(CZulGroup::FindGroup("Deck", Server(lid))));
        EXPECT_EQ(ChoicesOfShade(lid), 2u);
      },
      m_B.Lid());

  // What A has now is its own copy.
  m_B.Stop();
  m_A.Stop();
  // B stays down while A starts again, so the names and choices below can come only from what A
  // itself has kept.
  m_A.Start();
  m_A.InClient(
      [](LID lid) {
        EXPECT_EQ(Names(CZulUser::GetUsers(Server(lid))), "Administrator Inga ");
        EXPECT_TRUE(Server(lid).OffLine());
        EXPECT_EQ(ChoicesOfShade(lid), 2u);
      },
      m_B.Lid());
}

/// The name of the server's first type that has one of these names; empty when it has none.
std::string TypeNamed(LID lid, std::vector<std::string> names) {
  // The server's order of types decides, not the order of the names asked for. Asking for both
  // Shade and Tint therefore tells which name the type bears now: Shade before the rename, Tint
  // after it.
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    const std::string name = type.GetName().ToUtf8();
    if (std::ranges::find(names, name) != names.end()) return name;
  }
  return "";
}

// Renames a type of B on A while B is down, then follows the change through A's log file until it
// has reached B.
TEST_F(TableSync, AChangeMadeWhileTheOtherServerIsDownArrivesOnceAfterBothRestarted) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  // The path is handed back to the test so that it can watch the size of the file from outside,
  // even while A is not running.
  const std::string log = m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        // The service then tries every second to reach B.
        Server(lid).SetSyncInterval(1);
        EXPECT_EQ(TypeNamed(lid, {"Shade"}), "Shade");
        return Journal::PathFor(JournalKind::Log, lid);
      },
      m_B.Lid());

  m_B.Stop();
  m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
          // The rename is accepted although B cannot be reached, and A's copy shows it at once.
          // The renaming of a group in a later test is refused in the same situation.
          if (type.GetName() == CZulString("Shade")) type.SetName("Tint");
        }
        EXPECT_TRUE(Server(lid).OffLine());
        EXPECT_EQ(TypeNamed(lid, {"Shade", "Tint"}), "Tint");
      },
      m_B.Lid());
  // A size above that of an empty log shows that the change is waiting there before A is killed.
  EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
  m_A.Kill();
  m_A.Start();
  m_B.Start();

  // B gets the change some time after both are up, so the test polls. Asking for either name gives
  // Shade until the rename arrives and Tint from then on.
  WaitUntil([&] { return m_B.InClient(TypeNamed, m_B.Lid(), std::vector<std::string>{"Shade", "Tint"}) == "Tint"; });
  // The log is waited for separately, since B having the change does not yet mean that A has
  // cleared its entry.
  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  // The next query reads B's stored table rather than asking the server, so pending writes have to
  // be finished first.
  m_B.AwaitWritten();
  EXPECT_EQ(m_B.Query("select count(*) from ZULTypes where Name = 'Tint'"), Rows{"1"});
  EXPECT_EQ(m_A.InClient(TypeNamed, m_B.Lid(), std::vector<std::string>{"Shade", "Tint"}), "Tint");
}

// Walks both users and groups whatever the kind, and adds names of the kind asked for; another
// word gives an empty string. The kind is a plain string so that the function can be passed to
// InClient with its arguments.
std::string EntityNames(LID lid, const std::string& kind) {
  std::string names;
  for (const CZulUser& user : CZulUser::GetUsers(Server(lid)))
    names += kind == "users" ? user.GetName().ToUtf8() + " " : "";
  for (const CZulGroup& group : CZulGroup::GetGroups(Server(lid))) {
    names += kind == "groups" ? group.GetName().ToUtf8() + " " : "";
  }
  return names;
}

// Renames a user while B is up, then tries to rename a group with B down and again once A is back
// online.
TEST_F(TableSync, ChangesToAnotherServersUsersAndGroupsReachItAndOurCopyButAreRefusedWhileItIsDown) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  // Kept as one function because it runs twice, first to be refused and then to succeed. It
  // returns the error, or nothing when the rename went through.
  const auto renameCrew = [](LID lid) {
    const CZulSystemUserScope systemUser;
    return ErrorOf([&] { CZulGroup::FindGroup("Crew", Server(lid)).SetName("Team"); });
  };
  m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        CZulUser::FindUser("Ingrid", Server(lid)).SetName("Inga");
        EXPECT_EQ(EntityNames(lid, "users"), "Administrator Inga Olaf ");
      },
      m_B.Lid());
  // Asks B itself, to show that the change was made there and not just in A's copy.
  EXPECT_EQ(m_B.InClient(EntityNames, m_B.Lid(), std::string("users")), "Administrator Inga Olaf ");

  m_B.Stop();
  EXPECT_EQ(m_A.InClient(renameCrew, m_B.Lid()), Error::NotWhileOffLine);
  // The refused rename must leave no trace in the copy, so Crew still has its old name.
  EXPECT_EQ(m_A.InClient(EntityNames, m_B.Lid(), std::string("groups")), "Crew Everyone ");
  m_B.Start();
  // Starting B is followed by an explicit attempt to connect, so that the repeated rename does not
  // depend on when A would notice B by itself.
  m_A.InClient([](LID lid) { EXPECT_TRUE(Server(lid).AttemptToGoOnline()); }, m_B.Lid());
  EXPECT_EQ(m_A.InClient(renameCrew, m_B.Lid()), std::nullopt);
  // The new name moves the group behind Everyone, where Crew stood in front of it.
  EXPECT_EQ(m_B.InClient(EntityNames, m_B.Lid(), std::string("groups")), "Everyone Team ");
  EXPECT_EQ(m_A.InClient(EntityNames, m_B.Lid(), std::string("groups")), "Everyone Team ");
}

TEST_F(TableSync, ChangesToAnotherServersTypesReachItAndOurCopy) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
          if (type.GetName() != CZulString("Shade")) continue;
          type.SetName("Tint");
          // The same handle goes on working after the rename, and the choices are built from it.
          // The list grows from one choice to three.
          type.SetValueList({Choice(type, "red"), Choice(type, "green"), Choice(type, "blue")});
        }
      },
      m_B.Lid());
  // The casts give both pointers one type, which the braced list needs. The same check then runs
  // on A against the copy and on B against its own table, both under B's LID.
  for (TestServer* server : {static_cast<TestServer*>(&m_A), static_cast<TestServer*>(&m_B)}) {
    server->InClient(
        [](LID lid) {
          EXPECT_EQ(TypeNamed(lid, {"Shade", "Tint"}), "Tint");
          for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
            if (type.GetName() == CZulString("Tint")) {
              EXPECT_EQ(type.GetValueList().size(), 3u);
            }
          }
        },
        m_B.Lid());
  }
}

// Makes A's copy out of date on purpose: B deletes Olaf and A is not told to reload.
TEST_F(TableSync, AUserThatTheOtherServerNoLongerHasIsDroppedFromOurCopyAtTheFirstRefusal) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  EXPECT_EQ(m_A.InClient(EntityNames, m_B.Lid(), std::string("users")), "Administrator Ingrid Olaf ");
  m_B.InClient([] {
    const AsAdministrator administrator;
    CZulUser::FindUser("Olaf", CZulServer::LocalServer).Delete();
  });
  m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        // A still finds Olaf in its copy, so the rename gets as far as being refused with
        // InvalidUser. That refusal alone must remove him, as no reload comes before the next
        // check.
        EXPECT_EQ(ErrorOf([&] { CZulUser::FindUser("Olaf", Server(lid)).SetName("Ole"); }), Error::InvalidUser);
        EXPECT_EQ(EntityNames(lid, "users"), "Administrator Ingrid ");
      },
      m_B.Lid());
}

TEST_F(TableSync, AServerAnswersOnlyForItsOwnTables) {
  m_B.InClient(MakeBergen);
  // C is a third server, which has no part in B's tables.
  m_C.Start();
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid, uint16_t port) {
        const CZulSystemUserScope systemUser;
        const LID chur = CZulTCPIPServer("C", kLoopback, port).GetServerLID();
        // The command names B's tables but goes to C, which must refuse it.
        EXPECT_EQ(ErrorOf([&] { CZulServerLoadTablesCmd(Server(lid)).Send(chur); }), Error::InvalidServer);
        // The refusal must not cost A the copy it already had from B.
        EXPECT_EQ(Names(CZulUser::GetUsers(Server(lid))), "Administrator Ingrid Olaf ");
      },
      m_B.Lid(), m_C.Port());
}

// Gathers rows of B in A's database, deletes B on A, and checks that the rows with B's LID are
// gone while A's own are as many as before.
TEST_F(TableSync, ForgettingAServerRemovesTheCopyOfItsTablesAndObjectsButNothingOfOurOwn) {
  m_B.InClient(MakeBergen);
  // The object's DID is returned because A needs it, together with B's LID, to find the object.
  const DID harbour = m_B.InClient([] {
    const AsAdministrator administrator;
    const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
    object.AddKeyword(CZulStringKeyword(Predefined::Company, CZulString("Harbour"), CZulServer::LocalServer));
    return object.GetDataID();
  });
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  // These endings select rows by the server they belong to, and serve the tables that have an
  // OID_LID column.
  const std::string ofB = " where OID_LID = " + std::to_string(m_B.Lid());
  const std::string ofA = " where OID_LID = " + std::to_string(m_A.Lid());
  m_A.InClient(
      [](LID lid, DID did) {
        const CZulSystemUserScope systemUser;
        // Looking the object up on A and reading its keyword is what leaves a copy in A's
        // database, counted below after a restart.
        const CZulObject copy(CZulOID::FindOID(lid, did, Scope::Object, /*mustExist=*/true));
        EXPECT_EQ(copy.GetStringKeywordValue(Predefined::Company), CZulString("Harbour"));
      },
      m_B.Lid(), harbour);
  m_A.Stop();
  m_A.Start();
  ASSERT_EQ(m_A.Query("select count(*) from ZULObjects" + ofB), Rows{"1"}) << "our copy of B's object";
  // A's own rows are counted before the deletion, so the later comparison needs no fixed number.
  const Rows ownEntities = m_A.Query("select count(*) from ZULEntities" + ofA);
  const Rows ownTypes = m_A.Query("select count(*) from ZULTypes" + ofA);
  m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        ASSERT_EQ(Names(CZulUser::GetUsers(Server(lid))), "Administrator Ingrid Olaf ");
        // Deleting all users must be refused for A's own LID, so that clearing away a server
        // cannot be turned on the local one.
        EXPECT_EQ(ErrorOf([] { CZulServerDeleteAllUsersCmd(CZulServer::GetLocalLID()).SendLocal(); }),
                  Error::InvalidLocalServerUse);
        Server(lid).Delete();
        EXPECT_TRUE(CZulUserTable::FindByName("Ingrid", lid).IsNull());
        EXPECT_TRUE(CZulGroupTable::FindByName("Crew", lid).IsNull());
      },
      m_B.Lid());
  EXPECT_EQ(m_A.Query("select count(*) from ZULEntities" + ofB), Rows{"0"});
  EXPECT_EQ(m_A.Query("select count(*) from ZULTypes" + ofB), Rows{"0"});
  EXPECT_EQ(m_A.Query("select count(*) from ZULObjects" + ofB), Rows{"0"});
  // Keyword values and group memberships name their server in other columns, so they need
  // conditions of their own.
  EXPECT_EQ(m_A.Query("select count(*) from ZULValues where Record_LID = " + std::to_string(m_B.Lid())), Rows{"0"});
  EXPECT_EQ(m_A.Query("select count(*) from ZULGrpXUser where User_LID = " + std::to_string(m_B.Lid())), Rows{"0"});
  EXPECT_EQ(m_A.Query("select count(*) from ZULEntities" + ofA), ownEntities);
  EXPECT_EQ(m_A.Query("select count(*) from ZULTypes" + ofA), ownTypes);
}

/// On B: Ann, who may act as Ben and as Cleo.
void AnnMayActAsBenAndCleo() {
  const AsAdministrator administrator;
  // Ann is made first, since she is then added as a proxy to both others. The direction matters:
  // Ben and Cleo each list Ann, and Ann lists nobody.
  const CZulUser ann = CZulUser::MakeUser(CZulServer::LocalServer, "Ann Lee", /*orExisting=*/false);
  for (const char* name : {"Ben Gray", "Cleo Park"}) {
    CZulUser::MakeUser(CZulServer::LocalServer, name, /*orExisting=*/false).AddProxy(ann);
  }
}

/// How Ben, if he is a user here, is made: who may act as him, his default server, and his home.
std::string BenHere(LID b) {
  const AsAdministrator administrator;
  const CZulUser ben = CZulUser::FindUser("Ben Gray", CZulServer::LocalServer);
  if (ben == CZulUser::Nobody) return "none";
  const CZulContact home = ben.GetHomeContact();
  // For a Ben made from B the text is "Ann Lee | 1 1 Ben Gray": his proxies, then 1 if his default
  // server is B, 1 if his home contact lies on B, and that contact's first and last name.
  return Names(ben.GetProxies()) + "| " + std::to_string(ben.GetDefaultRemoteServer().GetServerLID() == b) + " " +
         std::to_string(home.GetLocationID() == b) + " " + home.GetFirstName().ToUtf8() + " " +
         home.GetLastName().ToUtf8();
}

TEST_F(TableSync, TheUsersAsWhomOurLastUserMayActThereGetUsersHereAsWhomHeMayActHere) {
  m_B.InClient(AnnMayActAsBenAndCleo);
  m_A.InClient([] {
    const AsAdministrator administrator;
    CZulUser::MakeUser(CZulServer::LocalServer, "Ann Lee", /*orExisting=*/false);
    // A Cleo already exists on A, while Ben does not, so the test covers both a new user and a
    // name that is taken.
    CZulUser::MakeUser(CZulServer::LocalServer, "Cleo Park", /*orExisting=*/false);
    // The name of the last user is set before A meets B, so it is in place when B's tables are
    // loaded.
    CZulRegistry::Set(CZulRegistry::LastRealUserName, "Ann Lee");
  });
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_A.InClient(
      [](LID server) {
        const CZulSystemUserScope systemUser;
        Server(server).LoadRemoteTables(/*force=*/true);
      },
      b);
  EXPECT_EQ(m_A.InClient(BenHere, b), "Ann Lee | 1 1 Ben Gray");
  EXPECT_EQ(m_A.InClient([] {
    const AsAdministrator administrator;
    int cleos = 0;
    // Each comparison adds 0 or 1. A total of 1 means that no second Cleo was made beside the
    // existing one.
    for (const CZulUser& user : CZulUser::GetUsers(CZulServer::LocalServer)) cleos += user.GetName() == "Cleo Park";
    return cleos;
  }),
            1)
      << "a namesake here keeps the name";
}

}  // namespace
}  // namespace zul::test
