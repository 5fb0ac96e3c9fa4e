/*
 * Drives a running server from client processes to check how types are created, renamed,
 * reparented, deleted, indexed and mapped to another server. Many tests make a change in one
 * InClient body and look at it in a later one, often with KillServer or RestartServer between
 * them, so the answer cannot come from the memory of the process that made the change. Local
 * variables do not cross between bodies, so types are found again by name. Query compares the
 * database rows from outside the clients. Bodies that change types mostly log a user in first
 * through LoggedIn, which also supplies the rights.
 */
#include <string>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulType.h>
#include <zul/types/CZulValue.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDIDMap.h>
#include <zul/values/CZulDateTimeRange.h>

#include "commands/server/DIDCommands.h"
#include "commands/server/SettingCommands.h"
#include "commands/type/TypeCommands.h"
#include "database/FirstRows.h"
#include "foundation/Wire.h"
#include "platform/File.h"
#include "servers/CZulGlobalData.h"
#include "servers/Journal.h"
#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
#include "support/Sessions.h"
#include "support/Streams.h"
#include "support/StringDump.h"
#include "types/CZulTypeRep.h"
#include "types/CZulTypeTable.h"

namespace zul::test {
namespace {

using Types = ServerTest;
using enum Scope;

const CZulServer& local = CZulServer::LocalServer;
constexpr LID kLocal = 1;
// The SQL of the annex tests spells this number out as 7, and kLocal as 1, so a change here has to
// be made there too.
constexpr LID kAnnexLID = 7;

// CreateAndChangeOneOfEachKind makes one type for each entry, so a new kind here also raises the
// row count of 17 that the first test expects from the database.
constexpr Scope kKinds[] = {AttributeType,     StringType,   OIDType,       DateTimeType, IntegerType, MemoryBlobType,
                            DateTimeRangeType, FileBlobType, URLType,       PhoneType,    EMailType,   BooleanType,
                            DateType,          TimeType,     TimeBlockType, FloatType,    CurrencyType};

/// A user without rights of his own, made or found.
CZulUser Ben() {
  // The user is looked up or stored under the system user, so this also works where nobody has
  // logged in, as in ExpectOneOfEachKindChanged.
  const CZulSystemUserScope systemUser;
  return CZulUser(local, "Ben", 0, CZulContact(), CZulServer::NoServer, CZulACL::NoACL);
}

/// A session of one user, with every right.
class LoggedIn {
 public:
  // Members are constructed before the constructor's body runs, so the login itself already
  // happens inside the system user scope.
  explicit LoggedIn(const CZulUser& user = CZulUser(kLocal, kAdministratorDID)) { LogIn(user); }

