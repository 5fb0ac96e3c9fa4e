/*
 * Covers the contact class from its text properties to its ties with users and groups. A table of
 * getters, setters and column names drives the storage cases, which compare what a client reads
 * with what the database row holds, before and after a restart. Other cases set phone types, flags
 * and related contacts, or switch users to see which reads and changes are refused. The last group
 * deals with who may have which contact and when one can be deleted.
 */
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "commands/entity/EntityCommands.h"
#include "database/FirstRows.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"
#include "support/Sessions.h"
#include "support/StringDump.h"

namespace zul::test {
namespace {

using Contacts = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

void LogInAsAdministrator() { LogIn(CZulUser::Administrator(local)); }

// Builds a keyword with empty text only to ask it for its type; no contact is touched.
CZulType TypeOf(Predefined id) { return CZulStringKeyword(id, CZulString(), local).GetType(); }

using Getter = CZulString (CZulContact::*)() const;
using Setter = void (CZulContact::*)(const CZulString&) const;

// Pointers to members let one loop run through all the properties. A null column means that the
// value is not looked for in the contact's own row, and the cases about columns pass over it.
struct TextProperty {
  const char* name;
  Getter get;
  Setter set;
  /// Of the contact's own row, when that holds it.
  const char* column;
};

// A property added here is taken up by the storage cases without further code. Naming a column
// also subjects it to the width checks, whose lengths depend on whether its name ends with "zip".
const std::vector<TextProperty> kTextProperties = {
    {"first name", &CZulContact::GetFirstName, &CZulContact::SetFirstName, "_First_Name"},
    {"middle name", &CZulContact::GetMiddleName, &CZulContact::SetMiddleName, "_Middle_Name"},
    {"last name", &CZulContact::GetLastName, &CZulContact::SetLastName, "_Last_Name"},
    {"salutation", &CZulContact::GetSalutation, &CZulContact::SetSalutation, nullptr},
    {"company", &CZulContact::GetCompany, &CZulContact::SetCompany, "_Company"},
    {"department", &CZulContact::GetDepartment, &CZulContact::SetDepartment, nullptr},
    {"work address", &CZulContact::GetWorkAddress, &CZulContact::SetWorkAddress, nullptr},
    {"work city", &CZulContact::GetWorkCity, &CZulContact::SetWorkCity, "_Work_City"},
    {"work state", &CZulContact::GetWorkState, &CZulContact::SetWorkState, "_Work_State"},
    {"work country", &CZulContact::GetWorkCountry, &CZulContact::SetWorkCountry, "_Work_Country"},
    {"work zip", &CZulContact::GetWorkZip, &CZulContact::SetWorkZip, "_Work_Zip"},
    {"work phone", &CZulContact::GetWorkPhone, &CZulContact::SetWorkPhone, "_Work_Phone"},
    {"home address", &CZulContact::GetHomeAddress, &CZulContact::SetHomeAddress, nullptr},
    {"home city", &CZulContact::GetHomeCity, &CZulContact::SetHomeCity, "_Home_City"},
    {"home state", &CZulContact::GetHomeState, &CZulContact::SetHomeState, "_Home_State"},
    {"home country", &CZulContact::GetHomeCountry, &CZulContact::SetHomeCountry, "_Home_Country"},
    {"home zip", &CZulContact::GetHomeZip, &CZulContact::SetHomeZip, "_Home_Zip"},
    {"home phone", &CZulContact::GetHomePhone, &CZulContact::SetHomePhone, "_Home_Phone"},
    {"fax phone", &CZulContact::GetFaxPhone, &CZulContact::SetFaxPhone, nullptr},
    {"mobile phone", &CZulContact::GetMobilePhone, &CZulContact::SetMobilePhone, nullptr},
    {"e-mail", &CZulContact::GetEmail, &CZulContact::SetEmail, "_Email"},
    {"title", &CZulContact::GetTitle, &CZulContact::SetTitle, nullptr},
    {"trailing title", &CZulContact::GetTrailingTitle, &CZulContact::SetTrailingTitle, nullptr},
};

/// Each property's own text, some of them beyond ASCII; zips fit their column.
std::string TextFor(const TextProperty& property) {
  // The property's name is part of the text, so "work city of ..." turning up under the home city
  // would reveal a mix-up. The two zips differ from each other for the same reason.
  const std::string name = property.name;
  if (name.ends_with("zip")) return name.starts_with("work") ? "8001" : "75014";
  return name + " of Zoë Ångström, 東京";
}

// Logs the administrator in as a side effect, and that login outlasts the call. Callers rely on it
// for the right to change what they get.
CZulContact StoredContact() {
  LogInAsAdministrator();
  return CZulContact(local, CZulACL::NoACL);
}

TEST_F(Contacts, EveryTextPropertyIsStoredAndReadBackAfterARestart) {
  const DID made = InClient([] {
    const CZulContact contact = StoredContact();
    for (const TextProperty& property : kTextProperties) {
      (contact.*property.set)(CZulString(TextFor(property)));
      // Read back at once in the same client, so that a failure here is told apart from one in
      // storing or loading.
      EXPECT_EQ((contact.*property.get)().ToUtf8(), TextFor(property)) << property.name;
    }
    return contact.GetDataID();
  });
  // Afterwards a new client asks a restarted server, so the values have to come from storage.
  RestartServer();
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        const CZulContact contact(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true));
        for (const TextProperty& property : kTextProperties) {
          EXPECT_EQ((contact.*property.get)().ToUtf8(), TextFor(property)) << property.name;
        }
      },
      made);
  for (const TextProperty& property : kTextProperties) {
    if (!property.column) continue;
    EXPECT_THAT(
        Query("select " + std::string(property.column) + " from ZULObjects where OID_DID = " + std::to_string(made)),
        testing::ElementsAre(TextFor(property)))
        << property.name << " lives in the contact's row";
  }
}

