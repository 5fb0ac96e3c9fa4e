/*
 * Follows contacts as several client processes and users see them: notifications, drafts, deletion
 * and access rights. Processes that run side by side are kept in step by named signals, where one
 * calls Reach and the other Await. Contacts pass between processes as data IDs and are looked up
 * again with Found. MakeAnnsContact prepares the shared contact for the two cases about rights,
 * and several cases restart the server to see what was really stored.
 */
#include <string>

#include <zul/directory/CZulACE.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "servers/SessionStore.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
#include "support/Sessions.h"

namespace zul::test {
namespace {

using SharedContacts = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

void LogInAsAdministrator() { LogIn(CZulUser::Administrator(local)); }

// Fails instead of returning a null contact when the ID is unknown, so callers can use the result
// at once.
CZulContact Found(DID did) {
  return CZulContact(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true));
}

CZulType Field(const char* name) { return CZulType(name, Scope::StringType, local, CZulType::NoType, CZulACL::NoACL); }

/// The text of the first value of the field of that name, as far as the effective user may read it.
CZulString ValueOf(const CZulObject& object, const char* field) {
  return object.GetStringKeywordValue(CZulType::MakeInternalName(field));
}

/// Ann's contact, which Ben may only read, with a note in a field that only Ann may read.
struct Fixture {
  // Data IDs and not objects, because one client process returns the fixture and others take it as
  // their argument.
  DID contact;
  DID ann;
  DID ben;
};

// The administrator makes the users, then Ann logs in to make the field and the contact, so that
// both are hers. The order matters, since the lists name Ann and Ben and need both to exist.
Fixture MakeAnnsContact() {
  LogInAsAdministrator();
  const CZulUser ann = CZulUser::MakeUser(local, "Ann", /*orExisting=*/false);
  const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
  LogIn(ann);
  // Names only Ann. Ben can read the contact that holds the note, but the field's own list keeps
  // its value from him.
  CZulACL secret(ann, nullptr, /*intern=*/true);
  secret.SetAccess(ann, /*permit=*/true, CZulACE::kAllAccess);
  const CZulType note(CZulString("Private note"), Scope::StringType, local, CZulType::NoType, secret);
  CZulACL readable(ann, nullptr, /*intern=*/true);
  readable.SetAccess(ann, /*permit=*/true, CZulACE::kAllAccess);
  // Read is the one right Ben gets, so each change he tries later must be refused.
  readable.SetAccess(ben, /*permit=*/true, CZulACE::Read);
  const CZulContact contact(local, readable);
  contact.SetLastName("Smith");
  contact.SetSalutation("Ms");
  contact.AddKeyword(CZulStringKeyword(note, "owes Ben lunch"));
  return {contact.GetDataID(), ann.GetDataID(), ben.GetDataID()};
}

TEST_F(SharedContacts, AnotherProcessHearsOfInsertsChangesAndDeletes) {
  auto listening = SpawnClient([] {
    Listener listener(Notification::ObjectInserted | Notification::ObjectChanged | Notification::ObjectDeleted,
                      /*polled=*/false);
    // Signalled only once the listener exists; a contact made earlier could go unnoticed and leave
    // AwaitCallbacks waiting for a third notice.
    Reach("listening");
    return listener.AwaitCallbacks(3);
  });
  Await("listening");
  const DID made = InClient([] {
    LogInAsAdministrator();
    // Making, changing and deleting the contact give one notice each, the three that the listener
    // waits for.
    const CZulContact contact(local, CZulACL::NoACL);
    contact.SetLastName("Smith");
    const DID did = contact.GetDataID();
    contact.Delete();
    return did;
  });
  // The notice of a change also carries the data ID of the changed field, here that of the last
  // name.
  const std::string last = std::to_string(CZulKeyword::GetKeywordDIDFromID(Predefined::Last_Name));
  EXPECT_THAT(listening.Wait(), testing::ElementsAre("ObjectInserted " + std::to_string(made),
                                                     "ObjectChanged " + std::to_string(made) + " " + last,
                                                     "ObjectDeleted " + std::to_string(made)));
}

TEST_F(SharedContacts, EditsOfATemporaryAreSeenOnlyOnceItIsAssigned) {
  const DID made = InClient([] {
    LogInAsAdministrator();
    const CZulContact contact(local, CZulACL::NoACL);
    contact.SetLastName("Smith");
    return contact.GetDataID();
  });
  auto editor = SpawnClient(
      [](DID did) {
        LogInAsAdministrator();
        CZulContact stored = Found(did);
        // The draft starts with the stored contact's values, and its setters touch the draft alone
        // until the assignment below writes them back.
        const CZulTempContact draft(stored);
        draft.SetLastName("Jones");
        draft.SetWorkCity("Bern");
        Reach("edited");
        // Holds the assignment back until the other client has looked; without this wait it might
        // already read "Jones".
        Await("looked");
        stored = draft;
        Reach("assigned");
      },
      made);
  Await("edited");
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        EXPECT_EQ(Found(did).GetLastName(), "Smith");
        EXPECT_EQ(Found(did).GetWorkCity(), "");
      },
      made);
  Reach("looked");
  // Returns when the editor has ended, and so after its assignment, which the next client relies
  // on.
  editor.Wait();
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        EXPECT_EQ(Found(did).GetLastName(), "Jones") << "seen at once by another process";
        EXPECT_EQ(Found(did).GetWorkCity(), "Bern");
      },
      made);
  RestartServer();
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        EXPECT_EQ(Found(did).GetLastName(), "Jones");
        EXPECT_EQ(Found(did).GetWorkCity(), "Bern");
      },
      made);
}

