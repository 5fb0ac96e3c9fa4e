/*
 * Runs CZulMemoryQuery over a few objects made on the local server and compares what comes back
 * with tables of expected titles or DIDs. The tests work inside InClient and build a Fixture
 * first, so that the session, attributes, events and contact exist before a query is executed.
 * Content is checked through Titles, which sorts and keeps repeats; the test of sorting reads the
 * titles in the order of the result instead. The last test holds memory queries and the static
 * attribute queries against text queries with the same meaning.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/query/CZulMemoryQuery.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulType.h>

#include "database/FirstRows.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using MemoryQuery = ServerTest;

const CZulServer& local = CZulServer::LocalServer;
constexpr LID kLocal = 1;

/// Four events, titled by the attributes that they have, and a contact with both attributes, which no query of
/// events finds.
struct Fixture {
  /// The administrator's session, open before anything is made.
  struct LoggedIn {
    // The member systemUser is initialized before this body runs, so the session is opened under
    // that scope, which then lasts as long as the Fixture.
    LoggedIn() {
      const CZulUser administrator(kLocal, kAdministratorDID);
      SessionStore::Open({{administrator, administrator}});
    }
    const CZulSystemUserScope systemUser;
  };

  Fixture() {
    // The event both is in the first two loops and ends with Alpha and Beta; neither is in none of
    // them and stays without attributes.
    for (const CZulEvent* event : {&onlyA, &both}) event->AddAttribute(CZulAttribute(a));
    for (const CZulEvent* event : {&onlyB, &both}) event->AddAttribute(CZulAttribute(b));
    for (const CZulType& type : {a, b}) contact.AddAttribute(CZulAttribute(type));
  }

  static CZulEvent Titled(const char* title) {
    const CZulEvent event(CZulEvent::Appointment, local, CZulACL::NoACL);
    event.SetTitle(title);
    return event;
  }
  static CZulType Attribute(const char* name) {
    return CZulType::MakeNewType(name, Scope::AttributeType, local, CZulType::NoType, CZulACL::NoACL);
  }

  // Members are initialized in the order of their declaration, so this one has to come first: the
  // types, events and contact below are made with the session already open.
  const LoggedIn administrator;
  const CZulType a = Attribute("Alpha"), b = Attribute("Beta");
  const CZulEvent onlyA = Titled("a"), onlyB = Titled("b"), both = Titled("ab"), neither = Titled("none");
  const CZulContact contact{local, CZulACL::NoACL};
};

using Expected = std::vector<std::string>;

/// The titles of the objects, sorted, and as often as they come.
Expected Titles(const CZulObjectListT<CZulObject>& objects) {
  Expected titles;
  // Wraps each object as an event to read its title, so the results passed in should hold events
  // alone. Repeats are kept, so an event that is returned twice makes the comparison fail.
  for (const CZulObject& object : objects) titles.push_back(CZulEvent(object).GetTitle().ToUtf8());
  // Makes the comparison independent of the order in which the objects came.
  std::ranges::sort(titles);
  return titles;
}

TEST_F(MemoryQuery, UnitesItsWithListsAndTakesOutItsNotLists) {
  InClient([] {
    const Fixture f;
    const CZulOIDListT<CZulType> none, a{f.a}, b{f.b}, ab{f.a, f.b};
    // In the third row the ALL list finds "a" and "ab" and the ANY list "ab" and "b"; the union
    // has "ab" once. In the fourth, NOT ALL of Alpha and Beta takes out just "ab", which has both,
    // while NOT ANY of Beta in the fifth takes out "b" and "ab".
    const struct {
      CZulOIDListT<CZulType> withAll, withAny, withNotAll, withNotAny;
      Expected expected;
    } rows[] = {
        {ab, none, none, none, {"ab"}},
        {none, ab, none, none, {"a", "ab", "b"}},
        {a, b, none, none, {"a", "ab", "b"}},
        {none, ab, ab, none, {"a", "b"}},
        {none, ab, none, b, {"a"}},
        {ab, ab, none, a, {"b"}},
        // NOT lists alone find nothing on a server that is only searched.
        {none, none, ab, none, {}},
        {none, none, none, a, {}},
        {none, none, none, none, {}},
    };
    for (const auto& row : rows) {
      // A new query for each row, since copies and reuse would carry settings over from the row
      // before.
      CZulMemoryQuery query;
      query.SetScope(Scope::Event);
      query.SetServers({local});
      query.SetWithAllTypes(row.withAll);
      query.SetWithAnyType(row.withAny);
      query.SetWithNotAllTypes(row.withNotAll);
      query.SetWithNotAnyType(row.withNotAny);
      // The streamed difference of pointers is the index of the row, counted from 0, which tells
      // the rows apart in a failure.
      EXPECT_EQ(Titles(query.Execute()), row.expected) << &row - rows;
    }
  });
}

TEST_F(MemoryQuery, SearchesTheChosenServersAndTakesAllFromAllFromServers) {
  InClient([] {
    const Fixture f;
    const CZulOIDListT<CZulServer> nowhere, here{local};
    const CZulOIDListT<CZulType> none, a{f.a};
    // A none-from server is not searched, whether it was named or came from the session, so the
    // second and third rows find nothing. In the row that excludes Alpha, "a" and "ab" go and "b"
    // and "none" stay. In the next, the ANY list alone would find "a" and "ab"; "b" and "none"
    // come from the all-from server.
    const struct {
      Scope scope;
      CZulOIDListT<CZulServer> servers, allFrom, noneFrom;
      CZulOIDListT<CZulType> withAny, withNotAny;
      Expected expected;
    } rows[] = {
        // No servers means those of the session, which has the local server.
        {Scope::Event, nowhere, nowhere, nowhere, a, none, {"a", "ab"}},
        {Scope::Event, here, nowhere, here, a, none, {}},
        {Scope::Event, nowhere, nowhere, here, a, none, {}},
        // An all-from server gives every event, less the excluded, even when it is a none-from server too.
        {Scope::Event, nowhere, here, nowhere, none, none, {"a", "ab", "b", "none"}},
        {Scope::Event, nowhere, here, here, none, a, {"b", "none"}},
        // A server both searched and all-from gives each event once.
        {Scope::Event, here, here, nowhere, a, none, {"a", "ab", "b", "none"}},
        // Without a kind nothing is found.
        {Scope::NoScope, here, here, nowhere, a, none, {}},
    };
    for (const auto& row : rows) {
      CZulMemoryQuery query;
      query.SetScope(row.scope);
      query.SetServers(row.servers);
      query.SetAllFromServers(row.allFrom);
      query.SetNoneFromServers(row.noneFrom);
      query.SetWithAnyType(row.withAny);
      query.SetWithNotAnyType(row.withNotAny);
      EXPECT_EQ(Titles(query.Execute()), row.expected) << &row - rows;
    }
  });
}

/// Keeps the events whose title is not "none", by title backwards.
class BackwardsByTitle : public CZulMemoryQuery {
 public:
  using CZulMemoryQuery::CZulMemoryQuery;

 protected:
  // The key is the title with its bytes reversed, which suits the ASCII titles used here. "ab"
  // becomes "ba" and so sorts after "b"; by the plain title it would come before it.
  CZulString GetSortKey(const CZulObject& object) override {
    std::string title = CZulEvent(object).GetTitle().ToUtf8();
    std::ranges::reverse(title);
    return CZulString(title);
  }
  bool Filter(const CZulObject& object) override { return CZulEvent(object).GetTitle() != CZulString("none"); }
};

TEST_F(MemoryQuery, FiltersAndSortsThroughTheSubclassOnlyWhenSorting) {
  InClient([] {
    const Fixture f;
    // With sorting off the two overrides have no effect: "none" is still in the result, although
    // Filter would refuse it.
    BackwardsByTitle query(/*sortEnabled=*/false);
    query.SetScope(Scope::Event);
    query.SetAllFromServers({local});
    EXPECT_EQ(Titles(query.Execute()), (Expected{"a", "ab", "b", "none"}));

    query.SetSortEnabled(true);
    // Titles would sort the order away that is being tested, so the titles are collected as they
    // come.
    std::vector<std::string> inOrder;
    for (const CZulObject& event : query.Execute()) inOrder.push_back(CZulEvent(event).GetTitle().ToUtf8());
    EXPECT_EQ(inOrder, (Expected{"a", "b", "ab"}));
  });
}