/// One character more than the contact's row keeps of the property, the last two beyond the first plane; and what the
/// row keeps of it.
std::pair<std::string, std::string> TooLongFor(const TextProperty& property) {
  // A zip gets 9 plain characters and the two clefs, 11 in all, of which 10 are kept. Other texts
  // get 98 and the two, 100 in all, of which 99 are kept.
  const bool zip = std::string_view(property.name).ends_with("zip");
  const std::string start = zip ? "123456789" : std::string(98, 'x');
  // Each clef takes four bytes in UTF-8, so a cut through the middle of a character, or one that
  // counted bytes, would fail the comparison.
  return {start + "𝄞𝄢", start + "𝄞"};
}

void ExpectCutInTheRowsWidth(const CZulContact& contact) {
  for (const TextProperty& property : kTextProperties) {
    if (!property.column) continue;
    EXPECT_EQ((contact.*property.get)().ToUtf8(), TooLongFor(property).second) << property.name;
  }
}

TEST_F(Contacts, TextsTooLongForTheirColumnAreKeptAsTheRowKeepsThem) {
  const DID made = InClient([] {
    const CZulContact contact = StoredContact();
    for (const TextProperty& property : kTextProperties) {
      if (property.column) (contact.*property.set)(CZulString(TooLongFor(property).first));
    }
    // The cut must show before anything is loaded again, or the process that set the text would
    // see another value than the rest.
    ExpectCutInTheRowsWidth(contact);
    return contact.GetDataID();
  });
  const auto expectCut = [](DID did) {
    LogInAsAdministrator();
    const CZulContact contact(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true));
    ExpectCutInTheRowsWidth(contact);
    // Removing the value that was given finds the one that is kept.
    contact.RemoveKeyword(CZulStringKeyword(TypeOf(Predefined::Work_Zip), "123456789𝄞𝄢"));
    EXPECT_EQ(contact.GetWorkZip(), "");
    // Puts the value back that was just removed. This function runs again after the restart, and
    // the query of the row at the end also expects the cut zip.
    contact.SetWorkZip("123456789𝄞𝄢");
  };
  InClient(expectCut, made);
  RestartServer();
  InClient(expectCut, made);
  for (const TextProperty& property : kTextProperties) {
    if (!property.column) continue;
    EXPECT_THAT(
        Query("select " + std::string(property.column) + " from ZULObjects where OID_DID = " + std::to_string(made)),
        testing::ElementsAre(TooLongFor(property).second))
        << property.name;
  }
}

