/*
 * Checks what an object's readers answer for a user with given rights, and that reading leaves the
 * object's stored lists in place. Each test body runs through InClient and, as a rule, builds its
 * temporary objects and access lists as the administrator. Where access matters, it then logs in
 * as Ben, so that the same object is asked with his rights. The login in force at a call decides
 * its answer, so the order of LogIn, construction and reading matters throughout. The last test
 * also compares Ben's answers with those given under the system user's scope.
 */
#include <utility>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "database/FirstRows.h"
#include "objects/CZulObjectRep.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectReaders = ServerTest;
using Temporary = CZulTempObjectTemplate<CZulObject>;

const CZulServer& local = CZulServer::LocalServer;

CZulUser Administrator() { return CZulUser(local.GetServerLID(), kAdministratorDID); }

/// A user with these rights of its own, made or found.
CZulUser Ben(int32_t rights) {
  // The scope lasts until the function returns and covers both the making of the user and the
  // change of his rights. In the loop below Ben himself is still logged in when this is called for
  // the second and later cases.
  const AsAdministrator administrator;
  const CZulUser ben(local, "Ben", rights, CZulContact(), CZulServer::NoServer, CZulACL::NoACL);
  // The user may already exist with the rights of an earlier case: the second case passes 0 after
  // the first gave him ReadObject.
  ben.SetRights(rights);
  return ben;
}

/// The administrator's list, which lets `reader` read when `lets` says so.
CZulACL ListLetting(const CZulUser& reader, bool lets) {
  CZulACL acl(Administrator(), nullptr, /*intern=*/false);
  // Without the permit the list simply does not mention the reader, so a refusal comes from a
  // missing entry and not from an explicit denial.
  if (lets) acl.PermitRead(reader);
  return acl;
}

// The loop below asks for the same two names in each case, so the list is set on every call and
// replaces the one that the previous case left on the type.
CZulType TypeLetting(const char* name, Scope kind, const CZulUser& reader, bool lets) {
  const AsAdministrator administrator;
  const CZulType type = LocalType(name, kind);
  type.SetACL(ListLetting(reader, lets));
  return type;
}

/// Every reader answers the same question: the right to read objects, the object's list and the type's list must all
/// let the user read a value. Where one does not, the value is left out and nothing is raised.
TEST_F(ObjectReaders, LeaveOutWhatTheUserMayNotRead) {
  InClient([] {
    // The first row is the control, in which everything lets Ben read. Each other row withdraws
    // exactly one of the three permissions, so a failure points to the check named in `refusal`.
    const struct {
      const char* refusal;
      int32_t rights;
      bool objectLets;
      bool typeLets;
    } cases[] = {
        {"none", CZulEntity::ReadObject, true, true},
        {"the right to read objects", 0, true, true},
        {"the object's list", CZulEntity::ReadObject, false, true},
        {"the type's list", CZulEntity::ReadObject, true, false},
    };
    for (const auto& [refusal, rights, objectLets, typeLets] : cases) {
      const CZulUser ben = Ben(rights);
      const CZulType nickname = TypeLetting("Nickname", Scope::StringType, ben, typeLets);
      const CZulType circle = TypeLetting("Circle", Scope::AttributeType, ben, typeLets);
      const CZulStringKeyword value(nickname, "Bo");
      // The previous case ended with Ben logged in, and the object has to be filled by someone who
      // may change it.
      LogIn(Administrator());
      const Temporary object(Scope::Object, local, ListLetting(ben, objectLets));
      object.AddKeyword(value);
      object.AddAttribute(CZulAttribute(circle));
      LogIn(ben);
      // `refusal` is a plain character pointer; the string_view makes this a comparison of text
      // and not of addresses.
      const bool seen = std::string_view(refusal) == "none";
      EXPECT_EQ(object.FindKeyword(value), seen) << refusal;
      EXPECT_EQ(object.GetFirstKeyword(value).IsNull(), !seen) << refusal;
      EXPECT_EQ(object.GetKeywords(value).size(), seen ? 1 : 0) << refusal;
      EXPECT_EQ(object.GetKeywords(/*excludePrivate=*/false).size(), seen ? 1 : 0) << refusal;
      EXPECT_EQ(object.GetKeywords(Scope::StringType).size(), seen ? 1 : 0) << refusal;
      EXPECT_EQ(object.GetAttribute(CZulAttribute(circle)).IsNull(), !seen) << refusal;
      EXPECT_EQ(object.GetAttributes(/*excludePrivate=*/false).contains(CZulAttribute(circle)), seen) << refusal;
      // The type is named here by its name with a leading underscore. A value that Ben may not
      // read gives the same empty text as a value that is missing, so the caller cannot tell the
      // two apart.
      EXPECT_EQ(object.GetStringKeywordValue("_Nickname"), seen ? "Bo" : "") << refusal;
    }
  });
}

