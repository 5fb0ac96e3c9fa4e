/*
 * Checks how temporary objects are built, copied, assigned and changed, and what they hold after
 * each step. Most tests log in as the administrator, build an object on the local server, change
 * it through one handle and read it back, sometimes through another handle to see whether the two
 * share their contents. One test looks below the public readers at the stored lists, and another
 * needs no object at all because it calls a static function.
 */
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulProject.h>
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
#include "support/StringDump.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using Temporaries = ServerTest;
using Temporary = CZulTempObjectTemplate<CZulObject>;

const CZulServer& local = CZulServer::LocalServer;

CZulUser Administrator() { return CZulUser(local.GetServerLID(), kAdministratorDID); }

/// The administrator, logged in without the system user's leave.
void LogInAsAdministrator() {
  // The scope ends with this function, so it covers the opening of the session and nothing that
  // the test does afterwards.
  const CZulSystemUserScope systemUser;
  SessionStore::Open({{Administrator(), Administrator()}});
}

CZulAttribute Category(const char* name) { return CZulAttribute(LocalType(name, Scope::AttributeType)); }

TEST_F(Temporaries, ANewOneIsUnfiledWithoutADIDAndHasTheUsersDefaultList) {
  InClient([] {
    LogInAsAdministrator();
    const Temporary object(Scope::Object, local, CZulACL::NoACL);
    EXPECT_TRUE(object.IsTemporary());
    EXPECT_TRUE(object.IsValid());
    EXPECT_EQ(object.GetDataID(), 0U);
    const CZulAttributeList attributes = object.GetAttributes(/*excludePrivate=*/false);
    ASSERT_EQ(attributes.size(), 1);
    EXPECT_TRUE(attributes[0] == CZulAttribute(CZulKeyword::Unfiled, local));
    // The object was built with NoACL, which here means that the list comes from the user's
    // default and not that the object has none.
    EXPECT_TRUE(object.GetACL() == Administrator().GetDefaultACL());
    EXPECT_TRUE(object.GetKeywords(/*excludePrivate=*/false).empty());
  });
}

TEST_F(Temporaries, ACopyOfATemporaryIsTheSameOneUnlessForced) {
  InClient([] {
    LogInAsAdministrator();
    // The scope is Project and not the plain Object, so that the check of the forced copy's scope
    // below can tell a kept scope from a default one.
    const Temporary original(Scope::Project, local, CZulACL::NoACL);
    const Temporary shared(original, /*force=*/false);
    const Temporary separate(original, /*force=*/true);
    const CZulStringKeyword title(CZulKeyword::Title, "Plan", local);
    // Added after both copies were made: the unforced one passes it on to the original, and the
    // forced one must not show it.
    shared.AddKeyword(title);
    EXPECT_TRUE(original.FindKeyword(title));
    EXPECT_FALSE(separate.FindKeyword(title));
    // The same check in the other direction: a change of the separate copy must leave the
    // original's title at "Plan".
    separate.AddKeyword(CZulStringKeyword(CZulKeyword::Title, "Draft", local));
    EXPECT_EQ(original.GetStringKeywordValue(CZulKeyword::Title), "Plan");
    EXPECT_TRUE(separate.IsTemporary());
    EXPECT_EQ(separate.GetScope(), Scope::Project);
    // Forcing a copy of no object gives a null handle and does not make a new, empty object.
    EXPECT_TRUE(Temporary(CZulObject::NoObject, /*force=*/true).IsNull());
  });
}

TEST_F(Temporaries, AssigningOneTemporaryToAnotherOnlyRebinds) {
  InClient([] {
    LogInAsAdministrator();
    const Temporary first(Scope::Object, local, CZulACL::NoACL);
    Temporary second(Scope::Object, local, CZulACL::NoACL);
    second = first;
    // The value is added after the assignment. Had the assignment copied the contents, `second`
    // would still read as empty here; it sees "Acme" because both handles now name one object.
    first.AddKeyword(CZulStringKeyword(CZulKeyword::Company, "Acme", local));
    EXPECT_EQ(second.GetStringKeywordValue(CZulKeyword::Company), "Acme");
  });
}

/// "_Unfiled" is there exactly while no other category of the object's server is.
TEST_F(Temporaries, AreUnfiledExactlyWhileTheyHaveNoCategory) {
  InClient([] {
    LogInAsAdministrator();
    const Temporary object(Scope::Object, local, CZulACL::NoACL);
    const CZulAttribute unfiled(CZulKeyword::Unfiled, local);
    const CZulAttribute clients = Category("Clients");
    object.AddAttribute(clients);
    EXPECT_FALSE(object.GetAttributes(false).contains(unfiled));
    object.RemoveAttribute(clients);
    EXPECT_TRUE(object.GetAttributes(false).contains(unfiled));
    object.SetAttributes(CZulAttributeList{clients, Category("Suppliers")});
    // Exactly two, so "_Unfiled" is not added beside the categories that were set.
    EXPECT_EQ(object.GetAttributes(false).size(), 2);
    // An empty list is accepted, but the object does not end up without a category: "_Unfiled"
    // comes back as the only one.
    object.SetAttributes(CZulAttributeList{});
    EXPECT_TRUE(object.GetAttributes(false) == CZulAttributeList{unfiled});
  });
}

