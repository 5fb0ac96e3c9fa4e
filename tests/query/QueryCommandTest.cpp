/*
 * Runs select statements through the query command and checks which objects come back, in what
 * order, and what the object cache holds afterwards. Most tests pass a lambda to InClient, log a
 * user in there, make events and compare the data IDs that RunQuery brings. Between client runs
 * some tests read or change the database directly with Query, so a later client meets rows that
 * differ from what an earlier one left. IDs travel between these runs as return values and
 * arguments. The statement adaptation test calls the dialects directly, and the last two tests
 * work with peer servers.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulQueryParseException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDIDMap.h>

#include "commands/query/QueryCommand.h"
#include "database/Dialect.h"
#include "database/Records.h"
#include "objects/CZulObjectRep.h"
#include "servers/SessionStore.h"
#include "support/Cluster.h"
#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

const CZulServer& local = CZulServer::LocalServer;

/// Times matter where the zone is east of Greenwich; the server takes the zone of the test when it starts.
class QueryCommand : public ServerTest {
 protected:
  // The base class is constructed before this body runs, so the zone holds for what starts after
  // construction. It is set for the whole process and is not put back here.
  QueryCommand() { setenv("TZ", "Asia/Tokyo", /*overwrite=*/1); }
};

CZulUser Administrator() { return CZulUser::Administrator(local); }

/// The object columns, then `rest`.
std::string Select(const std::string& rest) {
  // The column list comes first because rows are read back as whole objects. A select without
  // these columns ends in Error::ODBC, as BadSQLRaisesTheDatabaseErrorAndReturnsNothing shows,
  // while extra columns after them do no harm.
  return std::string("select ") + CZulODBCObjectRecord::kColumns + " from ZULObjects " + rest;
}

// Sends the statement as a command to the local server and takes the results from the command once
// SendLocal has returned. A refused or failing statement leaves through an exception, which the
// tests catch with ErrorOf.
CZulObjectListT<CZulObject> RunQuery(const std::string& sql) {
  CZulQueryCmd command{CZulIString(CZulString(sql)), local.GetServerLID()};
  command.SendLocal();
  return command->Results();
}

// Keeps the order and any duplicates, so comparing the result with a vector checks the sequence
// and the count as well as the membership.
std::vector<DID> DIDsOf(const CZulObjectListT<CZulObject>& objects) {
  std::vector<DID> dids;
  for (const CZulObject& object : objects) dids.push_back(object.GetDataID());
  return dids;
}

// The event is made first and titled afterwards, so its title is a separate change. Without an ACL
// argument it gets CZulACL::NoACL.
CZulEvent EventTitled(const char* title, const CZulACL& acl = CZulACL::NoACL) {
  const CZulEvent event(CZulEvent::Meeting, local, acl);
  event.SetTitle(title);
  return event;
}

/// As the cache holds it, without asking the server.
std::string CachedTitle(const CZulObject& object) {
  const CZulObjectOIDRepReadAccessor data(object, /*fetch=*/false);
  const CZulKeyword title = data->GetNative(NativeSlot::Title);
  // An object without a title gives "", the same as an empty title would, so callers compare with
  // titles that aren't empty.
  return title.IsNull() ? "" : CZulStringKeyword(title).GetValue().ToUtf8();
}

// Looks at the type of each attribute and ignores its value. Like CachedTitle it reads with fetch
// off, so it tells what is in the cache at that moment.
bool HasCachedAttribute(const CZulObject& object, const CZulType& type) {
  const CZulObjectOIDRepReadAccessor data(object, /*fetch=*/false);
  for (const CZulAttribute& attribute : data->m_Attributes) {
    if (attribute.GetType() == type) return true;
  }
  return false;
}