TEST_F(Contacts, ConnectionsAndThePrimaryPhoneFollowTheirTypes) {
  InClient([] {
    const CZulContact contact = StoredContact();
    contact.SetWorkPhone("+41 44 123");
    contact.SetFaxPhone("+41 44 124");
    contact.SetHomePhone("+41 44 125");
    // The third connection is the fax number without anyone having chosen it, and the primary
    // phone is likewise the work phone by default.
    EXPECT_TRUE(contact.GetConnectionType(3) == TypeOf(Predefined::Fax_Phone));
    EXPECT_EQ(contact.GetConnection(3), "+41 44 124");
    EXPECT_TRUE(contact.GetPrimaryPhoneType() == TypeOf(Predefined::Work_Phone));
    EXPECT_EQ(contact.GetPrimaryPhone(), "+41 44 123");
    // Connections are numbered from 1 to 5. Reading just outside, at 0 or 6, gives a null type and
    // empty text, not an error.
    for (const int outside : {0, 6}) {
      EXPECT_TRUE(contact.GetConnectionType(outside).IsNull()) << outside;
      EXPECT_EQ(contact.GetConnection(outside), "") << outside;
    }
    // Setting a type outside the range must pass without an error too.
    contact.SetConnectionType(6, TypeOf(Predefined::Home_Phone), /*local=*/false);

    contact.SetPrimaryPhoneType(TypeOf(Predefined::Home_Phone), /*local=*/false);
    contact.SetConnectionType(1, TypeOf(Predefined::Mobile_Phone), /*local=*/true);
    // A connection has no text of its own: it writes to the property of its type. With connection
    // 1 set to the mobile phone, the number must turn up in GetMobilePhone.
    contact.SetConnection(1, "+41 79 555");
    EXPECT_EQ(contact.GetPrimaryPhone(), "+41 44 125");
    EXPECT_EQ(contact.GetMobilePhone(), "+41 79 555");

    // Priority holds a number and not text, so its type cannot serve as a phone and is refused in
    // both places.
    const CZulType priority = CZulIntKeyword(Predefined::Priority, 0, local).GetType();
    EXPECT_EQ(ErrorOf([&] { contact.SetPrimaryPhoneType(priority, /*local=*/false); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] { contact.SetConnectionType(2, priority, /*local=*/false); }), Error::WrongDataType);
    // A null type withdraws the earlier choice.
    contact.SetConnectionType(1, CZulType::NoType, /*local=*/true);
    EXPECT_TRUE(contact.GetConnectionType(1) == TypeOf(Predefined::Work_Phone)) << "back to its default";
  });
}

