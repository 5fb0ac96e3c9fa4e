/*
 * Checks what queries find, how they sort, whose rights they obey, how they fail and which SQL
 * they write. All tests but the last store the fixture inside a client, log the administrator in
 * and then run query texts, through Found or through CZulQuery where they need the error, the
 * statement or the objects. The last stores its data in one client and queries it in another, with
 * the server stopped in between and afterwards, so that it can count the rows of the database
 * itself.
 */
#include <optional>
#include <string>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulQueryParseException.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "query/CZulQueryParseTree.h"
#include "query/QueryFixture.h"
#include "support/Dates.h"

namespace zul::test {
namespace {

using Queries = QueryTest;
using testing::ElementsAreArray;
using testing::UnorderedElementsAreArray;

const CZulServer& local = CZulServer::LocalServer;

// The names are those that NameOf gives. Their order matters only when ExpectFinds is told so.
struct Case {
  std::string query;
  std::vector<std::string> finds;
};

/// The local server's decorated name, and a type's.
std::string Decorated(const CZulOID& oid) { return oid.GetDecoratedName().ToUtf8(); }

// Both matchers compare the number of names as well, so an object returned twice, as a join might
// do, fails just like a missing one.
void ExpectFinds(const std::vector<Case>& cases, bool inOrder) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // Caught for each case, so that one query that raises does not keep the rest of the table from
    // running.
    try {
      if (inOrder) {
        EXPECT_THAT(Found(c.query), ElementsAreArray(c.finds));
      } else {
        EXPECT_THAT(Found(c.query), UnorderedElementsAreArray(c.finds));
      }
    } catch (const CZulException& exception) {
      ADD_FAILURE() << "raised " << exception.what();
    }
  }
}