// The same statement runs twice. The administrator's run proves that all three events match; Ben's
// run must then lose Q2 and leave Q3 before Q1. The pattern 'q%' finds titles with a capital Q
// because titles are compared without case.
TEST_F(QueryCommand, LeavesOutWhatTheUserMayNotReadAndKeepsTheOrder) {
  InClient([] {
    LogIn(Administrator());
    const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
    CZulACL readable;
    readable.SetOwner(Administrator());
    readable.PermitRead(ben);
    CZulACL secret;
    secret.SetOwner(Administrator());
    secret.SetAccess(ben, /*permit=*/false, CZulACE::kAllAccess);
    const CZulEvent first = EventTitled("Q1", readable);
    const CZulEvent hidden = EventTitled("Q2", secret);
    const CZulEvent third = EventTitled("Q3", readable);
    const std::string sql = Select("where _Title like 'q%' order by _Title desc");

    EXPECT_EQ(DIDsOf(RunQuery(sql)), (std::vector{third.GetDataID(), hidden.GetDataID(), first.GetDataID()}));
    LogIn(ben);
    EXPECT_EQ(DIDsOf(RunQuery(sql)), (std::vector{third.GetDataID(), first.GetDataID()}));
  });
}

// Q1 and Q3 may be read by everyone, while Q2 has an ACL that permits nobody. The returned vector
// holds Q1, Q2, Q3 and Ben, in that order, and the second client relies on these positions.
TEST_F(QueryCommand, KeepsWhatEveryoneMayReadWhoeverTheOwnerIs) {
  const auto made = InClient([] {
    LogIn(Administrator());
    const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
    CZulACL open;
    open.SetOwner(CZulUser::Nobody);
    open.PermitRead(CZulGroup::Everyone(local));
    CZulACL closed;
    closed.SetOwner(CZulUser::Nobody);
    // Nobody owns what the system makes.
    const CZulSystemUserScope systemUser;
    const CZulEvent unowned = EventTitled("Q1", open);
    const CZulEvent hidden = EventTitled("Q2", closed);
    const CZulEvent orphaned = EventTitled("Q3", open);
    // A query waits until the rows are written.
    RunQuery(Select("where _Title like 'q%'"));
    return std::vector{unowned.GetDataID(), hidden.GetDataID(), orphaned.GetDataID(), ben.GetDataID()};
  });
  // Checks the starting point: an event owned by Nobody is stored with owner 0. Otherwise the
  // query below would not be testing an unowned row.
  EXPECT_EQ(Query("select Owner_DID from ZULObjects where OID_DID = " + std::to_string(made[0])), Rows{"0"});
  // The owner of this one was never a user here.
  Query("update ZULObjects set Owner_DID = 4242 where OID_DID = " + std::to_string(made[2]));
  InClient(
      [](const std::vector<DID>& dids) {
        // Ben is found again by the ID from the first client, dids[3]. He must get Q1, whose owner
        // is 0, and Q3, whose owner 4242 is unknown, but not Q2.
        LogIn(CZulUser::FindUser(local.GetServerLID(), dids[3]));
        EXPECT_EQ(DIDsOf(RunQuery(Select("where _Title like 'q%' order by _Title"))), (std::vector{dids[0], dids[2]}));
      },
      made);
}

TEST_F(QueryCommand, FindsAnEventSavedJustBeforeIt) {
  InClient([] {
    LogIn(Administrator());
    // A query that overtook the write could still succeed once by luck, so the save and the query
    // are repeated. The titles are all alike, which is why each round selects by data ID.
    for (int round = 0; round < 20; ++round) {
      const CZulEvent event = EventTitled("Just saved");
      const std::string sql = Select("where OID_DID = " + std::to_string(event.GetDataID()));
      EXPECT_EQ(DIDsOf(RunQuery(sql)), std::vector{event.GetDataID()});
    }
  });
}