TEST_F(Contacts, ChoicesAndFlagsKeepWhatTheyAreGiven) {
  InClient([] {
    const CZulContact contact = StoredContact();
    const CZulContact home = StoredContact();
    EXPECT_EQ(contact.GetPrimaryAddressInfo(), CZulContact::WorkAddressIsPrimary);
    contact.SetPrimaryAddressInfo(CZulContact::HomeAddressIsPrimary);
    EXPECT_EQ(contact.GetPrimaryAddressInfo(), CZulContact::HomeAddressIsPrimary);
    // Writes the stored number directly, past the setter, to see how a value outside the two
    // choices is read.
    contact.ReplaceKeyword(CZulIntKeyword(Predefined::Primary_Address_Group, 2, local));
    EXPECT_EQ(contact.GetPrimaryAddressInfo(), CZulContact::WorkAddressIsPrimary) << "only 1 means home";

    EXPECT_EQ(contact.GetListingStyle(), CZulContact::DefaultListing);
    // The number 7 is cast into the enumeration to show that the style is kept as given and not
    // limited to a range.
    contact.SetListingStyle(static_cast<CZulContact::Listing>(7), /*local=*/true);
    EXPECT_EQ(contact.GetListingStyle(), 7);

    EXPECT_FALSE(contact.GetQuickContact());
    contact.SetQuickContact(true, /*local=*/false);
    EXPECT_TRUE(contact.GetQuickContact());
    contact.SetQuickContact(false, /*local=*/false);
    EXPECT_FALSE(contact.GetQuickContact());
    EXPECT_FALSE(contact.GetUserContact());

    contact.SetHomePage("https://example.org/zoë");
    EXPECT_EQ(contact.GetHomePage(), "https://example.org/zoë");

    EXPECT_TRUE(contact.GetHomeContact().IsNull());
    contact.SetHomeContact(home);
    EXPECT_TRUE(contact.GetHomeContact() == home);
    // A null contact takes the home contact away.
    contact.SetHomeContact(CZulContact());
    EXPECT_TRUE(contact.GetHomeContact().IsNull());
    EXPECT_TRUE(CZulContact().GetHomeContact().IsNull());
  });
}

TEST_F(Contacts, AttachedContactsKeepTheirOrderAndTheOtherRelatedObjects) {
  InClient([] {
    const CZulContact contact = StoredContact();
    const CZulContact first = StoredContact();
    const CZulContact second = StoredContact();
    // A related object that is not a contact. It must not appear among the attached contacts, and
    // replacing those must leave it in place.
    const CZulObject project(local, CZulACL::NoACL);
    contact.AddRelatedObject(project);
    contact.AddAttachedContact(first);
    contact.AddAttachedContact(second);
    EXPECT_TRUE(contact.GetAttachedContacts() == (CZulObjectListT<CZulContact>{first, second}));
    // Replaces the whole list, so the first contact drops out although it was never removed by
    // name.
    contact.SetAttachedContacts({second});
    EXPECT_TRUE(contact.GetAttachedContacts() == CZulObjectListT<CZulContact>{second});
    EXPECT_TRUE(contact.IsRelated(project));
    contact.RemoveAttachedContact(second);
    EXPECT_TRUE(contact.GetAttachedContacts().empty());
  });
}

/// A contact of the administrator's: one that Ben may not read, and one that he may, but for its company, whose type
/// he may not read.
std::pair<DID, DID> MakeClosedAndOpenContacts() {
  LogInAsAdministrator();
  const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
  const CZulContact closed(local, CZulACL::NoACL);
  // Starts from the administrator's default list and adds only Ben's right to read, so the two
  // contacts differ in just their lists and not in their values.
  CZulACL acl = CZulUser::Administrator(local).GetDefaultACL();
  acl.PermitRead(ben);
  const CZulContact open(local, acl);
  for (const CZulContact& contact : {closed, open}) {
    contact.SetFirstName("Zoë");
    contact.SetLastName("Smith");
    contact.SetSalutation("Dr.");
    contact.SetCompany("Acme");
  }
  const CZulType company = TypeOf(Predefined::Company);
  CZulACL companyACL = company.GetACL();
  // The refusal is set on the type of the field, so it holds even in a contact that Ben may
  // otherwise read.
  companyACL.DenyRead(ben);
  company.SetACL(companyACL);
  return {closed.GetDataID(), open.GetDataID()};
}