// Pins the meaning of conditions. Commas at the top level mean that all must hold. A plain
// condition on a type leaves out objects without a value of it: "It's done" has no seats, so even
// _Seats not in (2, 3, 12) does not find it. That is why the test for a null cost stands inside
// any(), where the missing value is kept as null. Class names, type names and texts are compared
// without regard to case.
TEST_F(Queries, FindEachObjectThatTheirConditionsHold) {
  InClient([] {
    const QueryFixture f = QueryFixture::Store();
    LogInAs(f.administrator);
    // Decorated names belong to the stored types and server, so they are read after Store and
    // built into the texts.
    const std::string organiser = Decorated(f.organiser);
    // Seats are 12 for Planning, 2 for Night handover, 8 for Standup, 6 for Budget review and 3
    // for Secret. Multiplication binds first: _Seats - 2 * 3 = 2 holds for 8, as 8 - 6 = 2, and
    // with parentheses (8 - 2) * 3 = 18. In the nested case Night handover matches by its room,
    // and Planning by being catered with a score of 4.5; Standup costs 0 but is not catered, so it
    // stays out.
    ExpectFinds(
        {
            {"EVENTS [_seats = 8]", {"Standup"}},
            {"events [_Seats != 8, _Seats <= 6, _Seats >= 3]", {"Budget review", "Secret"}},
            {"events [_Seats < 3]", {"Night handover"}},
            {"events [_Seats + 1 = 3]", {"Night handover"}},
            {"events [_Seats - 2 * 3 = 2]", {"Standup"}},
            {"events [(_Seats - 2) * 3 = 18]", {"Standup"}},
            {"events [_Seats / 4 = 3]", {"Planning"}},
            {"events [-_Seats < -10]", {"Planning"}},
            {"events [_Seats not in (2, 3, 12)]", {"Standup", "Budget review"}},
            {"events [_Room in ('BOARD ROOM')]", {"Budget review"}},
            {"events [_Seats between 6 and 8]", {"Standup", "Budget review"}},
            {"events [_Room like '%o%']", {"Budget review", "It's done"}},
            {"events [_Room not like 'h%']", {"Night handover", "Budget review", "It's done"}},
            {"events [_Room = 'Bob''s office']", {"It's done"}},
            {"events [_Room like '%''%']", {"It's done"}},
            {"events [any(_Cost is null)]", {"Night handover", "Secret", "It's done"}},
            {"events [_Cost is not null]", {"Planning", "Standup", "Budget review"}},
            {"events [_Cost >= 99.5, _Score = 3]", {"Budget review"}},
            {"events [_Catered = 0]", {"Standup"}},
            {"events [_Due > {d '2027-01-07'}, _Due < {d '2027-01-09'}]", {"Budget review"}},
            {"contacts [_Calls < {t '12:00:00'}]", {"Ann Archer"}},
            {"contacts [_Calls between {t '16:00:00'} and {t '17:00:00'}]", {"Bob Baker"}},
            // Midnight of the 5th here is 18:30 of the 4th in GMT: the handover is on the 5th, the planning is not.
            {"events [start(_Time_Range) >= {d '2027-01-05'}, finish(_Time_Range) <= {ts '2027-01-05 09:15:00'}]",
             {"Night handover", "Standup"}},
            {"events [start(_Time_Range) < {ts '2027-01-05 00:30:00.000'}]", {"Planning"}},
            {"events [finish(_Time_Range) = {ts '2027-01-07 13:00:00'}]", {"Secret"}},
            {"contacts [finish(_Away) > {d '2027-01-06'}]", {"Bob Baker"}},
            {"events [dataid(" + organiser + ") is not null]", {"Budget review"}},
            {"events [locationid(_Organiser) = " + std::to_string(local.GetServerLID()) + "]", {"Budget review"}},
            // Inside ANY, whatever lies below it joins optionally, ALL too.
            {"events [any(_Room = 'Desk', all(_Catered = 1, any(_Score > 4, _Cost = 0)))]",
             {"Night handover", "Planning"}},
            {"events [all(_Room = 'Hall', any(_Seats > 10, _Seats < 4))]", {"Planning", "Secret"}},
            {"events [any(all(_Seats > 5, _Seats < 9), _Room like 'b%')]", {"Standup", "Budget review", "It's done"}},
            {"events [any attributes (_Urgent, _Archived)]", {"Planning", "Standup", "Budget review", "It's done"}},
            {"events [not any keywords (_Seats)]", {"It's done"}},
            {"events [all attributes (_Archived), _Room != 'Board room']", {"It's done"}},
            {"events [not all attributes (_Urgent, _Archived), any keywords (_Cost)]", {"Planning", "Standup"}},
            // A name of ALL that is also joined optionally, or is native, still filters.
            {"events [all keywords (_Cost), any(_Cost = 0, _Seats = 2)]", {"Standup"}},
            {"events [all keywords (_Cost), select (_Cost)]", {"Planning", "Standup", "Budget review"}},
            {"contacts [all keywords (_Company)]", {"Ann Archer"}},
            {"events [_Description like '%numbers%']", {"Budget review"}},
            {"resources [_Seats > 2]", {"Room 4"}},
            {"resources [from (" + Decorated(local) + ")]", {"Room 4"}},
            {"contacts [from (" + Decorated(local) + ", " + Decorated(local) + "), _Last_Name = 'archer']",
             {"Ann Archer"}},
            {"contacts [select (_Calls, _Away, _Calls)]", {"Ann Archer", "Bob Baker"}},
            {"events [_Seats = 2] and whatever follows", {"Night handover"}},
            {"distribution lists", {}},
            {"projects [_Seats > 0]", {}},
        },
        /*inOrder=*/false);
  });
}