// Goes through three cases: an object changed after a query, a row stamped later than the cached
// copy, and a row stamped earlier. The first two leave the newest data in the cache, and the third
// must leave the cache alone.
TEST_F(QueryCommand, KeepsNewerCachedDataAndRebuildsFromANewerRowWithItsValues) {
  const auto stored = InClient([] {
    LogIn(Administrator());
    const CZulType clients(CZulString("Clients"), Scope::AttributeType, local, CZulType::NoType, CZulACL::NoACL);
    const CZulEvent event = EventTitled("Review");
    const std::string sql = Select("where OID_DID = " + std::to_string(event.GetDataID()));
    RunQuery(sql);
    event.SetTitle("Review moved");
    event.AddAttribute(CZulAttribute(clients));
    // This query runs right after the title change and the new attribute, so whatever it brings
    // must not push either of them out of the cache.
    const CZulObjectListT<CZulObject> found = RunQuery(sql);
    EXPECT_EQ(DIDsOf(found), std::vector{event.GetDataID()});
    EXPECT_EQ(CachedTitle(event), "Review moved");
    EXPECT_TRUE(HasCachedAttribute(event, clients));
    return event.GetDataID();
  });
  const std::string where = " where OID_DID = " + std::to_string(stored);
  // The year 2999 makes the row newer than the copy made by the test, which forces a rebuild. The
  // title changes along with it so that the rebuild can be seen.
  Query("update ZULObjects set _Title = 'Changed', xTimestamp = '2999-01-01 00:00:00.000'" + where);
  InClient(
      [](DID did) {
        LogIn(Administrator());
        const CZulType clients = CZulType::FindType(CZulType::MakeInternalName("Clients"), local);
        const CZulObject event(CZulOID::FindOID(local.GetServerLID(), did, /*mustExist=*/true));
        RunQuery(Select("where OID_DID = " + std::to_string(did)));
        EXPECT_EQ(CachedTitle(event), "Changed");
        EXPECT_TRUE(HasCachedAttribute(event, clients)) << "a rebuild reads the value rows too";
        // The lookup by attribute must still lead to the event after the rebuild, besides the
        // attribute being present in the cached object itself.
        EXPECT_TRUE(CZulType::FindObjectsWithAny(local, {clients}).FindDID(did));
      },
      stored);
  // Now the row is older than the copy rebuilt from the 2999 stamp. The next client must still see
  // "Changed", so that copy has to outlast the client that caused the rebuild.
  Query("update ZULObjects set _Title = 'Old', xTimestamp = '2001-01-01 00:00:00.000'" + where);
  InClient(
      [](DID did) {
        LogIn(Administrator());
        const CZulObject event(CZulOID::FindOID(local.GetServerLID(), did, /*mustExist=*/true));
        RunQuery(Select("where OID_DID = " + std::to_string(did)));
        EXPECT_EQ(CachedTitle(event), "Changed") << "an older row replaces nothing";
      },
      stored);
}

TEST_F(QueryCommand, BringsManyRowsInTheStatementsOrder) {
  InClient([] {
    LogIn(Administrator());
    std::vector<DID> made;
    for (int count = 0; count < 1200; ++count)
      made.push_back(CZulEvent(CZulEvent::Meeting, local, CZulACL::NoACL).GetDataID());
    // Reversing the order of creation gives descending IDs only if each new event gets a higher ID
    // than the one before. The comparison also needs these 1200 events to be the only objects that
    // the type condition matches.
    const std::vector<DID> descending(made.rbegin(), made.rend());
    EXPECT_EQ(DIDsOf(RunQuery(Select("where OID_Type = 16 order by OID_DID desc"))), descending);
  });
}

TEST_F(QueryCommand, RunsOnlyOneSelect) {
  InClient([] {
    LogIn(Administrator());
    // The title itself contains a semicolon, so the accepted statements have to carry one inside a
    // literal, where it must not count as the end of the statement.
    const CZulEvent event = EventTitled("a;b");
    // Each text must fail with InvalidCommand, before the database could report an error of its
    // own. "selected" starts with the right letters but is another word. Comments are refused
    // outside literals even when nothing follows them, and so are an unclosed quote and a trailing
    // null character, which the std::string keeps as part of its length.
    const std::string refused[] = {
        "",
        "delete from ZULObjects",
        "  update ZULObjects set _Title = 'x'",
        "selected from ZULObjects",
        "select 1; delete from ZULObjects",
        "select 1 -- and the rest",
        "select 1 /* and the rest */",
        "select 'a' || 'b'; drop table ZULValues",
        // Quoting that one engine reads otherwise than the check would, so that ";" is outside the quotes after all.
        Select("where _Title = E'\\'' ; delete from ZULObjects ; select '1'"),
        Select("where _Title = $$'$$ ; delete from ZULObjects ; select $$'$$"),
        "select 1 as [x'] ; delete from ZULObjects ; select 1 as [']",
        "select 1 as `x'` ; delete from ZULObjects ; select 1 as `'`",
        Select("where _Title = 'a;b"),
        std::string("select 1") + '\0',
        // One select that makes a table.
        std::string("select ") + CZulODBCObjectRecord::kColumns + " into Copied from ZULObjects",
    };
    for (const std::string& text : refused) {
      SCOPED_TRACE(text);
      EXPECT_EQ(ErrorOf([&] { RunQuery(text); }), Error::InvalidCommand);
    }
    // Here the same characters stand inside literals, where a doubled quote such as 'it''s' does
    // not end the text. The substr(6) cuts off "select" so that the word can be put back in
    // capitals after white space.
    const std::string accepted[] = {
        Select("where _Title = 'a;b'"),
        Select("where _Title = 'a;b' or _Title = '--' or _Title = '/*' or _Title = 'it''s; -- /*'"),
        "\n\tSELECT" + Select("where _Title = 'a;b'").substr(6),
        // A backslash escapes nothing, whatever the site's settings.
        Select("where _Title = 'a;b\\' or _Title = 'a;b'"),
        Select("where _Title = 'a;b' and ZULObjects.xTimestamp > {ts'2000-01-01 00:00:00'}"),
        // Columns after the object's own are not read.
        std::string("select ") + CZulODBCObjectRecord::kColumns + ", 7, _Title from ZULObjects where _Title = 'a;b'",
    };
    for (const std::string& text : accepted) {
      SCOPED_TRACE(text);
      EXPECT_EQ(DIDsOf(RunQuery(text)), std::vector{event.GetDataID()});
    }
  });
  // One row is left, so none of the deletes among the refused texts took effect.
  EXPECT_EQ(Query("select count(*) from ZULObjects where _Title = 'a;b'"), Rows{"1"});
}

