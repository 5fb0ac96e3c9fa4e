/*
 * Runs whole-list changes of an object's keywords and categories in a client, then compares the
 * object, the notices it raised and the rows in the database with what is expected. Where the
 * database is queried, the client part hands the object's DID out of InClient, and the server is
 * stopped before the query. Values and ValueRows give the two views of one list, from the client
 * and from the tables.
 */
#include <string>

#include <zul/directory/CZulUser.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "servers/SessionStore.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectLists = ServerTest;

CZulStringKeyword Tag(const char* text) { return CZulStringKeyword(LocalType("Tag", Scope::StringType), text); }
CZulStringKeyword Company(const char* text) {
  return CZulStringKeyword(Predefined::Company, text, CZulServer::LocalServer);
}

/// Every value's text, the object's list first, with the sequence of those that have one: "blue 0 Acme ".
std::string Values(const CZulObject& object) {
  // Needed even while a user is logged in: the test with Ben expects "lots" here, a value that his
  // own session can't find.
  const AsAdministrator administrator;
  std::string texts;
  for (const CZulKeyword& keyword : object.GetKeywords(/*excludePrivate=*/false)) {
    texts += CZulStringKeyword(keyword).GetValue().ToUtf8() + " ";
    // The company goes without a number because it is kept in the _Company column of ZULObjects,
    // not as a row of ZULValues. Only the type of the empty company counts in the comparison.
    if (!(keyword.GetType() == Company("").GetType())) texts += std::to_string(keyword.GetSequence()) + " ";
  }
  return texts;
}

std::string ValueRows(DID did) {
  // Sorted by text and not by sequence, so "amber|1|1" is expected ahead of "blue|0|1".
  return "select StringValue, SequenceNumber, Local from ZULValues where Column_Type = 3 and Record_DID = " +
         std::to_string(did) + " order by StringValue";
}

TEST_F(ObjectLists, ANewListTakesThePlaceOfTheOldAndNumbersItsValuesFromNothing) {
  const DID did = InClient([] {
    const AsAdministrator administrator;
    const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
    object.AddKeyword(Tag("red"));
    object.AddKeyword(Tag("green"));
    object.AddKeyword(Tag("blue"));
    // Blue was the third tag added, so the 0 that it has after SetKeywords shows that numbering
    // began again.
    object.RemoveKeyword(Tag("red"));
    // Opened after the single adds and the removal, so that only the changes by SetKeywords are
    // heard.
    Listener listener(Notification::ObjectChanged, object, /*polled=*/true);
    object.SetKeywords({Tag("blue"), Tag("amber"), Company("Acme")});
    EXPECT_EQ(Values(object), "blue 0 amber 1 Acme ");
    // Green goes, amber and Acme come, and still there is one notice for the whole list.
    EXPECT_EQ(listener.Poll(), Heard{"ObjectChanged " + std::to_string(object.GetDataID()) + " 0"});
    // Reordering alone changes nothing: no notice comes, and after the restart blue is still 0 and
    // amber 1.
    object.SetKeywords({Company("Acme"), Tag("amber"), Tag("blue")});
    EXPECT_EQ(listener.Poll(), Heard{}) << "the same values in another order";
    return object.GetDataID();
  });
  KillServer();
  InClient(
      [](DID object) {
        EXPECT_EQ(Values(CZulObject::FindObject(CZulServer::GetLocalLID(), object, /*mustExist=*/true)),
                  "blue 0 amber 1 Acme ");
      },
      did);
  StopServer();
  EXPECT_EQ(Query(ValueRows(did)), (Rows{"amber|1|1", "blue|0|1"}));
  EXPECT_EQ(Query("select _Company from ZULObjects where OID_DID = " + std::to_string(did)), Rows{"Acme"});
}