// Compares results in exact order, so each case needs an order without ties. Rooms repeat, since
// three events are in "Hall", and the second column decides among those.
TEST_F(Queries, SortByEachColumnInEitherDirection) {
  InClient([] {
    const QueryFixture f = QueryFixture::Store();
    LogInAs(f.administrator);
    // Starts before all the others and ends after them, so that no order by starts passes for one by finishes.
    const CZulEvent week(CZulEvent::Meeting, local, CZulACL::NoACL);
    week.SetTitle("All week");
    week.SetDateTime(Between("2027-01-04 08:00:00", "2027-01-08 20:00:00"));
    // The only room in small letters, which comes first when case is ignored, and last when it is not.
    week.AddKeyword(CZulStringKeyword(f.room, "annex"));
    // By room the order is annex, Board room, Bob's office, Desk, Hall; within Hall the titles
    // give Planning, Secret, Standup. With _Room desc the rooms turn round but these three do not,
    // as a direction belongs to its own column. With _Seats asc as second column Hall gives 3, 8,
    // 12, which is Secret, Standup, Planning; "All week" and "It's done" have no seats and drop
    // out.
    ExpectFinds(
        {
            {"events [order by (_Room, _Title)]",
             {"All week", "Budget review", "It's done", "Night handover", "Planning", "Secret", "Standup"}},
            {"events [order by (_Room desc, _Title)]",
             {"Planning", "Secret", "Standup", "Night handover", "It's done", "Budget review", "All week"}},
            {"events [order by (_Seats)]", {"Night handover", "Secret", "Budget review", "Standup", "Planning"}},
            // Sorting by a type leaves out what has no value of it.
            {"events [order by (_Room desc, _Seats asc)]",
             {"Secret", "Standup", "Planning", "Night handover", "Budget review"}},
            {"events [order by (_Title ascending)]",
             {"All week", "Budget review", "It's done", "Night handover", "Planning", "Secret", "Standup"}},
            {"events [_Seats > 2, order by (start(_Time_Range) descending)]",
             {"Secret", "Budget review", "Standup", "Planning"}},
            {"events [order by (finish(_Time_Range))]",
             {"Planning", "Night handover", "Standup", "Budget review", "Secret", "It's done", "All week"}},
            {"events [order by (start(_Time_Range))]",
             {"All week", "Planning", "Night handover", "Standup", "Budget review", "Secret", "It's done"}},
            // A range sorts by both of its ends, each in the direction asked.
            {"events [order by (_Time_Range desc)]",
             {"It's done", "Secret", "Budget review", "Standup", "Night handover", "Planning", "All week"}},
            {"events [any(_Score > 1), order by (_Score desc)]", {"Planning", "Budget review", "Night handover"}},
            {"contacts [order by (_Calls desc)]", {"Bob Baker", "Ann Archer"}},
            {"contacts [order by (_First_Name desc)]", {"Bob Baker", "Ann Archer"}},
        },
        /*inOrder=*/true);
  });
}

TEST_F(Queries, LeaveOutWhatTheUserMayNotRead) {
  InClient([] {
    const QueryFixture f = QueryFixture::Store();
    // One query object runs for both users, so the second result shows that rights are applied at
    // each Execute, by the session open then, and not fixed when the query is made.
    CZulQuery hall("events [_Room = 'Hall']", local);
    LogInAs(f.administrator);
    EXPECT_THAT(NamesOf(hall.Execute()), UnorderedElementsAreArray({"Planning", "Standup", "Secret"}));
    LogInAs(f.ben);
    EXPECT_THAT(NamesOf(hall.Execute()), UnorderedElementsAreArray({"Planning", "Standup"}));
    // Five of the six events: "Secret" is missing even though no condition names it.
    EXPECT_EQ(Found("events").size(), 5U);
  });
}

// What a failed parse must report. The position counts characters from 0: in "events []" the
// closing bracket is at 8. When the text ends too early the position is its length, 18 for "events
// [_Seats = 1".
struct Refusal {
  std::string query;
  int code;
  int position;
  std::string message;
};