TEST_F(Temporaries, SetKeywordsReplacesEveryValueNativeOnesToo) {
  InClient([] {
    LogInAsAdministrator();
    const Temporary object(Scope::Object, local, CZulACL::NoACL);
    // The values are chosen to cover both kinds of storage: one of a type made here, which is kept
    // in m_Keywords, and two native ones, which are reached through m_NativeIndex and
    // m_NativeValues.
    const CZulStringKeyword nickname(LocalType("Nickname", Scope::StringType), "Bo");
    object.AddKeyword(nickname);
    object.AddKeyword(CZulStringKeyword(CZulKeyword::Company, "Acme", local));
    object.AddKeyword(CZulIntKeyword(CZulKeyword::Priority, 2, local));
    const CZulKeywordList replacement{CZulStringKeyword(CZulKeyword::Company, "Zenith", local)};
    object.SetKeywords(replacement);
    // The whole list is compared, which shows at once that the nickname and the priority are gone
    // and that "Zenith" took the place of "Acme".
    EXPECT_TRUE(object.GetKeywords(/*excludePrivate=*/false) == replacement);
    object.SetKeywords(CZulKeywordList{});
    const CZulObjectOIDRepReadAccessor data(object);
    // The index and the values have to be cleared together: a place left in the index would refer
    // to a value that is no longer in m_NativeValues.
    for (const uint8_t place : data->m_NativeIndex) EXPECT_EQ(place, CZulObjectRep::kNoValue);
    EXPECT_TRUE(data->m_NativeValues.empty());
    EXPECT_TRUE(data->m_Keywords.empty());
  });
}

TEST_F(Temporaries, RemoveEveryValueOfATypeOrOneThatEqualsTheirs) {
  InClient([] {
    LogInAsAdministrator();
    const Temporary object(Scope::Object, local, CZulACL::NoACL);
    const CZulType nickname = LocalType("Nickname", Scope::StringType);
    const CZulStringKeyword alias(LocalType("Alias", Scope::StringType), "B");
    for (const char* name : {"Bo", "Bob", "Bobby"}) object.AddKeyword(CZulStringKeyword(nickname, name));
    object.AddKeyword(alias);
    object.AddKeyword(CZulStringKeyword(CZulKeyword::Company, "Acme", local));
    // Only the type of the argument counts in this call: "Bo", "Bob" and "Bobby" all go, which
    // gives 3, and the alias stays because its type differs.
    EXPECT_EQ(object.RemoveKeywordsP(CZulStringKeyword(nickname, "")), 3);
    // Here the text counts as well. "Zenith" does not equal the stored "Acme", so nothing is
    // removed, and the next call can still find "Acme" and remove it.
    EXPECT_FALSE(object.RemoveKeywordP(CZulStringKeyword(CZulKeyword::Company, "Zenith", local)));
    EXPECT_TRUE(object.RemoveKeywordP(CZulStringKeyword(CZulKeyword::Company, "Acme", local)));
    EXPECT_TRUE(object.GetKeywords(/*excludePrivate=*/false) == CZulKeywordList{alias});
  });
}

TEST_F(Temporaries, TakeValuesOfTheirOwnServerAndTheLocalOneOnly) {
  InClient([] {
    LogInAsAdministrator();
    const Temporary object(Scope::Object, local, CZulACL::NoACL);
    // The system user's scope ends with the lambda, so the additions below run under the
    // administrator's login alone.
    const CZulType elsewhere = [] {
      const CZulSystemUserScope systemUser;
      const CZulType type = LocalType("Elsewhere", Scope::StringType);
      // A type that another server owns, as a peer's copy would be.
      return CZulType(type.GetLocationID() + 40, type.GetDataID(), Scope::StringType);
    }();
    EXPECT_EQ(ErrorOf([&] { object.AddKeywordP(CZulStringKeyword(elsewhere, "x")); }), Error::InvalidType);
    // The acceptable value comes first on purpose. The call must refuse the list as a whole, and
    // the check below that the object is still empty shows that "Acme" was not kept either.
    const CZulKeywordList mixed{CZulStringKeyword(CZulKeyword::Company, "Acme", local),
                                CZulStringKeyword(elsewhere, "x")};
    EXPECT_EQ(ErrorOf([&] { object.AddKeywordsP(mixed); }), Error::InvalidType);
    EXPECT_TRUE(object.GetKeywords(/*excludePrivate=*/false).empty());
  });
}

TEST_F(Temporaries, NumberNewValuesAfterTheHighestOfTheirType) {
  InClient([] {
    const CZulType nickname = LocalType("Nickname", Scope::StringType);
    CZulStringKeyword first(nickname, "Bo");
    first.SetSequence(0);
    CZulStringKeyword later(nickname, "Bob");
    later.SetSequence(4);
    const CZulStringKeyword other(LocalType("Alias", Scope::StringType), "B");
    EXPECT_EQ(CZulObject::CalcSequenceNumber(nickname, CZulKeywordList{}), 0);
    // The highest sequence of the type is 4, so the next is 5. The list is out of order, so going
    // by its last nickname (0) would give 1, and counting the nicknames would give 2. The alias is
    // of another type and has no say.
    EXPECT_EQ(CZulObject::CalcSequenceNumber(nickname, CZulKeywordList{later, first, other}), 5);
  });
}

TEST_F(Temporaries, DumpTheirIdentifierAndThatTheyAreTemporary) {
  InClient([] {
    LogInAsAdministrator();
    const Temporary object(Scope::Object, local, CZulACL::NoACL);
    // The server's number is read at run time, as it is part of the expected text; the 0 after it
    // is the data identifier of a temporary object.
    const std::string lid = std::to_string(local.GetServerLID());
    // With `minimum` the dump is the identifier line alone and ends in a line break; the full dump
    // goes on with the class on the same line.
    EXPECT_EQ(Dumped(minimum, object), "CZulObject:  OID: " + lid + ",0 (temporary).\n");
    EXPECT_EQ(Dumped(object), "CZulObject:  OID: " + lid + ",0 (temporary).   Class: (unknown)");
    EXPECT_EQ(CZulObject::NoObject.GetDecoratedName(), "O<NoObject>");
  });
}

}  // namespace
}  // namespace zul::test