TEST_F(QueryCommand, ReadsABackslashAsItselfWhateverTheSiteSays) {
  if (!Cluster()) GTEST_SKIP() << "Only PostgreSQL may be set to read a backslash as an escape.";
  InClient([] { LogIn(Administrator()); });
  Query(
      "do $$ begin execute format('alter database %I set standard_conforming_strings = off', current_database()); "
      "end $$");
  RestartServer();
  InClient([] {
    LogIn(Administrator());
    const CZulEvent event = EventTitled("a\\");
    // The first literal ends right after the backslash. Were the backslash an escape, that quote
    // would belong to the text, the literal would run on to the next quote, and ") or (1 = 1"
    // would be read as SQL instead of as a title.
    CZulQuery query("events [_title = 'a\\', _title != ') or (1 = 1']", local);
    EXPECT_EQ(DIDsOf(query.Execute()), std::vector{event.GetDataID()});
  });
}

TEST_F(QueryCommand, BadSQLRaisesTheDatabaseErrorAndReturnsNothing) {
  InClient([] {
    LogIn(Administrator());
    // These all start as a single select and so get past the InvalidCommand check. They fail
    // later, through an unknown column, missing object columns and a brace form that the dialects
    // can't adapt.
    const std::string texts[] = {
        Select("where NoSuchColumn = 1"),
        "select OID_Type from ZULObjects",
        Select("where _Title = {oid '1@2@3'}"),
    };
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      EXPECT_EQ(ErrorOf([&] { RunQuery(text); }), Error::ODBC);
    }
  });
}

TEST_F(QueryCommand, ComparesWithoutCaseAndOrdersNullsFirstOnEveryEngine) {
  InClient([] {
    LogIn(Administrator());
    const CZulEvent untitled(CZulEvent::Meeting, local, CZulACL::NoACL);
    const CZulEvent lower = EventTitled("a\\b");
    const CZulEvent upper = EventTitled("B");
    // Limits each statement to the three events made here. The same condition goes into the
    // subselect further down, so that max sees no other titles.
    const std::string mine = "where OID_DID in (" + std::to_string(untitled.GetDataID()) + ", " +
                             std::to_string(lower.GetDataID()) + ", " + std::to_string(upper.GetDataID()) + ")";
    const DID none = untitled.GetDataID();
    const DID a = lower.GetDataID();
    const DID b = upper.GetDataID();
    // By character code "B" (66) would come before "a\b" (97). Without case the order is a\b, then
    // B, and the untitled event comes first going up and last going down.
    EXPECT_EQ(DIDsOf(RunQuery(Select(mine + " order by _Title"))), (std::vector{none, a, b}));
    EXPECT_EQ(DIDsOf(RunQuery(Select(mine + " order by _Title desc, OID_DID"))), (std::vector{b, a, none}));
    EXPECT_EQ(DIDsOf(RunQuery(Select(mine + " and _Title = 'b'"))), std::vector{b});
    // The SQL pattern is A\%, with the backslash as an ordinary character and % as the wildcard,
    // so it matches a\b. If the backslash were an escape, the pattern would ask for the text "A%"
    // and find nothing.
    EXPECT_EQ(DIDsOf(RunQuery(Select(mine + " and _Title like 'A\\%'"))), std::vector{a});
    EXPECT_EQ(DIDsOf(RunQuery(Select(mine + " and _Title = (select max(_Title) from ZULObjects " + mine + ")"))),
              std::vector{b});
  });
}