// Puts depth copies of open before inner and as many of close after it: "any(", "x", ")" and 2
// give any(any(x)).
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST_F(Queries, ThatDoNotParseSayWhyAndWhere) {
  InClient([] {
    const QueryFixture f = QueryFixture::Store();
    LogInAs(f.administrator);
    // The nested cases fail on entering level 201. Each "any(" has four characters, so the
    // position is 8 + 201 * 4 = 812, and it is the same at depth 1000, because parsing stops
    // there. With "(" it is 8 + 201 = 209. In "-(" the minus and the parenthesis each count as a
    // level, so 101 pairs are already too many and fail at 209 as well. There is no "or" or "<>"
    // in the language: parsing stops before them and misses the closing bracket.
    const std::vector<Refusal> refusals = {
        {"attachments", 2, 0, "Unrecognized object class begins query"},
        {"events [_Seats = 1", 1, 18, "Missing final closing brace in query"},
        {"events [_Seats <> 1]", 1, 14, "Missing final closing brace in query"},
        {"events [_Seats = 1 or _Seats = 2]", 1, 18, "Missing final closing brace in query"},
        {"events []", 22, 8, "Unrecognized type name"},
        {"events [_Colour = 1]", 22, 8, "Unrecognized type name."},
        {"events [start(_Seats) > 1]", 34, 14, "Expecting DateTimeRange Keyword within START clause"},
        {"events [_Urgent = 1]", 23, 8, "Cannot query for attribute values"},
        {"events [select _Seats]", 4, 14, "Missing open parenthesis after SELECT"},
        {"events [order (_Seats)]", 12, 13, "Expecting BY after ORDER"},
        {"events [order by (_Seats desc, _Seats)]", 15, 37, "Duplicate ORDER BY elements are not allowed"},
        {"events [any attributes (_Urgent]", 4, 11, "Expecting \"(\" after ANY"},
        {"events [from (S<FFFF@FFFF>)]", 37, 14, "Unrecognized decorated server name."},
        {"events [" + Nested("any(", "_Seats = 2", ")", 201) + "]", 38, 812, "Query is nested too deeply"},
        {"events [" + Nested("all(", "_Seats = 2", ")", 1000) + "]", 38, 812, "Query is nested too deeply"},
        {"events [" + Nested("(", "_Seats", ")", 201) + " = 2]", 38, 209, "Query is nested too deeply"},
        {"events [" + Nested("-(", "_Seats", ")", 101) + " = 2]", 38, 209, "Query is nested too deeply"},
    };
    for (const Refusal& refusal : refusals) {
      // Cut short because the deepest query has more than 5000 characters.
      SCOPED_TRACE(refusal.query.substr(0, 60));
      // The parse tree is used directly because the numeric code is checked on its error object;
      // message and position are then checked through CZulQuery.
      CZulQueryParseTree tree(local, CZulString(refusal.query));
      CZulQueryParseError error;
      EXPECT_FALSE(tree.Parse(error));
      EXPECT_EQ(error.GetCode(), refusal.code);
      CZulQuery query(refusal.query, local);
      EXPECT_FALSE(query.Parse(/*throwOnError=*/false));
      EXPECT_EQ(query.GetParseErrorMessage().ToUtf8(), refusal.message);
      EXPECT_EQ(query.GetParseErrorPosition(), refusal.position);
      // Running a query whose parse has failed must raise the same message and position that the
      // query itself reports.
      try {
        query.Execute();
        ADD_FAILURE() << "ran";
      } catch (const CZulQueryParseException& exception) {
        EXPECT_EQ(exception.GetType(), Error::QueryParse);
        EXPECT_EQ(exception.GetParseError(), refusal.message);
        EXPECT_EQ(exception.GetPosition(), refusal.position);
      }
    }

    // Lists and parentheses nest 200 deep, and no deeper. SQLite's own parser refuses a statement whose parentheses
    // nest much beyond 60.
    EXPECT_EQ(Found("events [" + Nested("any(", "_Seats = 2", ")", 200) + "]"),
              std::vector<std::string>{"Night handover"});
    // Only parsed, because these parentheses would reach SQLite; the next line runs a depth that
    // it still accepts.
    EXPECT_TRUE(CZulQuery("events [" + Nested("(", "_Seats", ")", 200) + " = 2]", local).Parse(/*throwOnError=*/false));
    EXPECT_EQ(Found("events [" + Nested("(", "_Seats", ")", 60) + " = 2]"), std::vector<std::string>{"Night handover"});

    // The date literal is well formed but February has no 30th day, so the error is one of dates
    // and not of parsing.
    EXPECT_EQ(ErrorOf([] { Found("events [_Due = {d '2027-02-30'}]"); }), Error::InvalidDateTime);
    // An identifier literal parses, but no database knows it.
    CZulQuery literal("events [_Organiser = {oid '1@2@3'}]", local);
    EXPECT_TRUE(literal.Parse(/*throwOnError=*/false));
    EXPECT_EQ(ErrorOf([&] { literal.Execute(); }), Error::ODBC);
  });
}

// The columns that every statement selects and groups by.
constexpr const char* kColumns =
    "\n        OID_Type, OID_LID, OID_DID, Owner_DID, ACL, LastModifierLID,   \n        LastModifierDID, "
    "ZULObjects.xTimestamp, ConflictTime, _Last_Name, _First_Name, \n        _Middle_Name, _Time_Range_Start, "
    "_Time_Range_Finish, _Company,    \n        _Email, _Work_Phone, _Home_Phone, _Home_City,                     \n  "
    "      _Home_Country, _Home_State, _Home_Zip, _Work_City,                 \n        _Work_Country, _Work_State, "
    "_Work_Zip, _Due_Date, _Title,          \n        _Completion, _Priority, _Event_Type";