// Unlike the readers of values, which leave things out silently, this one raises an error. Ben has
// the right to read objects in both calls, so only the object's list makes the difference;
// std::nullopt means that nothing was raised.
TEST_F(ObjectReaders, TheLastModifierTakesTheRightToReadTheObject) {
  InClient([] {
    const CZulUser ben = Ben(CZulEntity::ReadObject);
    LogIn(Administrator());
    const Temporary hidden(Scope::Object, local, ListLetting(ben, false));
    const Temporary open(Scope::Object, local, ListLetting(ben, true));
    LogIn(ben);
    EXPECT_EQ(ErrorOf([&] { hidden.GetLastModifier(); }), Error::NoReadAccess);
    EXPECT_EQ(ErrorOf([&] { open.GetLastModifier(); }), std::nullopt);
  });
}

TEST_F(ObjectReaders, ListNativeValuesOfAKindFirstAndTheHomePhoneBeforeTheWorkPhone) {
  InClient([] {
    LogIn(Administrator());
    const Temporary contact(Scope::Object, local, CZulACL::NoACL);
    const CZulPhoneKeyword mobile(LocalType("Car phone", Scope::PhoneType), "555 0300");
    // The numbers are added in the reverse of the expected order: car, work, home go in and home,
    // work, car come out. An answer in order of insertion would therefore fail.
    contact.AddKeyword(mobile);
    contact.AddKeyword(CZulPhoneKeyword(CZulKeyword::Work_Phone, "555 0200", local));
    contact.AddKeyword(CZulPhoneKeyword(CZulKeyword::Home_Phone, "555 0100", local));
    const CZulKeywordList phones = contact.GetKeywords(Scope::PhoneType);
    // An assertion and not an expectation, because the lines below index the list and must not run
    // on a shorter one.
    ASSERT_EQ(phones.size(), 3);
    EXPECT_EQ(CZulPhoneKeyword(phones[0]).GetValue(), "555 0100");
    EXPECT_EQ(CZulPhoneKeyword(phones[1]).GetValue(), "555 0200");
    EXPECT_EQ(CZulPhoneKeyword(phones[2]).GetValue(), "555 0300");
  });
}

TEST_F(ObjectReaders, AStringValueIsEmptyWhenMissingAndAnUnknownTypeIsRefused) {
  InClient([] {
    LogIn(Administrator());
    const Temporary object(Scope::Object, local, CZulACL::NoACL);
    EXPECT_EQ(object.GetStringKeywordValue(CZulKeyword::Company), "");
    object.AddKeyword(CZulStringKeyword(CZulKeyword::Company, "Acme", local));
    EXPECT_EQ(object.GetStringKeywordValue(CZulKeyword::Company), "Acme");
    EXPECT_EQ(object.GetStringKeywordValue("_Company"), "Acme");
    // A value that is no text reads as empty.
    object.AddKeyword(CZulIntKeyword(CZulKeyword::Priority, 2, local));
    EXPECT_EQ(object.GetStringKeywordValue(CZulKeyword::Priority), "");
    // A known type without a value reads as empty, but a name that belongs to no type raises an
    // error, so a misspelt field name does not pass for a missing value.
    EXPECT_EQ(ErrorOf([&] { object.GetStringKeywordValue("_No_Such_Field"); }), Error::InvalidTypeName);
  });
}

TEST_F(ObjectReaders, ThePrimaryCategoryOfAnObjectWithoutOneIsUnfiled) {
  InClient([] {
    LogIn(Administrator());
    const Temporary object(Scope::Object, local, CZulACL::NoACL);
    const CZulAttribute unfiled(CZulKeyword::Unfiled, local);
    EXPECT_TRUE(object.GetPrimaryAttribute() == unfiled);
    // A category of its own stands in for the missing choice.
    const CZulAttribute clients(LocalType("Clients", Scope::AttributeType));
    object.AddAttribute(clients);
    EXPECT_TRUE(object.GetPrimaryAttribute() == clients);
  });
}