TEST_F(Contacts, NamesThatMayNotBeReadAreRefusedAndOtherPropertiesLeftOut) {
  const std::pair<DID, DID> made = InClient(MakeClosedAndOpenContacts);
  InClient(
      [](std::pair<DID, DID> dids) {
        LogIn(CZulUser::FindUser("Ben", local));
        const CZulContact closed(CZulObject::FindObject(local.GetServerLID(), dids.first, /*mustExist=*/true));
        // The names raise an error where the salutation below is just empty. The dump prints the
        // names, so it fails in the same way.
        EXPECT_EQ(ErrorOf([&] { closed.GetFirstName(); }), Error::NoReadAccess);
        EXPECT_EQ(ErrorOf([&] { Dumped(closed); }), Error::NoReadAccess);
        EXPECT_EQ(closed.GetSalutation(), "");

        const CZulContact open(CZulObject::FindObject(local.GetServerLID(), dids.second, /*mustExist=*/true));
        EXPECT_EQ(Dumped(open), "CZulContact: Zoë Smith");
        EXPECT_EQ(open.GetSalutation(), "Dr.");
        EXPECT_EQ(ErrorOf([&] { open.GetCompany(); }), Error::NoReadAccess) << "the type's list refuses it";
        // The same unreadable company gives a null keyword here, whereas its getter raises an
        // error. Code that reads values on behalf of a user has to expect both.
        EXPECT_TRUE(open.GetFirstKeyword(CZulStringKeyword(Predefined::Company, CZulString(), local)).IsNull());
      },
      made);
}

TEST_F(Contacts, ATemporaryContactChangesOnlyItself) {
  InClient([] {
    LogInAsAdministrator();
    const CZulTempContact none{CZulObject::NoObject};
    EXPECT_TRUE(none.IsNull());
    CZulTempContact draft(local, CZulACL::NoACL);
    draft.SetLastName("Lovelace");
    EXPECT_TRUE(draft.IsTemporary());
    // A temporary contact is not stored and has the data ID 0, yet its values can be set and read.
    EXPECT_EQ(draft.GetDataID(), 0u);
    EXPECT_EQ(draft.GetLastName(), "Lovelace");

    const CZulContact stored = StoredContact();
    stored.SetLastName("Babbage");
    // Assignment copies the values into the draft and leaves it temporary. A later change to the
    // draft must not reach the stored contact it was filled from.
    draft = stored;
    EXPECT_TRUE(draft.IsTemporary());
    EXPECT_EQ(draft.GetLastName(), "Babbage");
    draft.SetLastName("Menabrea");
    EXPECT_EQ(stored.GetLastName(), "Babbage");
  });
}

TEST_F(Contacts, AMadeUserHasAContactNamedAfterItThatItsGroupsList) {
  InClient([] {
    LogInAsAdministrator();
    // The user's name is divided between the contact's names: "Ann Smith" gives the first name
    // "Ann" and the last name "Smith".
    const CZulUser ann = CZulUser::MakeUser(local, "Ann Smith", /*orExisting=*/false);
    const CZulContact contact = ann.GetContact();
    ASSERT_FALSE(contact.IsNull());
    EXPECT_EQ(contact.GetFirstName(), "Ann");
    EXPECT_EQ(contact.GetLastName(), "Smith");
    EXPECT_TRUE(contact.GetUserContact());
    // The link works both ways, from the user to the contact and from the contact back to the
    // user.
    EXPECT_TRUE(CZulUser::FindUser(contact) == ann);
    EXPECT_TRUE(CZulGroup::Everyone(local).GetUserContacts().find(contact) !=
                CZulGroup::Everyone(local).GetUserContacts().end());

    EXPECT_TRUE(ann.GetHomeContact() == contact) << "at home in its own contact";
    const CZulContact home(local, CZulACL::NoACL);
    ann.SetHomeContact(home);
    EXPECT_TRUE(ann.GetHomeContact() == home);
    // Deleting the home contact does not leave the user with a dead one; the user's own contact
    // takes its place again.
    home.Delete();
    EXPECT_TRUE(ann.GetHomeContact() == contact) << "a deleted home contact is none";
  });
}