TEST_F(QueryCommand, RunsAQueryObjectsStatementAndKeepsItsErrors) {
  InClient([] {
    LogIn(Administrator());
    const CZulEvent inside = EventTitled("Inside");
    // The two events start half an hour either side of midnight on 4 January. A lower bound nine
    // hours late, the distance of the fixture's zone from UTC, would lose Inside, and one nine
    // hours early would let Before in.
    inside.SetDateTime(Between("2027-01-04 00:30", "2027-01-04 01:00"));
    const CZulEvent before = EventTitled("Before");
    before.SetDateTime(Between("2027-01-03 23:30", "2027-01-04 00:00"));
    CZulQuery query("events [start(_Time_Range) between {d '2027-01-04'} and {d '2027-01-11'}]", local);
    EXPECT_EQ(DIDsOf(query.Execute()), std::vector{inside.GetDataID()});
    EXPECT_TRUE(query.GetSQL().ToUtf8().starts_with("select"));

    // One query object is reused from here on. This text gets through parsing and fails in the
    // database, the next fails in parsing, and the last must work with no message left over from
    // the failure.
    query.SetQuery("events [_Title = {oid '1@2@3'}]");
    EXPECT_EQ(ErrorOf([&] { query.Execute(); }), Error::ODBC);
    query.SetQuery("events [_Title =]");
    EXPECT_FALSE(query.Parse(/*throwOnError=*/false));
    EXPECT_FALSE(query.GetParseErrorMessage().ToUtf8().empty());
    EXPECT_EQ(ErrorOf([&] { query.Execute(); }), Error::QueryParse);
    query.SetQuery("events [_Title = 'inside']");
    EXPECT_TRUE(query.Parse(/*throwOnError=*/true));
    EXPECT_EQ(query.GetParseErrorMessage().ToUtf8(), "");
    EXPECT_EQ(DIDsOf(query.Execute()), std::vector{inside.GetDataID()});
  });
}

// A statement as it is generated, with the text expected for each engine.
struct Adapted {
  const char* generated;
  const char* sqlite;
  const char* postgresql;
};

TEST(GeneratedStatements, AreAdaptedToTheEngineOutsideTheirLiterals) {
  // Dates become timestamps at midnight, and times get the day 0001-01-01. PostgreSQL needs escape
  // '' after a like with a literal, to make the backslash plain, and explicit null placement,
  // since it sorts nulls last going up. SQLite already puts them first and needs collate nocase
  // instead. A like against a column stays as it is, and so does everything inside a literal.
  const Adapted cases[] = {
      {"select 1 where a = {d '2027-01-04'} or b < {ts'2027-01-04 10:00:00'} or c = {t '09:30:00'}",
       "select 1 where a = '2027-01-04 00:00:00.000' or b < '2027-01-04 10:00:00.000' or c = '0001-01-01 09:30:00.000'",
       "select 1 where a = '2027-01-04 00:00:00.000' or b < '2027-01-04 10:00:00.000' or c = '0001-01-01 "
       "09:30:00.000'"},
      {"select 1 where _Title like 'it''s%' and x not LIKE '{d ''2027-01-04''}'",
       "select 1 where _Title like 'it''s%' and x not LIKE '{d ''2027-01-04''}'",
       "select 1 where _Title like 'it''s%' escape '' and x not LIKE '{d ''2027-01-04''}' escape ''"},
      {"select 1 where a like b order by _Title, max(t1.StringValue) desc , x.y asc",
       "select 1 where a like b order by _Title collate nocase, max(t1.StringValue) collate nocase desc , x.y collate "
       "nocase asc",
       "select 1 where a like b order by _Title nulls first, max(t1.StringValue) desc nulls last , x.y asc nulls "
       "first"},
      {"select (select 1 order by a) from t ORDER BY 'order by' DESC\n",
       "select (select 1 order by a collate nocase) from t ORDER BY 'order by' collate nocase DESC\n",
       "select (select 1 order by a nulls first) from t ORDER BY 'order by' DESC nulls last\n"},
  };
  const Dialect& sqlite = *Dialect::Find("SQLite");
  const Dialect& postgresql = *Dialect::Find("PostgreSQL");
  for (const Adapted& adapted : cases) {
    SCOPED_TRACE(adapted.generated);
    EXPECT_EQ(sqlite.AdaptGenerated(adapted.generated), adapted.sqlite);
    EXPECT_EQ(postgresql.AdaptGenerated(adapted.generated), adapted.postgresql);
  }
  // A brace form the dialect has no translation for yields no statement at all, instead of one
  // with the braces left in.
  EXPECT_EQ(sqlite.AdaptGenerated("select 1 where a = {oid '1@2@3'}"), std::nullopt);
  EXPECT_EQ(postgresql.AdaptGenerated("select 1 where a = {fn ucase('x')}"), std::nullopt);
}