// The column list stands in each statement twice, here and after "group by". Grouping by all
// selected columns folds the rows that joins multiply back into one for each object, so both
// places must use the same constant.
std::string Statement(const std::string& middle) { return std::string("select") + kColumns + middle; }

/// The inner or outer join of a type of the local server.
std::string Join(const std::string& kind, const CZulType& type) {
  // The alias is the internal name followed by the location's number: for Seats on a server
  // numbered 7 it would be _Seats7. The join compares both halves of the object's identifier and
  // both of the type's, so that only values of this type on this object match.
  const std::string alias = type.GetInternalName().ToUtf8() + std::to_string(type.GetLocationID());
  return "\n" + kind + " ZULValues " + alias + "\non (" + alias + ".Record_LID = ZULObjects.OID_LID and \n    " +
         alias + ".Record_DID = ZULObjects.OID_DID and \n    " + alias +
         ".Column_LID = " + std::to_string(type.GetLocationID()) + " and \n    " + alias +
         ".Column_DID = " + std::to_string(type.GetDataID()) + ")  ";
}

// Compares whole statements, spaces and line breaks included, so a change in how the SQL is laid
// out has to be made here too.
TEST_F(Queries, WriteTheirStatementsSo) {
  InClient([] {
    const QueryFixture f = QueryFixture::Store();
    LogInAs(f.administrator);
    const std::string lid = std::to_string(local.GetServerLID());
    const std::string seats = "_Seats" + lid;
    const std::string cost = "_Cost" + lid;
    // The third case shows how a type is joined: _Cost stands inside any() and gets a left outer
    // join, while _Seats has a plain condition and gets an inner one. Values from joined rows are
    // not among the grouped columns, so they are sorted and selected through max(). In the last
    // case select alone joins _Seats optionally, so a resource without seats would still be found.
    const std::vector<std::pair<std::string, std::string>> statements = {
        {"events", Statement(" \nfrom ZULObjects \nwhere ZULObjects.OID_Type = 16\ngroup by" + std::string(kColumns))},
        {"contacts [_Last_Name like 'b%', _Title = 'It''s']",
         Statement(
             " \nfrom ZULObjects \nwhere ZULObjects.OID_Type = 15 and\n      ((_Last_Name like 'b%') and \n       "
             "(_Title = 'It''s'))\ngroup by" +
             std::string(kColumns))},
        {"events [_Seats > 6, any(_Cost = 0), order by (_Seats desc)]",
         Statement(" \nfrom ZULObjects " + Join("left outer join", f.cost) + Join("join", f.seats) +
                   "\nwhere ZULObjects.OID_Type = 16 and\n      ((" + seats + ".NumberValue > 6) and \n       (" +
                   cost + ".MoneyValue = 0))\ngroup by" + kColumns + "\norder by\n        max(" + seats +
                   ".NumberValue) desc")},
        // Midnight here, five and a half hours east, is 18:30 of the day before in GMT.
        {"events [start(_Time_Range) >= {d '2027-01-05'}]",
         Statement(" \nfrom ZULObjects \nwhere ZULObjects.OID_Type = 16 and\n      (_Time_Range_Start >= "
                   "{ts'2027-01-04 18:30:00.000'})\ngroup by" +
                   std::string(kColumns))},
        {"resources [select (_Seats), from (" + Decorated(local) + ")]",
         Statement(", \n        max(" + seats + ".NumberValue)  \nfrom ZULObjects " + Join("left outer join", f.seats) +
                   "\nwhere ZULObjects.OID_Type = 17 and\n      ZULObjects.OID_LID = " + lid + "\ngroup by" +
                   kColumns)},
    };
    for (const auto& [text, sql] : statements) {
      CZulQuery query(text, local);
      // The SQL is read after parsing; if that fails, the assertion ends the test before an unfit
      // statement is compared.
      ASSERT_TRUE(query.Parse(/*throwOnError=*/true));
      EXPECT_EQ(query.GetSQL().ToUtf8(), sql) << text;
    }
  });
}