TEST_F(Contacts, UsersSetTheirOwnContactAndOnlyAdministratorsThoseOfOthers) {
  InClient([] {
    LogInAsAdministrator();
    const CZulUser ann = CZulUser::MakeUser(local, "Ann", /*orExisting=*/false);
    const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
    LogIn(ann);
    const CZulContact spare(local, CZulACL::NoACL);
    EXPECT_EQ(ErrorOf([&] { ben.SetContact(spare); }), Error::CannotChangePrivileges);
    // Only an ID with the scope of a contact, with nothing stored under it; the case relies on
    // 99999 not being in use.
    const CZulContact missing(CZulOID::MakeOID(local.GetServerLID(), 99999, Scope::Contact));
    EXPECT_EQ(ErrorOf([&] { ann.SetContact(missing); }), Error::InvalidObject);
    const CZulContact old = ann.GetContact();
    // Temporary contacts are refused as well. The refusal must come before the old contact is let
    // go, or Ann would end up with none.
    EXPECT_EQ(ErrorOf([&] { ann.SetContact(CZulTempContact(local, CZulACL::NoACL)); }), Error::InvalidObject);
    EXPECT_TRUE(ann.GetContact() == old) << "a contact that is not stored takes none away";
    ann.SetContact(spare);
    EXPECT_TRUE(ann.GetContact() == spare);
    EXPECT_TRUE(spare.GetUserContact());
    // The flag follows the users that have the contact: the spare gains it and the old one loses
    // it in the same step.
    EXPECT_FALSE(old.GetUserContact()) << "no user has it any more";
  });
  RestartServer();
  InClient([] {
    LogInAsAdministrator();
    const CZulUser ann = CZulUser::FindUser("Ann", local);
    EXPECT_EQ(ann.GetContact().GetLastName(), "") << "the spare contact, which has no names";
    EXPECT_TRUE(ann.GetContact().GetUserContact());
  });
}

TEST_F(Contacts, AUserTakesOnlyAContactThatHeMayChange) {
  InClient([] {
    LogInAsAdministrator();
    const CZulUser ann = CZulUser::MakeUser(local, "Ann", /*orExisting=*/false);
    // A list that names nobody but its owner, the administrator, so Ann has no right to change the
    // contact.
    const CZulACL closedList(CZulUser::Administrator(local), nullptr, /*intern=*/true);
    const CZulContact closed(local, closedList);
    const CZulObject notAContact(local, CZulACL::NoACL);
    const CZulContact own = ann.GetContact();

    LogIn(ann);
    EXPECT_EQ(ErrorOf([&] { ann.SetContact(closed); }), Error::NoModifyAccess);
    // Ann owns this object, so the refusal cannot be for lack of rights; it is the kind of object
    // that is wrong.
    const CZulObject mine(local, CZulACL::NoACL);
    EXPECT_EQ(ErrorOf([&] { ann.SetContact(CZulContact(mine)); }), Error::InvalidObject) << "not a contact";
    EXPECT_TRUE(ann.GetContact() == own);

    LogInAsAdministrator();
    // The refused attempt must also leave the contact's list and flag untouched, which takes the
    // administrator to check.
    EXPECT_TRUE(closed.GetACL() == closedList) << "not opened to anyone";
    EXPECT_FALSE(closed.GetUserContact());
    EXPECT_EQ(ErrorOf([&] { ann.SetContact(CZulContact(notAContact)); }), Error::InvalidObject);
    ann.SetContact(closed);
    EXPECT_TRUE(ann.GetContact() == closed) << "the administrator may give any contact";
  });
}