using QueryFromPeers = PeerServerTest;

TEST_F(QueryFromPeers, AreRefusedAndRunNothing) {
  m_B.Start();
  // The time stamps are part of the snapshot, so a row that was merely written again would show up
  // as well as one added or removed.
  const Rows objects = m_B.Query("select OID_DID, xTimestamp from ZULObjects");
  const RawPeer peer(m_B.Port());
  peer.Send(Command("CZulQueryCmdRep", Little(0)));
  peer.EndSending();
  const std::optional<RawReply> reply = peer.Answer();
  // Must stop the test when no reply came, because the next line dereferences it.
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->failure, static_cast<uint32_t>(Error::InvalidCommand));
  EXPECT_EQ(m_B.Query("select OID_DID, xTimestamp from ZULObjects"), objects);
}

// Returns the first type on that server with this name, or NoType if there is none.
CZulType TypeNamed(LID lid, const char* name) {
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString(name)) return type;
  }
  return CZulType::NoType;
}

std::string Decorated(const CZulType& type) {
  // Two numbers of at most eight hex digits make 20 characters with the punctuation, 21 with the
  // final null, so 32 is enough. Data ID 26 at location 255 gives T<1A@FF>.
  char name[32];
  std::snprintf(name, sizeof name, "T<%X@%X>", type.GetDataID(), type.GetLocationID());
  return name;
}

using RemoteAttributes = PeerServerTest;

// B makes its two types before A is introduced to it. A then parses a query that names both of
// them and one type of its own, and the query is not executed. B's list must hold just its own two
// types, and the local list must stay empty.
TEST_F(RemoteAttributes, AreKeptForQueriesByTheirOwnServerOnceAQueryNamesThem) {
  m_B.InClient([] {
    LocalType("Clients", Scope::AttributeType);
    LocalType("Suppliers", Scope::AttributeType);
  });
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        const CZulType clients = TypeNamed(lid, "Clients");
        const CZulType suppliers = TypeNamed(lid, "Suppliers");
        const CZulType partners = LocalType("Partners", Scope::AttributeType);
        CZulQuery query(CZulString("events [any attributes (" + Decorated(clients) + ", " + Decorated(partners) + ", " +
                                   Decorated(suppliers) + ")]"),
                        local);
        EXPECT_TRUE(query.Parse(/*throwOnError=*/true));
        EXPECT_EQ(query.GetAttributeList().size(), 3u);
        // The query asks B's copy for a run, which keeps the user-contact attribute too whenever it gets there.
        const DID userContact = CZulKeyword::GetKeywordDIDFromID(Predefined::User_Contact);
        std::vector<DID> kept;
        for (const CZulType& type : Server(lid).GetQueryTypes()) {
          if (type.GetDataID() != userContact) kept.push_back(type.GetDataID());
        }
        // Both lists are sorted because the comparison is about which types are kept, not about
        // their order.
        std::ranges::sort(kept);
        std::vector<DID> named{clients.GetDataID(), suppliers.GetDataID()};
        std::ranges::sort(named);
        EXPECT_EQ(kept, named);
        EXPECT_TRUE(local.GetQueryTypes().empty()) << "the local server keeps its own types anyway";
      },
      b);
}

}  // namespace
}  // namespace zul::test