TEST_F(ObjectLists, ValuesThatTheUserMayNotReadAreCarriedOver) {
  const DID did = InClient([] {
    CZulObject object;
    CZulUser ben;
    CZulStringKeyword secret;
    {
      // This scope must end before Ben's session opens, or SetKeywords would not be tried with his
      // rights alone.
      const AsAdministrator administrator;
      ben = CZulUser(CZulServer::LocalServer, "Ben", CZulEntity::kAllRights, CZulContact(), CZulServer::NoServer,
                     CZulACL::NoACL);
      CZulACL shown;
      shown.PermitRead(ben);
      // Ben's new list takes out red and puts in blue, so he needs both delete and create on the
      // type.
      shown.PermitCreate(ben);
      shown.PermitDelete(ben);
      CZulType("Tag", Scope::StringType, CZulServer::LocalServer, CZulType::NoType, shown);
      CZulACL hidden;
      hidden.DenyRead(ben);
      const CZulType salary("Salary", Scope::StringType, CZulServer::LocalServer, CZulType::NoType, hidden);
      secret = CZulStringKeyword(salary, "lots");
      CZulACL acl;
      acl.PermitRead(ben);
      acl.PermitModify(ben);
      object = CZulObject(CZulServer::LocalServer, acl);
      object.AddKeyword(secret);
      object.AddKeyword(Tag("red"));
    }
    const CZulStringKeyword blue = Tag("blue");
    SessionStore::Open({{ben, ben}});
    // Ben can't see the value, so he can't be expected to name it in the list that he sets.
    EXPECT_FALSE(object.FindKeyword(secret));
    object.SetKeywords({blue});
    // Red was readable and is dropped; "lots" stays though the list lacks it. Both have 0 because
    // each type numbers its own values.
    EXPECT_EQ(Values(object), "lots 0 blue 0 ");
    return object.GetDataID();
  });
  StopServer();
  EXPECT_EQ(Query(ValueRows(did)), (Rows{"blue|0|1", "lots|0|1"}));
}

TEST_F(ObjectLists, CategoriesAreSetAsAWholeWithUnfiledWhereNoneIsLeft) {
  const DID did = InClient([] {
    const AsAdministrator administrator;
    const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
    const CZulAttribute work(LocalType("Work", Scope::AttributeType));
    const CZulAttribute home(LocalType("Home", Scope::AttributeType));
    const CZulAttribute unfiled(Predefined::Unfiled, CZulServer::LocalServer);
    object.SetAttributes({work, home});
    EXPECT_TRUE(object.GetAttribute(unfiled).IsNull());
    EXPECT_EQ(object.GetAttributes(/*excludePrivate=*/false).size(), 2);
    // An empty list doesn't leave the object without a category: Unfiled takes the place of work
    // and home.
    object.SetAttributes({});
    EXPECT_EQ(object.GetAttributes(/*excludePrivate=*/false), CZulAttributeList{unfiled});
    object.SetAttributes({home});
    return object.GetDataID();
  });
  StopServer();
  // One row proves that setting home also removed Unfiled; had it stayed, the count would be 2.
  EXPECT_EQ(Query("select count(*) from ZULValues where Column_Type = 2 and Record_DID = " + std::to_string(did)),
            Rows{"1"});
}

TEST_F(ObjectLists, RemovingThePrivateValuesAndCategoriesKeepsTheShared) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
    const auto privateType = [](const char* name, Scope scope) {
      return CZulType(name, scope, CZulServer::LocalServer, CZulType::NoType, CZulACL::NoACL, /*isInternal=*/false,
                      /*isLocal=*/false, /*isPrivate=*/true);
    };
    const CZulAttribute mine(privateType("Mine", Scope::AttributeType));
    const CZulAttribute work(LocalType("Work", Scope::AttributeType));
    // Each list gets one shared and one private entry, so the test sees both what goes and what
    // stays.
    object.SetKeywords({Tag("red"), CZulStringKeyword(privateType("Diary", Scope::StringType), "secret")});
    object.SetAttributes({mine, work});
    object.RemovePrivateKeywords();
    object.RemovePrivateAttributes();
    EXPECT_EQ(Values(object), "red 0 ");
    EXPECT_EQ(object.GetAttributes(/*excludePrivate=*/false), CZulAttributeList{work});
  });
}

}  // namespace
}  // namespace zul::test
