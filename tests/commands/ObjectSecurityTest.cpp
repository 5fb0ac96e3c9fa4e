/*
 * Checks who may replace an object's access list or take it over, and what a change does to its
 * modifier and conflict time. AnnsObject makes the object and leaves Ann logged in; the tests then
 * switch users with As before they act. Two of them also compare the owner in the database after
 * the server has been killed or restarted, looking the user up again by name.
 */
#include <string>

#include <zul/directory/CZulUser.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>

#include "commands/object/SecurityCommands.h"
#include "servers/SessionStore.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectSecurity = ServerTest;

// Calling this again with the same name gives the same user, not a second one: the tests rely on
// it to compare owners and to find Ann and Ben after a restart.
CZulUser User(const char* name, bool protects = true) {
  const AsAdministrator administrator;
  const CZulUser user(CZulServer::LocalServer, name, CZulEntity::kAllRights, CZulContact(), CZulServer::NoServer,
                      CZulACL::NoACL);
  // A user has both rights unless they are denied here, so Ben can take ownership and Cid can't.
  if (!protects) {
    user.DenyProtectObject();
    user.DenyTakeOwnership();
  }
  return user;
}

// Nothing puts the former session back: the user stays logged in until the next As or OpenEmpty.
void As(const CZulUser& user) { SessionStore::Open({{user, user}}); }

/// Owned by Ann, who lets Ben read and change it but not its list.
CZulObject AnnsObject() {
  const CZulUser ann = User("Ann");
  const CZulUser ben = User("Ben");
  CZulACL acl;
  acl.SetOwner(ann);
  acl.PermitRead(ben);
  acl.PermitModify(ben);
  As(ann);
  return CZulObject(CZulServer::LocalServer, acl);
}

std::string OwnerOf(DID object) { return "select Owner_DID from ZULObjects where OID_DID = " + std::to_string(object); }

TEST_F(ObjectSecurity, ANewListKeepsTheOwnerAndNoACLStandsForTheUsersDefault) {
  const DID did = InClient([] {
    const CZulObject object = AnnsObject();
    const CZulUser ann = User("Ann");
    const CZulUser ben = User("Ben");
    As(ann);
    CZulACL benFirst;
    // The list names Ben as owner, but SetACL takes only its permissions: Ben can read and Ann
    // still owns the object.
    benFirst.SetOwner(ben);
    benFirst.PermitRead(ben);
    object.SetACL(benFirst);
    EXPECT_EQ(object.GetACL().GetOwner(), ann);
    EXPECT_TRUE(object.GetACL().CanRead(ben));
    object.SetACL(CZulACL::NoACL);
    EXPECT_EQ(object.GetACL().GetOwner(), ann);
    return object.GetDataID();
  });
  KillServer();
  const DID ann = InClient([] { return User("Ann").GetDataID(); });
  EXPECT_EQ(Query(OwnerOf(did)), Rows{std::to_string(ann)});
}

TEST_F(ObjectSecurity, OnlyTheOwnerOrWhoMayChangeTheListSetsIt) {
  InClient([] {
    const CZulObject object = AnnsObject();
    const CZulACL before = object.GetACL();
    const CZulUser ben = User("Ben");
    const CZulUser cid = User("Cid", /*protects=*/false);
    Listener listener(Notification::ObjectAclChanged, object, /*polled=*/true);
    // The right to modify the object is not enough to change its list, so Ben is refused just as
    // Cid is.
    As(ben);
    EXPECT_EQ(ErrorOf([&] { object.SetACL(CZulACL()); }), Error::CannotChangePermissions);
    As(cid);
    EXPECT_EQ(ErrorOf([&] { object.SetACL(CZulACL()); }), Error::CannotChangePermissions);
    EXPECT_EQ(object.GetACL(), before);
    // A refused change must not be announced either.
    EXPECT_EQ(listener.Poll(), Heard{});
    SessionStore::OpenEmpty();
    // Without a session the call raises no error and has no effect, unlike the refusals above.
    object.SetACL(CZulACL());
    EXPECT_EQ(object.GetACL(), before) << "nobody is logged in";
  });
}

TEST_F(ObjectSecurity, OwnershipGoesToWhoHasEitherRight) {
  const DID did = InClient([] {
    const CZulObject object = AnnsObject();
    const CZulUser cid = User("Cid", /*protects=*/false);
    const CZulUser ben = User("Ben");
    As(cid);
    EXPECT_EQ(ErrorOf([&] { object.TakeOwnership(); }), Error::CannotTakeOwnership);
    As(ben);
    // Opened after Cid's failed attempt, so the one notice expected belongs to Ben's takeover.
    Listener listener(Notification::ObjectAclChanged, object, /*polled=*/true);
    // The object's list gives Ben only read and modify; it is his rights as a user that let him
    // become owner.
    object.TakeOwnership();
    EXPECT_EQ(object.GetACL().GetOwner(), ben);
    EXPECT_EQ(listener.Poll(), Heard{"ObjectAclChanged " + std::to_string(object.GetDataID())});
    return object.GetDataID();
  });
  RestartServer();
  const DID ben = InClient([] { return User("Ben").GetDataID(); });
  EXPECT_EQ(Query(OwnerOf(did)), Rows{std::to_string(ben)});
}

// A new owner that brings its own time, as one from the log does, comes too late once the conflict time has moved
// since the time that it names; one that asks for now is not checked.
TEST_F(ObjectSecurity, AnOwnerChangeWithATimeOfItsOwnIsCheckedForConflicts) {
  InClient([] {
    const CZulObject object = AnnsObject();
    const CZulUser ann = User("Ann");
    const CZulUser ben = User("Ben");
    const CZulDateTime modified = object.GetLastModified(true);
    // Long before the object was made, so it can't be the object's present conflict time.
    const CZulDateTime before(2001, 2, 3, 4, 5, 6);
    const auto setOwner = [&](const CZulDateTime& time) {
      // Sent as a command because TakeOwnership has no arguments for these times.
      CZulObjectSetOwnerCmd(object, ben, time, modified, before).Send(CZulServer::GetLocalLID());
    };
    EXPECT_EQ(ErrorOf([&] { setOwner(CZulDateTime(2002, 3, 4, 5, 6, 7)); }), Error::Conflict);
    EXPECT_TRUE(object.GetACL().GetOwner() == ann);
    // The same outdated conflict time is passed as before, but with NoDate as the time of the
    // change it isn't compared, and Ben becomes owner.
    setOwner(CZulDateTime::NoDate);
    EXPECT_TRUE(object.GetACL().GetOwner() == ben);
  });
}

TEST_F(ObjectSecurity, AChangeStampsTheModifierAndAValueOfConflictInterestTheConflictTime) {
  InClient([] {
    const CZulObject object = AnnsObject();
    const CZulDateTime conflictTime = object.GetConflictTime();
    const CZulAttribute work(LocalType("Work", Scope::AttributeType));
    const CZulUser ben = User("Ben");
    // Ben may modify the object, but he also needs the use of the category's type to add it.
    LetUseValues(work.GetType(), ben);
    As(ben);
    object.AddAttribute(work);
    EXPECT_EQ(object.GetConflictTime(), conflictTime) << "categories leave it";
    // The modifier is whoever made the change, here Ben, though Ann made the object and owns it.
    EXPECT_EQ(object.GetLastModifier(), ben);
    object.AddKeyword(CZulStringKeyword(Predefined::Company, "Acme", CZulServer::LocalServer));
    // The company does move the conflict time, to the very time of this last change.
    EXPECT_EQ(object.GetConflictTime(), object.GetLastModified(true));
  });
}

}  // namespace
}  // namespace zul::test