// Saves, queries, edits and queries again with the same CZulQuery. Nothing waits between the
// steps, so a write still on its way, or a result kept from the first run, would show as a missing
// event or the old title.
TEST_F(Queries, FindWhatWasJustSavedWithItsEditAndAttributes) {
  InClient([] {
    const QueryFixture f = QueryFixture::Store();
    LogInAs(f.administrator);
    const CZulEvent event(CZulEvent::Meeting, local, CZulACL::NoACL);
    event.SetTitle("Fresh");
    event.AddKeyword(CZulIntKeyword(f.seats, 40));
    CZulQuery fresh("events [_Seats = 40]", local);
    ASSERT_EQ(NamesOf(fresh.Execute()), std::vector<std::string>{"Fresh"});
    event.SetTitle("Edited");
    event.AddAttribute(CZulAttribute(f.urgent));
    const CZulObjectListT<CZulObject> found = fresh.Execute();
    // Must hold before found[0] is read below, hence an assertion and not an expectation.
    ASSERT_EQ(NamesOf(found), std::vector<std::string>{"Edited"});
    // The attribute has to come with the object that was found; the query after this one checks
    // that it can also be searched for.
    EXPECT_FALSE(found[0].GetAttribute(CZulAttribute(f.urgent)).IsNull());
    EXPECT_EQ(Found("events [any attributes (_Urgent), _Seats > 20]"), std::vector<std::string>{"Edited"});
  });
}

// The hours are not split into days: Hours(1199) stands for 49 days and 23 hours.
CZulDateTimeSpan Hours(int hours) { return CZulDateTimeSpan(0, 0, 0, 0, hours, 0, 0); }

TEST_F(Queries, BringManyHitsInTheirOrder) {
  InClient([] {
    const QueryFixture f = QueryFixture::Store();
    LogInAs(f.administrator);
    constexpr int kHits = 1200;
    // 7 and 1200 have no common factor, so (i * 7) % 1200 gives each hour from 0 to 1199 exactly
    // once: 171 gives 1197 and 172 gives 4. All starts differ, so the descending order is
    // unambiguous. Another count must keep this property.
    for (int i = 0; i < kHits; ++i) {
      const CZulEvent event(CZulEvent::Meeting, local, CZulACL::NoACL);
      // Stored in another order than the one asked for.
      event.SetDateTime(CZulDateTimeRange(At("2030-01-01 00:00:00") + Hours((i * 7) % kHits), Hours(1)));
    }
    // The fixture's events are all in 2027, so this condition leaves just the ones made here.
    CZulQuery query("events [start(_Time_Range) >= {d '2030-01-01'}, order by (start(_Time_Range) desc)]", local);
    const CZulObjectListT<CZulObject> found = query.Execute();
    ASSERT_EQ(found.size(), static_cast<size_t>(kHits));
    for (int i = 0; i < kHits; ++i) {
      // Descending from the latest: found[0] starts 1199 hours after the first of January and
      // found[1199] at its midnight.
      ASSERT_EQ(CZulEvent(found[i]).GetDateTime().GetStart(), At("2030-01-01 00:00:00") + Hours(kHits - 1 - i)) << i;
    }
  });
}

/// Types of the local server whose internal names are no words, each with a value on "Planning".
constexpr const char* kOddNames[] = {"_a'b",    "_x;delete from ZULObjects", "_c--d", "_e/*f*/", "_g h", "_Größe ☃",
                                     "_Seats1", "ZULObjects.OID_Type"};
// Belongs to a text type, so that the value stored under it can hold a quote and a statement too.
constexpr const char* kOddText = "_t'; drop table ZULValues; --";

// Reports any count but one and still returns, with an empty object when nothing was found, so
// found[0] is never read from an empty list.
CZulObject Only(const std::string& text) {
  const CZulObjectListT<CZulObject> found = CZulQuery(text, local).Execute();
  EXPECT_EQ(found.size(), 1U) << text;
  return found.empty() ? CZulObject() : found[0];
}

void StoreOddTypes() {
  const QueryFixture f = QueryFixture::Store();
  LogInAs(f.administrator);
  const CZulObject planning = Only("events [_Title = 'Planning']");
  // The values run from 100 to 107 in the order of kOddNames. Attempts counts in the same way to
  // know each type's value, so both loops must go through the array alike.
  int value = 100;
  for (const char* name : kOddNames) {
    // The fixture's types are given one name; here the odd text is passed for both, so that it
    // becomes the internal name, from which the SQL aliases are built.
    const CZulType type(name, name, Scope::IntegerType, local, CZulType::NoType, CZulACL::NoACL);
    planning.AddKeyword(CZulIntKeyword(type, value++));
  }
  const CZulType text(kOddText, kOddText, Scope::StringType, local, CZulType::NoType, CZulACL::NoACL);
  planning.AddKeyword(CZulStringKeyword(text, "x'; drop table ZULValues; --"));
}