TEST_F(SharedContacts, ADeletedContactComesBackWhole) {
  const DID made = InClient([] {
    LogInAsAdministrator();
    const CZulContact contact(local, CZulACL::NoACL);
    contact.SetLastName("Smith");
    contact.SetDepartment("Sales");
    return contact.GetDataID();
  });
  auto deleting = SpawnClient(
      [](DID did) {
        LogInAsAdministrator();
        const CZulContact contact = Found(did);
        contact.Delete();
        EXPECT_TRUE(contact.IsDeleted());
        Reach("deleted");
        // The contact stays deleted until the other client has failed to find it. The same handle
        // then brings it back, since a lookup by ID would find nothing.
        Await("missed");
        contact.Undelete();
      },
      made);
  Await("deleted");
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        // With mustExist false an absent object gives a null handle and not an error, so the
        // deletion can be checked directly.
        EXPECT_TRUE(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/false).IsNull());
        Reach("missed");
      },
      made);
  deleting.Wait();
  RestartServer();
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        EXPECT_EQ(Found(did).GetLastName(), "Smith");
        EXPECT_EQ(Found(did).GetDepartment(), "Sales");
      },
      made);
}

TEST_F(SharedContacts, ReadersLeaveOutWhatTheUserMayNotRead) {
  const Fixture made = InClient(MakeAnnsContact);
  InClient(
      [](Fixture fixture) {
        LogIn(CZulUser(local.GetServerLID(), fixture.ben));
        const CZulContact contact = Found(fixture.contact);
        EXPECT_EQ(contact.GetLastName(), "Smith");
        EXPECT_EQ(ValueOf(contact, "Private note"), "");
        // The contact holds three values, and the note is left out without an error, which leaves
        // two.
        EXPECT_EQ(contact.GetKeywords(/*excludePrivate=*/false).size(), 2u) << "the last name and the salutation";
      },
      made);
  InClient(
      [](Fixture fixture) {
        LogInAsAdministrator();
        // Carl is not named in the contact's list at all, unlike Ben. For him the list of values
        // is empty and the salutation reads as empty text, but asking for the last name is an
        // error.
        LogIn(CZulUser::MakeUser(local, "Carl", /*orExisting=*/false));
        const CZulContact contact = Found(fixture.contact);
        EXPECT_TRUE(contact.GetKeywords(/*excludePrivate=*/false).empty());
        EXPECT_EQ(contact.GetSalutation(), "");
        EXPECT_EQ(ErrorOf([&] { contact.GetLastName(); }), Error::NoReadAccess);
      },
      made);
}

TEST_F(SharedContacts, ChangesWithoutTheRightAreRefusedAndChangeNothing) {
  const Fixture made = InClient(MakeAnnsContact);
  InClient(
      [](Fixture fixture) {
        LogIn(CZulUser(local.GetServerLID(), fixture.ben));
        const CZulContact contact = Found(fixture.contact);
        // Each attempt lacks a different right or shares one, and the error tells which:
        // modifying, changing permissions, taking ownership or deleting.
        EXPECT_EQ(ErrorOf([&] { contact.SetLastName("Jones"); }), Error::NoModifyAccess);
        EXPECT_EQ(ErrorOf([&] { contact.AddKeyword(CZulStringKeyword(Field("Nickname"), "Smithy")); }),
                  Error::NoModifyAccess);
        EXPECT_EQ(ErrorOf([&] { contact.SetACL(CZulACL::NoACL); }), Error::CannotChangePermissions);
        EXPECT_EQ(ErrorOf([&] { contact.TakeOwnership(); }), Error::CannotTakeOwnership);
        EXPECT_EQ(ErrorOf([&] { contact.Delete(); }), Error::NoDeleteAccess);
        EXPECT_EQ(contact.GetLastName(), "Smith");
      },
      made);
  RestartServer();
  InClient(
      [](Fixture fixture) {
        // Ann may read everything here, so an empty nickname means that none was stored and not
        // that it is hidden from her.
        LogIn(CZulUser(local.GetServerLID(), fixture.ann));
        const CZulContact contact = Found(fixture.contact);
        EXPECT_EQ(contact.GetLastName(), "Smith");
        EXPECT_EQ(ValueOf(contact, "Nickname"), "");
        EXPECT_TRUE(contact.GetACL().GetOwner() == CZulUser(local.GetServerLID(), fixture.ann));
        EXPECT_TRUE(contact.IsValid());
      },
      made);
}

}  // namespace
}  // namespace zul::test