// Readers share the read lock, so a reader must take the object's lists as they are, also where another handle shares
// one: a copy of its own would replace the list under the other readers, who may be walking it.
TEST_F(ObjectReaders, ReadTheListsOfTheObjectWithoutCopyingThem) {
  InClient([] {
    LogIn(Administrator());
    const Temporary object(Scope::Object, local, CZulACL::NoACL);
    const CZulStringKeyword nickname(LocalType("Pet name", Scope::StringType), "Bo");
    const CZulAttribute clients(LocalType("Clients", Scope::AttributeType));
    object.AddKeyword(nickname);
    object.AddAttribute(clients);
    // Gives the addresses of the first element of each list, which change if a list moves to
    // storage of its own. std::as_const selects the const index operator, so the measuring itself
    // does not ask for a writable element. The accessor is gone when the lambda returns and is not
    // held while the readers run.
    const auto storage = [&] {
      const CZulObjectOIDRepReadAccessor data(object);
      return std::pair(&std::as_const(data->m_Keywords)[0], &std::as_const(data->m_Attributes)[0]);
    };
    // These second handles must stay alive until the final comparison. They make the lists shared,
    // the case in which a reader asking for write access would get a copy, and they keep the old
    // storage occupied so that a copy cannot land at the same address.
    const auto [keywords, attributes] = [&] {
      const CZulObjectOIDRepReadAccessor data(object);
      return std::pair(data->m_Keywords, data->m_Attributes);
    }();
    const auto before = storage();

    EXPECT_FALSE(object.GetKeyword(nickname).IsNull());
    EXPECT_TRUE(object.FindKeyword(nickname));
    EXPECT_FALSE(object.GetFirstKeyword(nickname).IsNull());
    EXPECT_EQ(object.GetKeywords(nickname).size(), 1);
    EXPECT_EQ(object.GetKeywords(Scope::StringType).size(), 1);
    EXPECT_FALSE(object.GetKeywords(/*excludePrivate=*/false).empty());
    EXPECT_FALSE(object.GetAttribute(clients).IsNull());
    EXPECT_FALSE(object.GetAttributes(/*excludePrivate=*/false).empty());
    EXPECT_EQ(storage(), before);
    EXPECT_TRUE(keywords.contains(nickname));
    EXPECT_TRUE(attributes.contains(clients));
  });
}

/// Each predicate needs the entity right and the object's list; a value also needs its type's list.
TEST_F(ObjectReaders, TellInAdvanceWhatTheUserMayDo) {
  InClient([] {
    const CZulUser ben = Ben(CZulEntity::ReadObject | CZulEntity::ModifyObject);
    const CZulType open = TypeLetting("Open note", Scope::StringType, ben, false);
    // Both types start with a list that does not mention Ben; only "Open note" and the private
    // type are given permits below.
    const CZulType closed = TypeLetting("Closed note", Scope::StringType, ben, false);
    const CZulType privateNote = [] {
      const AsAdministrator administrator;
      return CZulType::MakeMatchingType("Private note", Scope::StringType, local, CZulType::NoType, CZulACL::NoACL,
                                        /*isInternal=*/false, /*isLocal=*/false, /*isPrivate=*/true);
    }();
    {
      const AsAdministrator administrator;
      for (const CZulType& type : {open, privateNote}) {
        // The list is changed in a local variable, and SetACL then puts it on the type. The create
        // and delete permits together are enough for both CanAddKeyword and CanReplaceKeyword
        // below.
        CZulACL acl = type.GetACL();
        acl.PermitCreate(ben);
        acl.PermitDelete(ben);
        type.SetACL(acl);
      }
    }
    CZulACL readOnly = ListLetting(ben, true);
    // Starts as a copy of the read-only list, and the permit added next stays out of `readOnly`,
    // as the refusal of theirs.CanModify() shows.
    CZulACL modifiable = readOnly;
    modifiable.PermitModify(ben);
    LogIn(Administrator());
    const Temporary mine(Scope::Object, local, modifiable);
    const Temporary theirs(Scope::Object, local, readOnly);
    LogIn(ben);
    EXPECT_TRUE(mine.CanRead());
    EXPECT_TRUE(mine.CanModify());
    EXPECT_FALSE(theirs.CanModify());
    // Ben's own rights are to read and modify objects, and the list permits him the same two, so
    // deleting and changing access are refused.
    EXPECT_FALSE(mine.CanDelete());
    EXPECT_FALSE(mine.CanModifyAccess());
    EXPECT_TRUE(mine.CanAddKeyword(open));
    EXPECT_TRUE(mine.CanReplaceKeyword(open));
    // `mine` lets Ben modify it, so this refusal can come only from the type. The next line is the
    // reverse: the type permits him and the object does not.
    EXPECT_FALSE(mine.CanAddKeyword(closed)) << "the type's list";
    EXPECT_FALSE(theirs.CanAddKeyword(open)) << "the object's list";
    EXPECT_TRUE(theirs.CanAddKeyword(privateNote)) << "a private type of the local server needs no leave to modify";
    // Only a handle with another location number is built; no such type is made on any server.
    const CZulType elsewhere(open.GetLocationID() + 40, open.GetDataID(), Scope::StringType);
    // Lasts to the end of the test, so the refusals that depend on Ben's rights have to be checked
    // before it. Under it the answers for theirs.CanModify() and for the closed type turn from
    // refusal to leave, while the foreign type stays refused, since that rule is about servers and
    // not about rights.
    const CZulSystemUserScope systemUser;
    EXPECT_TRUE(theirs.CanModify());
    EXPECT_TRUE(theirs.CanAddKeyword(closed));
    EXPECT_FALSE(theirs.CanAddKeyword(elsewhere)) << "a third server's type";
  });
}

}  // namespace
}  // namespace zul::test