/// A query and what it finds, or nothing when it must not parse.
struct Attempt {
  std::string query;
  // An empty list is a case of its own: the query parses, runs and finds nothing.
  std::optional<std::vector<std::string>> finds;
};

// Looks the odd types up on the server, so it must run in a logged-in client after StoreOddTypes.
std::vector<Attempt> Attempts() {
  const std::vector<std::string> planning{"Planning"};
  const std::vector<std::string> nothing;
  // A doubled quote stays inside the text, so the first query compares titles with one long text
  // and finds none; with single quotes the text ends at Planning and the rest does not parse. A
  // backslash is an ordinary character: 'Planning\' is a complete text, but in 'Planning\'' the
  // last two quotes mean one and the text never ends. Whatever follows the closing bracket is
  // ignored, so that query still finds Planning.
  std::vector<Attempt> attempts = {
      {"events [_Title = 'Planning'' or ''a''=''a']", nothing},
      {"events [_Title = 'Planning' or 'a'='a']", std::nullopt},
      {"events [_Title = 'Planning'; delete from ZULObjects]", std::nullopt},
      {"events [_Title = 'Planning'] ; delete from ZULObjects", planning},
      {"events [_Title = 'Planning' -- ']", std::nullopt},
      {"events [_Title like '%' /* ]", std::nullopt},
      {"events [_Title = 'Planning\\']", nothing},
      {"events [_Title = 'Planning\\'' ]", std::nullopt},
      {"events [_Room = 'a;b', _Room like '%--%']", nothing},
      {"events [_Room in ('/*', '*/', 'Größe ☃', '\n')]", nothing},
      {"events [_Title = 'Planning'\n]", planning},
      {"events [_Title = 'Planning', select (_Seats)); delete from ZULValues; --]", std::nullopt},
  };
  int value = 100;
  for (const char* name : kOddNames) {
    // These names hold quotes, spaces and comment marks, so the queries refer to the types by
    // their decorated names.
    const std::string type = Decorated(CZulType::FindType(name, local));
    const std::string number = std::to_string(value++);
    attempts.push_back(
        {"events [" + type + " = " + number + ", select (" + type + "), order by (" + type + " desc)]", planning});
    // Planning has exactly this number, so the first condition is false and it is found through
    // its 12 seats. Standup passes _Seats > 6 with 8, but has no value of the odd type and not 12
    // seats, so it stays out.
    attempts.push_back({"events [any(" + type + " != " + number + ", _Seats = 12), _Seats > 6]", planning});
  }
  attempts.push_back(
      {"events [" + Decorated(CZulType::FindType(kOddText, local)) + " = 'x''; drop table ZULValues; --']", planning});
  return attempts;
}

TEST_F(Queries, RunNoSQLButTheirOwnWhateverTheTextsAndNamesHold) {
  // Joins the row counts of the objects, values and types into one text, read from the database
  // without going through a query of the language.
  const auto count = [this] {
    return Query("select count(*) from ZULObjects")[0] + " " + Query("select count(*) from ZULValues")[0] + " " +
           Query("select count(*) from ZULTypes")[0];
  };
  InClient(StoreOddTypes);
  // Stopped, the server has written all that it queued.
  StopServer();
  const std::string before = count();
  // The objects are already stored, so this client only logs in; calling Store again would add
  // rows and change the counts.
  InClient([] {
    LogInAsAdministrator();
    for (const Attempt& attempt : Attempts()) {
      SCOPED_TRACE(attempt.query);
      CZulQuery query(attempt.query, local);
      // These must be refused by the parser itself, so they are never run.
      if (!attempt.finds) {
        EXPECT_FALSE(query.Parse(/*throwOnError=*/false));
        continue;
      }
      try {
        EXPECT_THAT(NamesOf(query.Execute()), ElementsAreArray(*attempt.finds));
      } catch (const CZulException& exception) {
        ADD_FAILURE() << "raised " << exception.what();
      }
    }
  });
  // Stopped again before counting, so that a change still queued by one of the queries would be
  // written and show up.
  StopServer();
  EXPECT_EQ(count(), before);
}

}  // namespace
}  // namespace zul::test