TEST_F(Contacts, AGroupsContactIsKeptUntilNoUserOrGroupHasIt) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact contact(local, CZulACL::NoACL);
    // A group marks its contact in the same way as a user does, and the mark keeps the contact
    // from being deleted.
    const CZulGroup team(local, "Team", 0, contact);
    EXPECT_TRUE(contact.GetUserContact());
    EXPECT_EQ(ErrorOf([&] { contact.Delete(); }), Error::ContactBelongsToUser);

    const CZulUser ann = CZulUser::MakeUser(local, "Ann", /*orExisting=*/false);
    const CZulContact own = ann.GetContact();
    ann.SetContact(contact);
    // Ann takes the group's contact and goes back to her own. Clearing the flag simply because one
    // user left would be wrong while the group remains.
    ann.SetContact(own);
    EXPECT_TRUE(contact.GetUserContact()) << "the group still has it";
    EXPECT_EQ(ErrorOf([&] { contact.Delete(); }), Error::ContactBelongsToUser);

    // Deleting the group gives up the last claim, and only then can the contact be deleted.
    team.Delete();
    EXPECT_FALSE(contact.GetUserContact());
    contact.Delete();
    EXPECT_TRUE(contact.IsDeleted());
  });
}

TEST_F(Contacts, UsersAndGroupsAreMadeOnlyWithAStoredContact) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact missing(CZulOID::MakeOID(local.GetServerLID(), 99999, Scope::Contact));
    // Stored, unlike the one above, but a plain object in a contact's handle. The two fail for
    // different reasons and must give the same error.
    const CZulContact notAContact(CZulObject(local, CZulACL::NoACL));
    for (const CZulContact& contact : {missing, notAContact}) {
      EXPECT_EQ(ErrorOf([&] { CZulGroup(local, "Team", 0, contact); }), Error::InvalidObject);
      // Looking for the name after each refusal shows that no group or user was left behind
      // without a contact.
      EXPECT_TRUE(CZulGroup::FindGroup("Team", local).IsNull()) << "refused and not made";
      EXPECT_EQ(ErrorOf([&] { CZulUser(local, "Ann", 0, contact, CZulServer::NoServer, CZulACL::NoACL); }),
                Error::InvalidObject);
      EXPECT_TRUE(CZulUser::FindUser("Ann", local).IsNull());
    }
  });
}

TEST_F(Contacts, TheContactOfADeletedUserIsNoUsersAndCanBeDeleted) {
  InClient([] {
    LogInAsAdministrator();
    const CZulUser ann = CZulUser::MakeUser(local, "Ann", /*orExisting=*/false);
    const CZulUser twin = CZulUser::MakeUser(local, "Twin", /*orExisting=*/false);
    const CZulContact contact = ann.GetContact();
    // Two users now share one contact, so deleting Ann must not release it while the twin is
    // there.
    twin.SetContact(contact);
    ann.Delete();
    EXPECT_TRUE(contact.GetUserContact()) << "the twin still has it";
    twin.Delete();
    EXPECT_FALSE(contact.GetUserContact());
    EXPECT_TRUE(contact.CanDelete());
    contact.Delete();
    EXPECT_TRUE(contact.IsDeleted());
  });
}

TEST_F(Contacts, ARecordedContactChangeIsMadeAgainOnReplay) {
  InClient([] {
    LogInAsAdministrator();
    const CZulUser ann = CZulUser::MakeUser(local, "Ann", /*orExisting=*/false);
    const CZulContact spare(local, CZulACL::NoACL);
    // The command is turned into a log entry and only replayed, never carried out directly, so the
    // new contact must come from the replay.
    CZulEntitySetContactCmdRep(ann, spare.GetDataID()).MakeLogEntry().Replay();
    EXPECT_TRUE(ann.GetContact() == spare);
  });
}

TEST_F(Contacts, TheUnixLoginGivesItsNewUserAContact) {
  InClient([] {
    // The test makes no user itself and leaves that to the login. The first name comes from there
    // too, so it is only checked to be present.
    const CZulUser user = CZulSession::LoginWin32();
    ASSERT_FALSE(user.IsNull());
    const CZulContact contact = user.GetContact();
    ASSERT_FALSE(contact.IsNull());
    EXPECT_FALSE(contact.GetFirstName().empty());
    EXPECT_TRUE(contact.GetUserContact());
  });
}

}  // namespace
}  // namespace zul::test