TEST_F(MemoryQuery, CopiesShareTheirSettings) {
  InClient([] {
    const Fixture f;
    CZulMemoryQuery query(/*sortEnabled=*/true);
    CZulMemoryQuery copy(query);
    // The settings are made on the copy and the first query is executed, so the expected "ab"
    // appears only if both work on the same settings.
    copy.SetScope(Scope::Event);
    copy.SetWithAllTypes({f.a, f.b});
    EXPECT_EQ(Titles(query.Execute()), Expected{"ab"});
    EXPECT_TRUE(query.GetSortEnabled());
  });
}

/// The DIDs of the objects, each once.
std::set<DID> DIDsOf(const CZulObjectListT<CZulObject>& objects) {
  // A set drops order and repeats, so two queries agree when they find the same objects, however
  // they return them. The LID is left out, which is enough while the objects are all on the local
  // server.
  std::set<DID> dids;
  for (const CZulObject& object : objects) dids.insert(object.GetDataID());
  return dids;
}

TEST_F(MemoryQuery, AgreesWithTheQueriesThatSayTheSame) {
  InClient([] {
    const Fixture f;
    const CZulOIDListT<CZulType> ab{f.a, f.b};
    using AttributeQuery = CZulObjectListT<CZulObject> (*)(Scope, const CZulServer&, const CZulOIDListT<CZulType>&);
    // The counts follow from the four events: three have at least one of the attributes, one has
    // both, one has neither, and three lack at least one.
    const struct {
      const char* text;
      AttributeQuery cached;
      size_t found;
    } rows[] = {
        {"events [any attributes (_Alpha, _Beta)]", CZulQuery::AnyAttributeQuery, 3},
        {"events [all attributes (_Alpha, _Beta)]", CZulQuery::AllAttributeQuery, 1},
        {"events [not any attributes (_Alpha, _Beta)]", CZulQuery::NotAnyAttributeQuery, 1},
        {"events [not all attributes (_Alpha, _Beta)]", CZulQuery::NotAllAttributeQuery, 3},
    };
    for (const auto& row : rows) {
      const std::set<DID> stored = DIDsOf(CZulQuery(row.text, local).Execute());
      // Checked against a fixed count first, so that two queries which both find nothing do not
      // pass as agreeing.
      EXPECT_EQ(stored.size(), row.found) << row.text;
      EXPECT_EQ(DIDsOf(row.cached(Scope::Event, local, ab)), stored) << row.text;
    }
    // No kind means every kind: the contact too.
    std::set<DID> everyKind = DIDsOf(CZulQuery(rows[0].text, local).Execute());
    // The text query finds events alone, so the contact, which has both attributes, is added by
    // hand.
    everyKind.insert(f.contact.GetDataID());
    EXPECT_EQ(DIDsOf(CZulQuery::AnyAttributeQuery(Scope::NoScope, local, ab)), everyKind);

    CZulMemoryQuery withAll, withAny;
    // Both queries need a kind, because a memory query without one finds nothing.
    for (CZulMemoryQuery* query : {&withAll, &withAny}) {
      query->SetScope(Scope::Event);
      query->SetServers({local});
    }
    withAll.SetWithAllTypes(ab);
    withAny.SetWithAnyType(ab);
    // rows[1] is the text for all attributes and rows[0] the one for any, so the order of the
    // table matters here.
    EXPECT_EQ(DIDsOf(withAll.Execute()), DIDsOf(CZulQuery(rows[1].text, local).Execute()));
    EXPECT_EQ(DIDsOf(withAny.Execute()), DIDsOf(CZulQuery(rows[0].text, local).Execute()));
  });
}

}  // namespace
}  // namespace zul::test