 private:
  // The rights last as long as this member, that is until the block holding the LoggedIn object
  // ends. A test of refused changes must therefore call LogIn directly, after such a block has
  // closed.
  CZulSystemUserScope m_SystemUser;
};

// The numeric value of the kind keeps the names apart: a kind with the value 3 gives "Kind 3",
// whose internal name is "_Kind_3".
std::string NameOf(Scope kind, const char* what) {
  return std::string(what) + " " + std::to_string(static_cast<int>(kind));
}

// A name that is already taken is an error here and not a look-up. Tests that accept an existing
// type use the CZulType constructor or MakeMatchingType instead.
CZulType Make(const std::string& name, Scope kind, const CZulType& parent = CZulType::NoType) {
  return CZulType::MakeNewType(name, kind, local, parent, CZulACL::NoACL);
}

/// An empty list of that owner.
CZulACL OwnedBy(const CZulUser& owner) { return CZulACL(owner, nullptr, /*intern=*/false); }

// The search goes by internal name, so neither case nor the choice of space or underscore matters:
// "Renamed 3", "renamed 3" and "_Renamed_3" lead to the same type. A null type means that there is
// none.
CZulType Find(const std::string& name) { return CZulType::FindType(CZulType::MakeInternalName(name), local); }

void CreateAndChangeOneOfEachKind() {
  const LoggedIn administrator;
  const CZulType parent = Make("Parent", AttributeType);
  for (const Scope kind : kKinds) {
    const CZulType type = Make(NameOf(kind, "Kind"), kind);
    type.SetName(NameOf(kind, "Renamed"));
    type.SetParent(parent);
    type.SetLocal(true);
    CZulACL acl = type.GetACL();
    acl.PermitModify(Ben());
    type.SetACL(acl);
  }
  // This second login makes Ben the session's user, so TakeOwnership hands the types to him and
  // not to the administrator who created them. Finding them by their new names also shows that the
  // renames reached this process's own table.
  const LoggedIn ben(Ben());
  for (const Scope kind : kKinds) Find(NameOf(kind, "Renamed")).TakeOwnership();
}

void ExpectOneOfEachKindChanged() {
  const CZulType parent = Find("Parent");
  ASSERT_FALSE(parent.IsNull());
  for (const Scope kind : kKinds) {
    EXPECT_TRUE(Find(NameOf(kind, "Kind")).IsNull());
    const CZulType type = Find(NameOf(kind, "Renamed"));
    // A failed ASSERT leaves the function, so the checks below do not run on a null type.
    ASSERT_FALSE(type.IsNull()) << static_cast<int>(kind);
    EXPECT_EQ(type.GetScope(), kind);
    EXPECT_EQ(type.GetName(), CZulString(NameOf(kind, "Renamed")));
    EXPECT_EQ(type.GetInternalName(), CZulString("_Renamed_" + std::to_string(static_cast<int>(kind))));
    EXPECT_TRUE(type.GetParent() == parent);
    EXPECT_TRUE(type.IsLocal() && !type.IsPredefined() && !type.IsNative());
    EXPECT_TRUE(type.GetOwner() == Ben());
    EXPECT_EQ(type.GetACL().CheckEntityIterator(Ben(), CZulACE::Modify), CZulACE::Permitted);
    // The look-ups by name, by OID and by index have to agree. A rename or a reload that kept one
    // of them up to date and not the others would show here.
    EXPECT_TRUE(CZulTypeTable::FindByOID(kLocal, type.GetDataID()) == type);
    EXPECT_TRUE(CZulTypeTable::FindByIndex(type.GetIndex()) == type);
  }
}

void DeleteOneOfEachKind() {
  const LoggedIn administrator;
  for (const Scope kind : kKinds) Find(NameOf(kind, "Renamed")).Delete();
}

void ExpectNoneOfEachKind() {
  for (const Scope kind : kKinds) EXPECT_TRUE(Find(NameOf(kind, "Renamed")).IsNull());
  // The parent was not among the deleted types, and losing its children must not take it along.
  EXPECT_FALSE(Find("Parent").IsNull());
}

// The same check runs against the running server, after a kill, which leaves no orderly shutdown
// in which to save the changes, and after a restart. The deletions get the same treatment, since a
// deleted type could otherwise come back when the server recovers.
TEST_F(Types, OfEveryKindAreChangedAndDeletedForAllProcessesAndSurviveRestartsAndKills) {
  InClient(CreateAndChangeOneOfEachKind);
  InClient(ExpectOneOfEachKindChanged);
  KillServer();
  InClient(ExpectOneOfEachKindChanged);
  RestartServer();
  InClient(ExpectOneOfEachKindChanged);
  // One row for each entry of kKinds. The type "Parent" is not counted, because it has no parent
  // of its own and Ben does not take it over.
  EXPECT_EQ(Query("select count(*) from ZULTypes t, ZULEntities e where t.Local = 1 and t.Parent_DID <> 0 and "
                  "t.Owner_DID = e.OID_DID and e.Name = 'Ben'"),
            Rows{"17"});

  InClient(DeleteOneOfEachKind);
  InClient(ExpectNoneOfEachKind);
  KillServer();
  InClient(ExpectNoneOfEachKind);
  EXPECT_EQ(Query("select count(*) from ZULTypes where Name like 'Renamed%'"), Rows{"0"});
}

TEST_F(Types, AUsedTypeRefusesDeletionAndStaysUsable) {
  InClient([] {
    const LoggedIn administrator;
    const CZulType type = Make("Mood", StringType);
    // An object in the type's index is enough to make the type count as used; the key stands alone
    // here, and no object with this DID is created.
    type.AddObject({kLocal, 9001});
    EXPECT_EQ(ErrorOf([&] { type.Delete(); }), Error::TypeInUse);
    // The refused deletion must leave nothing half done: the type can still be renamed and found,
    // and its index still holds the object.
    type.SetName("Temper");
    EXPECT_TRUE(Find("Temper") == type && type.IsValid());
    EXPECT_EQ(type.GetDIDs(local).GetDIDs(), CZulList<DID>{9001});

    type.RemoveObject({kLocal, 9001});
    EXPECT_TRUE(type.GetDIDs(local).GetDIDs().empty());
    type.Delete();
    EXPECT_TRUE(Find("Temper").IsNull() && type.IsDeleted());
    // The handle outlives the deletion, but a second Delete finds no valid type, which is a
    // different error from the refusal above.
    EXPECT_EQ(ErrorOf([&] { type.Delete(); }), Error::InvalidType);
  });
}

TEST_F(Types, SetQueriesCombineTheServersObjectsWithTheTypesIndexes) {
  InClient([] {
    const LoggedIn administrator;
    const CZulType wet = Make("Wet", StringType), cold = Make("Cold", StringType);
    // Taken after both types exist and before the three objects do, so it holds the server's
    // objects that carry neither keyword. The expected sets below are built on it, because the
    // negated queries also return such objects.
    const CZulDIDMap before = local.GetDIDMap(Scope::NoScope);
    const CZulObject rain(local, CZulACL::NoACL), sleet(local, CZulACL::NoACL), frost(local, CZulACL::NoACL);
    for (const CZulObject& object : {rain, sleet}) object.AddKeyword(CZulStringKeyword(wet, "yes"));
    for (const CZulObject& object : {sleet, frost}) object.AddKeyword(CZulStringKeyword(cold, "yes"));
    const auto only = [](std::initializer_list<CZulObject> objects) {
      CZulDIDMap map;
      for (const CZulObject& object : objects) map.AddDID(object.GetDataID());
      return map;
    };
    const CZulDIDMap all = CZulDIDMap(before) |= only({rain, sleet, frost});
    const CZulOIDListT<CZulType> both{wet, cold}, none;

    // Wet marks rain and sleet, cold marks sleet and frost. Only sleet has both, so "all" gives
    // sleet and "any" gives the three. The negated queries take these from the server's objects:
    // "not all" leaves the earlier ones with rain and frost, "not any" leaves just the earlier
    // ones.
    EXPECT_TRUE(CZulType::FindObjectsWithAll(local, both) == only({sleet}));
    EXPECT_TRUE(CZulType::FindObjectsWithAny(local, both) == only({rain, sleet, frost}));
    EXPECT_TRUE(CZulType::FindObjectsWithNotAll(local, both) == (CZulDIDMap(before) |= only({rain, frost})));
    EXPECT_TRUE(CZulType::FindObjectsWithNotAny(local, both) == before);

    // With no types to test, "all" holds for every object and "any" for none, and the negated
    // queries are the reverse. An empty list must therefore not be treated as an error or as an
    // empty result throughout.
    EXPECT_TRUE(CZulType::FindObjectsWithAll(local, none) == all);
    EXPECT_TRUE(CZulType::FindObjectsWithAny(local, none) == CZulDIDMap());
    EXPECT_TRUE(CZulType::FindObjectsWithNotAll(local, none) == CZulDIDMap());
    EXPECT_TRUE(CZulType::FindObjectsWithNotAny(local, none) == all);
  });
}

TEST_F(Types, TellTheListenersOfEachChange) {
  InClient([] {
    const LoggedIn administrator;
    constexpr auto kTypes = Notification::TypeInserted | Notification::TypeDeleted | Notification::TypeChanged |
                            Notification::TypeAclChanged;
    Listener listener(kTypes, /*polled=*/true);
    // Ben is the owner from the start, so that the administrator's first TakeOwnership below is a
    // real change and is reported.
    const CZulType type = CZulType::MakeNewType("Mood", StringType, local, {}, OwnedBy(Ben()));
    // A change to the value already there tells the listeners nothing. Of the two SetName and two
    // SetACL calls only the ones that alter something appear in the poll, and likewise only the
    // first TakeOwnership.
    type.SetName("Mood");
    type.SetName("Temper");
    CZulACL acl = type.GetACL();
    acl.PermitRead(Ben());
    type.SetACL(acl);
    type.SetACL(acl);
    const std::string did = " " + std::to_string(type.GetDataID());
    EXPECT_THAT(listener.Poll(),
                testing::ElementsAre("TypeInserted" + did, "TypeChanged" + did, "TypeAclChanged" + did));
    type.TakeOwnership();
    type.TakeOwnership();
    type.Delete();
    EXPECT_THAT(listener.Poll(), testing::ElementsAre("TypeChanged" + did, "TypeDeleted" + did));
    EXPECT_EQ(ErrorOf([&] { type.Delete(); }), Error::InvalidType);
    EXPECT_EQ(ErrorOf([&] { type.SetName("Humour"); }), Error::InvalidType);
    // Undelete is valid only for a deleted type, so the second call fails in the same way as a
    // change to a deleted one.
    type.Undelete();
    EXPECT_EQ(ErrorOf([&] { type.Undelete(); }), Error::InvalidType);
  });
}

TEST_F(Types, PredefinedOnesCannotBeRenamedMovedOrDeleted) {
  InClient([] {
    const LoggedIn administrator;
    const CZulType company = Find("_Company");
    ASSERT_FALSE(company.IsNull());
    EXPECT_TRUE(company.IsPredefined() && company.IsNative());
    // Predefined types refuse with the same error as types in use, although no object was added
    // here. The row is read afterwards to show that the refused rename did not reach the database
    // either.
    EXPECT_EQ(ErrorOf([&] { company.SetName("Firm"); }), Error::TypeInUse);
    EXPECT_EQ(ErrorOf([&] { company.SetParent(Find("_Quick_Contact")); }), Error::TypeInUse);
    EXPECT_EQ(ErrorOf([&] { company.Delete(); }), Error::TypeInUse);
    EXPECT_EQ(company.GetName(), CZulString("_Company"));
  });
  EXPECT_EQ(Query("select Name from ZULTypes where OID_DID = 6"), Rows{"_Company"});
}

TEST_F(Types, ANameIsTakenOnceOnAServerWhateverItsCase) {
  InClient([] {
    const LoggedIn administrator;
    const CZulType category = Make("Project", AttributeType);
    const CZulType field = Make("Budget", CurrencyType);
    // The error tells what kind of type holds the name, not what was asked for: "Project" is an
    // AttributeType, so a StringType of that name fails with DuplicateCategory, while any clash
    // with the currency type "Budget" gives DuplicateField.
    EXPECT_EQ(ErrorOf([] { Make("PROJECT", StringType); }), Error::DuplicateCategory);
    EXPECT_EQ(ErrorOf([] { Make("budget", CurrencyType); }), Error::DuplicateField);
    EXPECT_EQ(ErrorOf([&] { field.SetName("project"); }), Error::DuplicateCategory);
    EXPECT_EQ(ErrorOf([] { CZulType::MakeMatchingType("Budget", IntegerType, local, {}, CZulACL::NoACL); }),
              Error::DuplicateField);
    EXPECT_TRUE(CZulType::MakeMatchingType("Budget", CurrencyType, local, {}, CZulACL::NoACL) == field);
    // The constructor returns the type that has the name even when its kind differs, so StringType
    // is ignored here and the scope stays CurrencyType. MakeMatchingType above returns it only if
    // the kind is the same.
    const CZulType existing("budget", StringType, local, CZulType::NoType, CZulACL::NoACL);
    EXPECT_TRUE(existing == field && existing.GetScope() == CurrencyType);
    EXPECT_EQ(CZulType::FindType("_PROJECT"), CZulOIDListT<CZulType>{category});
    const CZulOIDListT<CZulType> all = CZulType::GetTypes(local);
    EXPECT_TRUE(all.contains(field) && all.contains(Find("_Company")));
    EXPECT_EQ(CZulType::GetTypes().size(), all.size());
  });
}

TEST_F(Types, TwoProcessesThatCreateOneNameGetOneType) {
  const auto createAll = [] {
    const LoggedIn administrator;
    std::vector<DID> dids;
    for (int n = 0; n < 30; ++n) {
      dids.push_back(CZulType("Race " + std::to_string(n), StringType, local, {}, CZulACL::NoACL).GetDataID());
    }
    return dids;
  };
  // Both clients are started before either is waited for, so that they compete for the same names.
  // Whichever comes second must get the DID of the type the first one stored, so the two lists are
  // equal and 30 rows remain, not 60.
  auto first = SpawnClient(createAll);
  auto second = SpawnClient(createAll);
  EXPECT_EQ(first.Wait(), second.Wait());
  EXPECT_EQ(Query("select count(*) from ZULTypes where Name like 'Race %'"), Rows{"30"});
}

TEST_F(Types, TwoProcessesThatRenameTwoTypesToOneNameLeaveBothFound) {
  static constexpr int kCount = 30;
  InClient([] {
    const LoggedIn administrator;
    for (int n = 0; n < kCount; ++n) {
      Make(std::string("First ") + std::to_string(n), StringType);
      Make(std::string("Second ") + std::to_string(n), StringType);
    }
  });
  const auto renameAll = [](std::string from) {
    const LoggedIn administrator;
    int renamed = 0;
    for (int n = 0; n < kCount; ++n) {
      // For each number both processes want the same new name, and either may win. The loser has
      // to get DuplicateField and keep its old name.
      const auto failure = ErrorOf([&] { Find(from + " " + std::to_string(n)).SetName("Both " + std::to_string(n)); });
      if (!failure) ++renamed;
      EXPECT_TRUE(!failure || failure == Error::DuplicateField);
    }
    return renamed;
  };
  auto first = SpawnClient(renameAll, std::string("First"));
  auto second = SpawnClient(renameAll, std::string("Second"));
  // Who wins which number varies from run to run, but each number has exactly one winner. If the
  // first process renames 18, the second has to rename 12.
  EXPECT_EQ(first.Wait() + second.Wait(), kCount);
  EXPECT_EQ(Query("select count(*) from ZULTypes where Name like 'Both %'"), Rows{std::to_string(kCount)});
  InClient([] {
    const auto named = [](const char* what, int n) { return std::string(what) + " " + std::to_string(n); };
    for (int n = 0; n < kCount; ++n) {
      const CZulType both = Find(named("Both", n));
      ASSERT_FALSE(both.IsNull()) << n;
      // The loser is whichever of the two old names can still be found. It must be a type of its
      // own, not a second way to the renamed one.
      const CZulType stayed = Find(named("First", n)).IsNull() ? Find(named("Second", n)) : Find(named("First", n));
      EXPECT_FALSE(stayed.IsNull()) << n;
      EXPECT_TRUE(both.GetName() == CZulString(named("Both", n)) && both != stayed);
    }
  });
}

// As replays and other servers send them, without the table's lock that creation holds.
TEST_F(Types, TwoProcessesThatInsertOneNameStoreOneType) {
  static constexpr int kCount = 30;
  const auto insertAll = [] {
    const LoggedIn administrator;
    int inserted = 0;
    for (int n = 0; n < kCount; ++n) {
      const CZulString name("Insert " + std::to_string(n));
      // MakeType stands outside ErrorOf, so the duplicate has to be refused by the insert command
      // and not while the type is being built.
      const CZulType type = CZulTypeTable::MakeType(name, CZulType::MakeInternalName(name), StringType, local, {},
                                                    CZulACL::NoACL, false, false, false, false);
      const auto failure = ErrorOf([&] { CZulTypeInsertCmd(type).Send(kLocal); });
      if (!failure) ++inserted;
      EXPECT_TRUE(!failure || failure == Error::DuplicateField);
    }
    return inserted;
  };
  auto first = SpawnClient(insertAll);
  auto second = SpawnClient(insertAll);
  EXPECT_EQ(first.Wait() + second.Wait(), kCount);
  EXPECT_EQ(Query("select count(*) from ZULTypes where Name like 'Insert %'"), Rows{std::to_string(kCount)});
  InClient([] {
    for (int n = 0; n < kCount; ++n) {
      const CZulType type = Find("Insert " + std::to_string(n));
      ASSERT_FALSE(type.IsNull()) << n;
      // The stored type must also be reachable by OID and have an index of its own; index 0
      // belongs to no type, so a zero would mean that it was not fully entered in the table.
      EXPECT_TRUE(CZulTypeTable::FindByOID(kLocal, type.GetDataID()) == type && type.GetIndex() != 0);
    }
  });
}

TEST_F(Types, AParentCannotStandBelowItsChild) {
  InClient([] {
    const LoggedIn administrator;
    const CZulType top = Make("Top", AttributeType);
    const CZulType middle = Make("Middle", AttributeType, top);
    const CZulType bottom = Make("Bottom", AttributeType, middle);
    // The way up from bottom leads through middle to top, so this would close a ring. Once bottom
    // has lost its parent the same call is allowed, and the chain runs from middle through top to
    // bottom.
    EXPECT_EQ(ErrorOf([&] { top.SetParent(bottom); }), Error::InvalidType);
    EXPECT_EQ(ErrorOf([&] { top.SetParent(top); }), Error::InvalidType);
    bottom.SetParent(CZulType::NoType);
    top.SetParent(bottom);
    EXPECT_TRUE(top.GetParent() == bottom && bottom.GetParent().IsNull());
  });
}

TEST_F(Types, ChangesTakeTheRightToModifyTypesOrOwnership) {
  InClient([] {
    CZulType type;
    {
      const LoggedIn administrator;
      type.Rebind(Make("Shade", StringType));
    }
    // The block above has ended the administrator's system user scope, so Ben now acts with his
    // own rights, which are none. Changes to name and locality, changes to owner and access list,
    // and deletion are each refused with an error of their own.
    LogIn(Ben());
    EXPECT_EQ(ErrorOf([&] { type.SetName("Hue"); }), Error::CannotModifyTypes);
    EXPECT_EQ(ErrorOf([&] { type.SetLocal(true); }), Error::CannotModifyTypes);
    EXPECT_EQ(ErrorOf([&] { type.TakeOwnership(); }), Error::CannotChangeTypeSecurity);
    EXPECT_EQ(ErrorOf([&] { type.SetACL(CZulACL()); }), Error::CannotChangeTypeSecurity);
    EXPECT_EQ(ErrorOf([&] { type.Delete(); }), Error::CannotRemoveTypes);
    EXPECT_EQ(ErrorOf([] { Make("Tint", StringType); }), Error::CannotModifyTypes);
    EXPECT_EQ(type.GetName(), CZulString("Shade"));
    EXPECT_FALSE(type.IsLocal());
  });
}

TEST_F(Types, OnTheirOwnServerOrPrivateOnesMapToThemselves) {
  InClient([] {
    const LoggedIn administrator;
    const CZulType type = Make("Region", StringType);
    EXPECT_TRUE(type.MapTypeToServer(local) == type);
    // A private type stays where it is whatever the target, so even NoServer is accepted and gives
    // the type back.
    const CZulType secret = CZulType::MakeNewType("Secret", StringType, local, {}, CZulACL::NoACL, /*isInternal=*/false,
                                                  /*isLocal=*/false, /*isPrivate=*/true);
    EXPECT_TRUE(secret.IsPrivate() && secret.MapTypeToServer(CZulServer::NoServer) == secret);
  });
}

TEST_F(Types, ADeletedOwnersTypesPassToTheSuccessor) {
  InClient([] {
    CZulType type;
    {
      const LoggedIn ben(Ben());
      type.Rebind(Make("Errand", StringType));
    }
    const LoggedIn administrator;
    const CZulType other = Make("Chore", StringType);
    CZulACL acl = other.GetACL();
    acl.PermitRead(Ben());
    other.SetACL(acl);
    // The two types cover both places where a user can stand: Ben owns "Errand", which passes to
    // the successor, and is only named in the list of "Chore", from which his entry disappears.
    CZulTypeTable::RemoveFromACLs(Ben(), CZulUser(kLocal, kAdministratorDID));
    EXPECT_EQ(type.GetOwner().GetDataID(), kAdministratorDID);
    EXPECT_EQ(other.GetACL().GetAccess(Ben(), /*permit=*/true), 0);
  });
  // 37 is the DID of the administrator, written out because the comparison is with text from the
  // database.
  EXPECT_EQ(Query("select Owner_DID from ZULTypes where Name in ('Errand', 'Chore')"), (Rows{"37", "37"}));
}

TEST_F(Types, ChangesThatWereLoggedAreMadeAgainWithTheRecordedUser) {
  InClient([] {
    CZulType type;
    CZulType parent;
    std::vector<CZulLogEntry> entries;
    {
      const LoggedIn ben(Ben());
      type.Rebind(Make("Draft", StringType));
      parent.Rebind(Make("Papers", AttributeType));
      entries.push_back(CZulTypeSetNameCmd(type, "Manuscript")->MakeLogEntry());
      entries.push_back(CZulTypeSetLocalCmd(type, true)->MakeLogEntry());
      entries.push_back(CZulTypeSetParentCmd(type, parent)->MakeLogEntry());
      entries.push_back(CZulTypeSetOwnerCmd(type, CZulUser(kLocal, kAdministratorDID))->MakeLogEntry());
    }
    // The entries were made as Ben within the block above. They are replayed after its system user
    // scope has ended, so the rights must come from the user recorded in each entry.
    for (const CZulLogEntry& entry : entries) entry.Replay();
    EXPECT_TRUE(Find("Manuscript") == type && type.IsLocal() && type.GetParent() == parent);
    EXPECT_EQ(type.GetOwner().GetDataID(), kAdministratorDID);

    const LoggedIn administrator;
    // Made before the deletion, so that the entry carries the type as the replays left it.
    // Replaying it brings the same type back under the name "Manuscript", and the old handle
    // becomes valid again.
    const CZulLogEntry insert = CZulTypeInsertCmd(type)->MakeLogEntry();
    CZulTypeDeleteCmd(type)->MakeLogEntry().Replay();
    EXPECT_TRUE(type.IsDeleted() && Find("Manuscript").IsNull());
    insert.Replay();
    EXPECT_TRUE(Find("Manuscript") == type && type.IsValid());
  });
}

/// With the server 7, off line, and our copies of its user Ann (DID 50) and of its Everyone.
class TypesAndAnnex : public Types {
 protected:
  void SetUp() override {
    InClient([] {
      const LoggedIn administrator;
      const CZulTCPIPServer annex("Annex", "annex.example", 40000);
      CZulServerSetOffLineCmd(annex, true).SendLocal();
      annex.SetServerLID(kAnnexLID);
      CZulServerSetReservesCmd(annex, 1, 100).SendLocal();
    });
    // These rows are written by plain SQL, not by commands. The tests refer to Ann as DID 50 on
    // server 7, so the numbers have to stay in step with them.
    Query(
        "insert into ZULEntities (OID_Type, OID_LID, OID_DID, Name, Rights, Contact_DID, RemoteLoginAllowed) values "
        "(9, 7, 50, 'Ann', 0, 0, 1), (10, 7, 173, 'Everyone', 0, 0, 0)");
    // Gives the server and the clients that follow a start from a database that already holds
    // these rows.
    RestartServer();
  }
};

TEST_F(TypesAndAnnex, OfAServerThatIsOffLineAreChangedOnOurCopyAndLoggedForIt) {
  InClient([] {
    const LoggedIn administrator;
    const CZulServer annex = CZulServer::FindServer(kAnnexLID);
    const CZulType type = CZulType::MakeNewType("Crop", StringType, annex, {}, OwnedBy(CZulUser(kAnnexLID, 50)));
    type.SetName("Harvest");
    EXPECT_EQ(type.GetLocationID(), kAnnexLID);
    EXPECT_TRUE(CZulType::FindType("_Harvest", annex) == type && Find("Harvest").IsNull());
  });
  // The kill comes before the row and the log are read, so both must have been written by the
  // changes themselves and not by an orderly shutdown.
  KillServer();
  EXPECT_EQ(Query("select Name, Owner_DID from ZULTypes where OID_LID = 7"), Rows{"Harvest|50"});
  // The path is worked out in a child process that has the server's environment. A file that
  // cannot be read gives empty text, which fails the checks below instead of ending the test
  // early.
  const std::string log = InChild(m_Server.GetEnvironment(),
                                  [] { return ReadFile(Journal::PathFor(JournalKind::Log, kAnnexLID)).value_or(""); });
  // The log holds names as two bytes per character, so "Crop" takes 8 bytes and "Harvest" 14. The
  // length must be given, or the std::string would end at the first zero byte.
  EXPECT_THAT(log, testing::HasSubstr(std::string("C\0r\0o\0p\0", 8))) << "the insert carries the whole type";
  EXPECT_THAT(log, testing::HasSubstr(std::string("H\0a\0r\0v\0e\0s\0t\0", 14)));
}

TEST_F(TypesAndAnnex, MapToAnotherServerWithTheirParentsAndAFreeName) {
  InClient([] {
    const LoggedIn administrator;
    const CZulServer annex = CZulServer::FindServer(kAnnexLID);
    const CZulUser ann(kAnnexLID, 50);
    CZulSession::SetUser(ann, ann);
    const CZulType taken = CZulType::MakeNewType("Crop", AttributeType, annex, {}, OwnedBy(ann));
    const CZulType farm = Make("Farm", AttributeType);
    const CZulType crop = Make("Crop", StringType, farm);

    // The annex already has a "Crop", but as an AttributeType, so a StringType cannot be matched
    // to it and gets the free name "Crop.copy". The parent "Farm" is mapped along, and the new
    // type belongs to the session's user on that server.
    const CZulType mapped = crop.MapTypeToServer(annex);
    EXPECT_EQ(mapped.GetLocationID(), kAnnexLID);
    EXPECT_EQ(mapped.GetName(), CZulString("Crop.copy"));
    EXPECT_TRUE(mapped.GetScope() == StringType && mapped.GetOwner() == ann);
    EXPECT_TRUE(mapped.GetParent() == CZulType::FindType("_Farm", annex));
    EXPECT_EQ(mapped.GetACL().GetAccess(CZulGroup::Everyone(annex), /*permit=*/true),
              CZulACE::Read | CZulACE::Delete | CZulACE::Create);
    EXPECT_TRUE(crop.MapTypeToServer(annex) == mapped) << "found the second time";
    EXPECT_TRUE(taken.GetName() == CZulString("Crop") && taken.GetScope() == AttributeType);

    // The annex's "Crop.copy" is by now a StringType, so an IntegerType of that name has to move
    // on once more, to "Crop.copy.copy".
    const CZulType clash = Make("Crop.copy", IntegerType);
    EXPECT_EQ(clash.MapTypeToServer(annex).GetName(), CZulString("Crop.copy.copy"));
    // A name holds 80 characters. 78 and the five of ".copy" would make 83, so the name is cut to
    // 75 before the ending is added; cutting afterwards would lose part of the ending and could
    // leave the name taken.
    const CZulType longName = Make(std::string(78, 'c'), AttributeType);
    CZulType::MakeNewType(std::string(78, 'c'), StringType, annex, {}, OwnedBy(ann));
    const CZulString mappedLong = longName.MapTypeToServer(annex).GetName();
    EXPECT_EQ(mappedLong.ToUtf8(), std::string(75, 'c') + ".copy");
  });
}

TEST_F(TypesAndAnnex, MapToAnotherServerEvenWithACycleOfParents) {
  InClient([] {
    const LoggedIn administrator;
    Make("Hen", AttributeType, Make("Egg", AttributeType));
  });
  // SetParent refuses a ring, so it is written straight into the database: Hen already stands
  // below Egg, and this puts Egg below Hen. The restart makes the server load it.
  Query(
      "update ZULTypes set Parent_Type = 2, Parent_LID = 1, Parent_DID = (select OID_DID from ZULTypes where "
      "Name = 'Hen') where Name = 'Egg'");
  RestartServer();
  InClient([] {
    const LoggedIn administrator;
    const CZulUser ann(kAnnexLID, 50);
    CZulSession::SetUser(ann, ann);
    const CZulServer annex = CZulServer::FindServer(kAnnexLID);
    ASSERT_TRUE(Find("Egg").GetParent() == Find("Hen") && Find("Hen").GetParent() == Find("Egg"));
    const CZulType hen = Find("Hen").MapTypeToServer(annex);
    // Mapping Hen maps its parent Egg, whose parent is Hen again. The ring is cut there, so the
    // copy of Egg has no parent; following the parents without such a stop would not end.
    const CZulType egg = hen.GetParent();
    EXPECT_EQ(egg.GetName(), CZulString("Egg"));
    EXPECT_EQ(egg.GetLocationID(), kAnnexLID);
    EXPECT_TRUE(egg.GetParent().IsNull());
  });
}

TEST_F(Types, NamesAreStoredWholeUpToTheirColumns) {
  InClient([] {
    const LoggedIn administrator;
    Make(std::string(150, 'x'), StringType);
    Make("Short", StringType).SetName(std::string(150, 'y'));
  });
  RestartServer();
  InClient([] {
    for (const char letter : {'x', 'y'}) {
      const CZulType type = Find(std::string(150, letter));
      ASSERT_FALSE(type.IsNull()) << letter;
      // The two names have different limits. The internal one keeps 99 characters, here the
      // underscore, one capital and 97 small letters, and the shown one 80. Find still succeeds
      // with all 150, because it shortens the search name in the same way.
      EXPECT_EQ(type.GetInternalName().ToUtf8(), "_" + std::string(1, letter - 0x20) + std::string(97, letter));
      EXPECT_EQ(type.GetName().ToUtf8(), std::string(80, letter));
    }
  });
}

TEST_F(Types, AreDumpedWithTheirKind) {
  InClient([] {
    const LoggedIn administrator;
    const CZulType type = Make("Mood", EMailType);
    const std::string numbers = "1, " + std::to_string(type.GetDataID());
    EXPECT_EQ(Dumped(type), "CZulType: EMail keyword (" + numbers + ") named Mood");
    EXPECT_EQ(Dumped(minimum, type), "CZulType:  OID: 1," + std::to_string(type.GetDataID()) + "\n");
    EXPECT_EQ(Dumped(Find("_Company")), "Native CZulType: String keyword (1, 6) named _Company");
  });
}

TEST_F(Types, HaveInternalNames) {
  InClient([] {
    // The pairs show the rule: one leading underscore, not doubled if present; a space or hyphen
    // becomes one underscore each, so two spaces give two; a letter after an underscore is capital
    // and the others small, beyond ASCII too. The accented literals are split because the
    // following c or B would be read as part of the hexadecimal escape.
    const std::pair<const char*, const char*> names[] = {
        {"", "_"},
        {"_", "_"},
        {"a b", "_A_B"},
        {"ABC", "_Abc"},
        {"_x y", "_X_Y"},
        {"Due Date", "_Due_Date"},
        {"e-mail  2", "_E_Mail__2"},
        {"_Quick_Contact", "_Quick_Contact"},
        {"\xC3\xA9"
         "clair \xC3\x9C"
         "BER",
         "_\xC3\x89"
         "clair_\xC3\x9C"
         "ber"},
    };
    for (const auto& [name, internal] : names) {
      EXPECT_EQ(CZulType::MakeInternalName(name).ToUtf8(), internal) << name;
    }
    EXPECT_EQ(CZulType::MakeInternalName(CZulString(std::string(150, 'a'))).len(), 99);
  });
}

TEST_F(Types, TheRangeIndexFindsWhatOverlapsAndOneRangePerObject) {
  InClient([] {
    const CZulType range = Find("_Time_Range");
    ASSERT_EQ(range.GetScope(), DateTimeRangeType);
    const OIDKey meeting{kLocal, 9001};
    // Tells whether the index returns the meeting for the given span. The meeting is just a key,
    // since the index does not need the object to exist.
    const auto found = [&](const char* start, const char* end) {
      return range.GetEventDIDsInDateRange({At(start), At(end)}).FindDID(meeting.did);
    };
    range.AddRange(meeting, {At("2026-03-02 10:00"), At("2026-03-02 11:00")});
    // Spans that merely touch do not overlap. The meeting from 10:00 to 11:00 is found from 10:59,
    // but not from 11:00 on, nor in a span that ends at 10:00.
    EXPECT_TRUE(found("2026-03-02 10:59", "2026-03-02 12:00"));
    EXPECT_FALSE(found("2026-03-02 11:00", "2026-03-02 12:00"));
    EXPECT_FALSE(found("2026-03-02 09:00", "2026-03-02 10:00"));

    range.AddRange(meeting, {At("2026-03-02 10:00"), At("2026-03-02 11:00")});
    // An object has one range in the index, so this replaces the earlier one instead of adding a
    // second.
    range.AddRange(meeting, {At("2026-03-02 14:00"), At("2026-03-02 15:00")});
    EXPECT_FALSE(found("2026-03-02 10:00", "2026-03-02 11:00"));
    EXPECT_TRUE(found("2026-03-02 14:30", "2026-03-02 16:00"));
    // The range given is the old one, yet the meeting's current range from 14:00 goes too: removal
    // goes by the object, not by matching times.
    range.RemoveRange(meeting, {At("2026-03-02 10:00"), At("2026-03-02 11:00")});
    EXPECT_FALSE(found("2026-03-02 00:00", "2026-03-03 00:00"));
    EXPECT_TRUE(
        Find("_Company").GetEventDIDsInDateRange({At("2026-03-02 00:00"), At("2026-03-03 00:00")}).GetDIDs().empty());
  });
}

TEST_F(Types, TheDateIndexCountsADateFromTheStartToBeforeTheEnd) {
  InClient([] {
    const CZulType due = Find("_Due_Date");
    const OIDKey task{kLocal, 9002};
    const auto found = [&](const char* start, const char* end) {
      return due.GetTodoDIDsInDateRange({At(start), At(end)}).FindDID(task.did);
    };
    due.AddDate(task, At("2026-03-02 10:00"));
    EXPECT_TRUE(found("2026-03-02 10:00", "2026-03-02 10:01"));
    EXPECT_FALSE(found("2026-03-02 09:00", "2026-03-02 10:00"));
    // The start counts and the end does not, so a span of no length finds nothing, even exactly at
    // the date.
    EXPECT_FALSE(found("2026-03-02 10:00", "2026-03-02 10:00"));
    due.AddDate(task, At("2026-03-05 10:00"));
    EXPECT_FALSE(found("2026-03-02 00:00", "2026-03-03 00:00"));
    // Adding NoDate does not clear the entry: the task is still found under its date of 5 March.
    due.AddDate(task, CZulDateTime::NoDate);
    EXPECT_TRUE(found("2026-03-05 00:00", "2026-03-06 00:00"));
  });
}

TEST_F(Types, AreLoadedByTheServerAsItStarts) {
  const auto loadedBeforeAnyLookUp = [] {
    // Asked before the first look-up, so that a look-up cannot be what filled the table.
    EXPECT_TRUE(CZulGlobalData::TypesLoaded());
    EXPECT_FALSE(CZulTypeTable::FindByIndex(1).IsNull());
  };
  InClient(loadedBeforeAnyLookUp);
  RestartServer();
  InClient(loadedBeforeAnyLookUp);
}

TEST_F(Types, KeepTheirIndexForKeywordsAfterLeavingTheTable) {
  InClient([] {
    const LoggedIn administrator;
    EXPECT_TRUE(CZulTypeTable::FindByIndex(0).IsNull());
    EXPECT_TRUE(CZulTypeTable::FindByIndex(65535).IsNull());
    const CZulType type = Make("Weather", StringType);
    const TypeIndex index = type.GetIndex();
    ASSERT_NE(index, 0);
    // Leaving the table ends the look-up by OID but not the one by index, so keywords that refer
    // to the type by index still resolve. Adding it again gives the same index, and a further
    // AddType reports false because it is already there.
    CZulTypeTable::RemoveType(type);
    EXPECT_TRUE(CZulTypeTable::FindByOID(kLocal, type.GetDataID()).IsNull());
    EXPECT_TRUE(CZulTypeTable::FindByIndex(index) == type);
    EXPECT_TRUE(CZulTypeTable::AddType(type));
    EXPECT_EQ(type.GetIndex(), index);
    EXPECT_FALSE(CZulTypeTable::AddType(type));
  });
}

TEST_F(Types, AreFetchedVerifiedAndUndeletedUnderTheirDID) {
  InClient([] {
    const LoggedIn administrator;
    const CZulType type = Make("Season", IntegerType);
    const DID did = type.GetDataID();
    type.Collapse();
    EXPECT_EQ(type.GetName(), CZulString("Season"));
    EXPECT_TRUE(CZulType::Verify(kLocal, did));
    EXPECT_FALSE(CZulType::Verify(kLocal, 77777));

    type.Delete();
    type.Undelete();
    EXPECT_EQ(type.GetDataID(), did);
    EXPECT_TRUE(Find("Season") == type);
  });
  EXPECT_EQ(Query("select Name, OID_Type from ZULTypes where Name = 'Season'"), Rows{"Season|6"});
}

TEST_F(Types, AVerifyRepliesWithTheScopeAndTimeOnlyForATypeThatExists) {
  InClient([] {
    const auto replyOf = [](const CZulTypeVerifyCmd& verify) {
      return SentTo({}, [&](CZulStream& stream) {
        WireWriter wire{stream};
        verify->Reply(wire);
      });
    };
    // For a DID without a type the reply is a single zero byte, with no scope or time after it.
    EXPECT_EQ(replyOf(CZulTypeVerifyCmd(kLocal, 77777).Send(kLocal)), "00");
    const std::string found = replyOf(CZulTypeVerifyCmd(kLocal, Find("_Company").GetDataID()).Send(kLocal));
    // Only the beginning is compared, because the time that follows the scope is not known in
    // advance.
    EXPECT_THAT(found, testing::StartsWith("01 03 00 00 00 "));
    // A user that this process knows is no type.
    const CZulUser administrator(kLocal, kAdministratorDID);
    EXPECT_FALSE(administrator.GetName().empty());
    EXPECT_EQ(replyOf(CZulTypeVerifyCmd(kLocal, kAdministratorDID).Send(kLocal)), "00");
  });
}

TEST_F(Types, AReplaceRewritesTheRowAndALocalDeleteAsksNothing) {
  const DID did = InClient([] {
    const LoggedIn administrator;
    const CZulType type = Make("Harvest", DateType);
    {
      // Changes the type in this process's data without a command, so the row and the look-up by
      // name are still the old ones until the replace is sent. The inner block ends the write
      // access before the command uses the type.
      const CZulTypeOIDRepWriteAccessor data(type);
      data->m_Name = "Yield";
      data->m_InternalName = "_Yield";
    }
    CZulTypeReplaceCmd(type).SendLocal();
    EXPECT_TRUE(Find("Yield") == type && Find("Harvest").IsNull());

    const CZulType other = Make("Crop", DateType);
    {
      const CZulTypeOIDRepWriteAccessor data(other);
      data->m_Name = "Yield";
      data->m_InternalName = "_Yield";
    }
    // The refused replace must leave both look-ups alone: "Yield" still leads to the first type,
    // and the second is still found as "Crop" although its own data already says "Yield".
    EXPECT_EQ(ErrorOf([&] { CZulTypeReplaceCmd(other).SendLocal(); }), Error::DuplicateField);
    EXPECT_TRUE(Find("Yield") == type && Find("Crop") == other &&
                CZulTypeTable::FindByOID(kLocal, other.GetDataID()) == other);
    return type.GetDataID();
  });
  Query(
      "insert into ZULValues (Record_LID, Record_DID, Column_Type, Column_LID, Column_DID, SequenceNumber, Local) "
      "values (1, 9003, 31, 1, " +
      std::to_string(did) + ", 0, 1)");
  InClient([] {
    const LoggedIn administrator;
    const CZulType type = Find("Yield");
    type.AddObject({kLocal, 9003});
    // The type has an object in its index, which makes an ordinary Delete fail with TypeInUse.
    // This command deletes it all the same, and the value row inserted above goes with it.
    CZulTypeDeleteLocalCmd(type).SendLocal();
    EXPECT_TRUE(Find("Yield").IsNull() && type.IsDeleted());
  });
  EXPECT_EQ(Query("select count(*) from ZULTypes where Name in ('Harvest', 'Yield')"), Rows{"0"});
  EXPECT_EQ(Query("select count(*) from ZULValues"), Rows{"0"});
}

TEST_F(Types, KeepTheirChoicesThroughAReplaceAndAnUndelete) {
  InClient([] {
    const LoggedIn administrator;
    const CZulType colour = Make("Colour", StringType);
    colour.SetValueList({CZulValue(CZulStringKeyword(colour, "red")), CZulValue(CZulStringKeyword(colour, "blue"))});
    CZulTypeReplaceCmd(colour).SendLocal();
    colour.Delete();
    colour.Undelete();
  });
  // Neither the replace nor the deletion with its undelete may lose the two choices or store them
  // twice. The restart then shows that they are read back from these rows.
  EXPECT_EQ(Query("select count(*) from ZULValues where Column_LID = 0"), Rows{"2"});
  RestartServer();
  InClient([] { EXPECT_EQ(Find("Colour").GetValueList().size(), 2u); });
}

TEST_F(Types, OfAServerAreDeletedAllAtOnce) {
  InClient([] {
    const LoggedIn administrator;
    const CZulType type = Make("Tide", StringType);
    // Unlike Delete, this also removes predefined types such as "_Company". A type's index still
    // leads to it afterwards, as after RemoveType.
    CZulTypeTableDeleteAllCmd(kLocal).SendLocal();
    EXPECT_TRUE(Find("Tide").IsNull() && Find("_Company").IsNull());
    EXPECT_TRUE(CZulTypeTable::FindByIndex(type.GetIndex()) == type);
  });
  EXPECT_EQ(Query("select count(*) from ZULTypes"), Rows{"0"});
}

}  // namespace
}  // namespace zul::test
