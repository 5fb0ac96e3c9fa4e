/*
 * Checks the statements that insert, mark, fetch and remove object rows in ZULObjects and their
 * value rows in ZULValues, and the functions that write native keywords into columns of the object
 * row. Object rows and value rows have separate statements, so a test that treats an object as a
 * whole runs both. Results are compared as sorted text that joins DID, type and locality, so one
 * comparison shows both what changed and what had to stay. The last test covers ValueLocality,
 * which needs no database.
 */
#include <string>
#include <vector>

#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "commands/object/ObjectWriters.h"
#include "database/DatabaseTest.h"
#include "database/statements/ObjectStatements.h"
#include "database/statements/ValueStatements.h"
#include "types/ValueRows.h"

namespace zul::test {
namespace {

constexpr LID kServer = 1;

// The name is derived from the DID, so ObjectRow(40) is "Row 40" and a fetched row can be told
// from the others. Columns not set here keep the record's defaults.
CZulODBCObjectRecord ObjectRow(DID did) {
  CZulODBCObjectRecord row;
  row.oid = {Scope::Contact, kServer, did};
  row.lastName = "Row " + std::to_string(did);
  return row;
}

class ObjectRows : public DatabaseTest {
 protected:
  /// An object of that locality, with one attribute row and one keyword row of the same locality.
  void AddObject(DID did, Locality locality) {
    // Three rows result: one in ZULObjects and two in ZULValues. Tests rely on this ratio when
    // they count value rows.
    m_Database.Borrow<CZulODBCObjectInsertStatement>().Execute(ObjectRow(did), locality);
    AddValue(did, Scope::AttributeType, 5001, locality);
    AddValue(did, Scope::StringType, 5002, locality);
  }

  void AddValue(DID did, Scope kind, DID type, Locality locality) {
    CZulODBCValueRecord value;
    value.record = {kServer, did};
    value.column = {kind, kServer, type};
    // Of the kinds used here, only the string kind carries text; for the others the row's
    // existence is what counts.
    value.text = kind == Scope::StringType ? "text" : "";
    m_Database.Borrow<CZulODBCObjectInsertValueStatement>().Execute(value, locality);
  }

  // In the expected texts a local row ends in 1 and a conflict copy in 2: "10:1" is local object
  // 10.
  std::vector<std::string> Objects() {
    return Column("select OID_DID || ':' || Local from ZULObjects order by OID_DID");
  }
  // The middle number is the column's kind: 2 for an attribute, 3 for a string, 6 for an integer.
  // Thus "11:6:1" is a local integer value of object 11. The filter matches kServer, so values of
  // records from another server would not show.
  std::vector<std::string> Values() {
    return Column(
        "select Record_DID || ':' || Column_Type || ':' || Local from ZULValues where Record_LID = 1 and "
        "Column_LID <> 0 order by Record_DID, Column_Type");
  }
};

TEST_F(ObjectRows, ConflictStatementsTouchOnlyConflictCopies) {
  AddObject(10, Locality::Local);
  AddObject(11, Locality::RemoteCopy);
  // A local value on a remote copy, the mixed case: marking and removing the conflict must both
  // pass it by.
  AddValue(11, Scope::IntegerType, 5003, Locality::Local);

  // Object 10 is local, so these two removals must find nothing to delete, although its DID
  // matches.
  m_Database.Borrow<CZulODBCObjectRemoveConflictStatement>().Execute({kServer, 10});
  m_Database.Borrow<CZulODBCObjectRemoveConflictValuesStatement>().Execute({kServer, 10});
  m_Database.Borrow<CZulODBCObjectSetConflictStatement>().Execute(Locality::ConflictCopy, {kServer, 11});
  // The last argument is the locality a value must have to be changed. The two remote values of
  // object 11 go to 2, while its local integer value stays at 1.
  m_Database.Borrow<CZulODBCObjectSetConflictValuesStatement>().Execute(Locality::ConflictCopy, {kServer, 11},
                                                                        Locality::RemoteCopy);
  EXPECT_EQ(Objects(), (std::vector<std::string>{"10:1", "11:2"}));
  EXPECT_EQ(Values(), (std::vector<std::string>{"10:2:1", "10:3:1", "11:2:2", "11:3:2", "11:6:1"}));

  // Now that object 11 is a conflict copy, the same statements that spared object 10 do remove it.
  // Its local value survives without an object row.
  m_Database.Borrow<CZulODBCObjectRemoveConflictStatement>().Execute({kServer, 11});
  m_Database.Borrow<CZulODBCObjectRemoveConflictValuesStatement>().Execute({kServer, 11});
  EXPECT_EQ(Objects(), (std::vector<std::string>{"10:1"}));
  EXPECT_EQ(Values(), (std::vector<std::string>{"10:2:1", "10:3:1", "11:6:1"}));
}

TEST_F(ObjectRows, DeletingAllOfAServerKeepsItsOwnRows) {
  struct Case {
    Locality also;
    std::vector<std::string> objects;
  };
  // The second argument names a locality to delete besides remote copies. ConflictCopy removes 21
  // and 22 and leaves only 20; RemoteCopy adds nothing new, so conflict copy 22 stays as well.
  for (const Case& test : {Case{Locality::ConflictCopy, {"20:1"}}, Case{Locality::RemoteCopy, {"20:1", "22:2"}}}) {
    // Undoes each round, so the second can insert the same three DIDs again.
    const Transaction undone(m_Database);
    AddObject(20, Locality::Local);
    AddObject(21, Locality::RemoteCopy);
    AddObject(22, Locality::ConflictCopy);
    m_Database.Borrow<CZulODBCObjectDeleteAllStatement>().Execute(kServer, test.also);
    m_Database.Borrow<CZulODBCObjectDeleteAllValuesStatement>().Execute(kServer, test.also);
    EXPECT_EQ(Objects(), test.objects);
    EXPECT_EQ(Values().size(), 2 * test.objects.size());
  }
}

TEST_F(ObjectRows, KeywordsAndAttributesAreRemovedApart) {
  AddObject(30, Locality::Local);
  AddObject(31, Locality::Local);
  // Each object loses one kind only: 30 keeps its attribute (2) and 31 keeps its string (3). A
  // statement that ignored the kind would leave one of them without rows.
  m_Database.Borrow<CZulODBCObjectRemoveKeywordsStatement>().Execute({kServer, 30});
  m_Database.Borrow<CZulODBCObjectRemoveAttributesStatement>().Execute({kServer, 31});
  EXPECT_EQ(Values(), (std::vector<std::string>{"30:2:1", "31:3:1"}));
}

// Clearing native keywords empties name, priority and due date but keeps the object row itself and
// its conflict time, which is no keyword. The verify statement then still finds object 40, and
// finds nothing for 41, which was never inserted.
TEST_F(ObjectRows, AnObjectRowComesBackWithItsNativeColumnsClearedOnRequest) {
  CZulODBCObjectRecord row = ObjectRow(40);
  row.priority = 3;
  row.dueDate = CZulDateTime(2027, 1, 2, 3, 4, 5, /*local=*/false);
  row.conflictTime = CZulDateTime(2026, 12, 1, 0, 0, 0, /*local=*/false);
  m_Database.Borrow<CZulODBCObjectInsertStatement>().Execute(row, Locality::Local);
  const auto fetched = m_Database.Borrow<CZulODBCObjectFetchStatement>().Fetch({kServer, 40});
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->lastName.ToUtf8(), "Row 40");
  EXPECT_EQ(fetched->priority, 3);
  EXPECT_EQ(fetched->dueDate, row.dueDate);
  EXPECT_EQ(fetched->conflictTime, row.conflictTime);

  m_Database.Borrow<CZulODBCObjectRemoveNativeKeywordsStatement>().Execute({kServer, 40});
  const auto cleared = m_Database.Borrow<CZulODBCObjectFetchStatement>().Fetch({kServer, 40});
  EXPECT_TRUE(cleared->lastName.empty());
  // This statement leaves no priority at all, unlike ClearNativeKeyword, which leaves 0 in a
  // number column.
  EXPECT_EQ(cleared->priority, std::nullopt);
  EXPECT_EQ(cleared->dueDate, CZulDateTime::NoDate);
  EXPECT_EQ(cleared->conflictTime, row.conflictTime);
  EXPECT_EQ(m_Database.Borrow<CZulODBCObjectVerifyStatement>().Fetch({kServer, 40})->scope, Scope::Contact);
  EXPECT_FALSE(m_Database.Borrow<CZulODBCObjectVerifyStatement>().Fetch({kServer, 41}));
}

TEST_F(ObjectRows, ACurrencyValueIsReadAsItsDecimalText) {
  CZulODBCValueRecord value;
  value.record = {kServer, 50};
  value.column = {Scope::CurrencyType, kServer, 5004};
  // The amount travels as text in both directions, so the sign and the decimal digit must survive
  // as written.
  value.money.text = "-1234.5";
  m_Database.Borrow<CZulODBCObjectInsertValueStatement>().Execute(value, Locality::Local);
  const auto fetched = m_Database.Borrow<CZulODBCObjectFetchValuesStatement>().Fetch({kServer, 50});
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->money.text, "-1234.5");
}

using NativeColumns = ObjectRows;

CZulType Native(DID did, Scope kind) { return CZulType(kServer, did, kind); }

// All cases write to the same row 60, each followed by a query on the column it should have
// changed. Long text is cut to the column's length: 120 letters become 99 in the company, and 12
// digits become 10 in the home zip. Empty text and an empty range are stored as null, which the
// queries turn into the word NULL so that it can be compared.
TEST_F(NativeColumns, KeepWhatFitsAndStoreNothingForNothing) {
  const CZulDateTime start(2026, 12, 28, 9, 0, 0, /*local=*/false);
  const CZulDateTime end(2026, 12, 28, 10, 30, 0, /*local=*/false);
  struct Case {
    CZulKeyword keyword;
    const char* column;
    const char* stored;
  };
  // The order matters for type 28: the empty range follows a real one, so its null shows that
  // writing nothing clears both the earlier start and what a reader would take for a range.
  const Case cases[] = {
      {CZulStringKeyword(Native(6, Scope::StringType), std::string(120, 'c')), "length(_Company)", "99"},
      {CZulStringKeyword(Native(19, Scope::StringType), "123456789012"), "_Home_Zip", "1234567890"},
      {CZulStringKeyword(Native(30, Scope::StringType), ""), "coalesce(_Title, 'NULL')", "NULL"},
      {CZulStringKeyword(Native(21, Scope::StringType), "Zoë 日本"), "_First_Name", "Zoë 日本"},
      {CZulIntKeyword(Native(24, Scope::IntegerType), -4), "_Priority", "-4"},
      {CZulDateTimeRangeKeyword(Native(28, Scope::DateTimeRangeType), CZulDateTimeRange(start, end)),
       "_Time_Range_Start || ' ' || _Time_Range_Finish", "2026-12-28 09:00:00 2026-12-28 10:30:00"},
      {CZulDateTimeRangeKeyword(Native(28, Scope::DateTimeRangeType), CZulDateTimeRange::NoRange),
       "case when _Time_Range_Start is null then 'NULL' end", "NULL"},
      {CZulDateTimeKeyword(Native(265, Scope::DateTimeType), start), "_Due_Date", "2026-12-28 09:00:00"},
  };
  m_Database.Borrow<CZulODBCObjectInsertStatement>().Execute(ObjectRow(60), Locality::Local);
  for (const Case& test : cases) {
    WriteNativeKeyword(m_Database, {kServer, 60}, test.keyword);
    // A range yields two times in one text, so the fraction may occur twice and has to be removed
    // in a loop.
    std::string stored = Value(std::string("select ") + test.column + " from ZULObjects where OID_DID = 60");
    // Times are stored with their milliseconds on one engine only.
    for (size_t fraction; (fraction = stored.find(".000")) != std::string::npos;) stored.erase(fraction, 4);
    EXPECT_EQ(stored, test.stored) << test.column;
  }
}

TEST_F(NativeColumns, ClearingLeavesZeroInNumbersAndNullElsewhere) {
  CZulODBCObjectRecord row = ObjectRow(61);
  row.priority = 2;
  row.company = "Acme";
  m_Database.Borrow<CZulODBCObjectInsertStatement>().Execute(row, Locality::Local);
  ClearNativeKeyword(m_Database, {kServer, 61}, 24);
  ClearNativeKeyword(m_Database, {kServer, 61}, 6);
  // Type 5000 has no native column, so this call must neither throw nor disturb the rest of the
  // row.
  ClearNativeKeyword(m_Database, {kServer, 61}, 5000);
  // There is no where clause, so the query relies on row 61 being the only object.
  EXPECT_EQ(Value("select _Priority || ' ' || coalesce(_Company, 'NULL') || ' ' || _Last_Name from ZULObjects"),
            "0 NULL Row 61");
}

TEST_F(NativeColumns, HaveNoValueRowsAndAValueWrittenTwiceIsOneRow) {
  // At 300 characters the text is far longer than a native text column would keep; a value row
  // must hold it whole.
  CZulKeyword note = CZulStringKeyword(CZulType(kServer, 5005, Scope::StringType), std::string(300, 'n'));
  note.SetSequence(1);
  // The second insert meets the row left by the first. It must take its place, because the query
  // below expects exactly one row.
  for (int time = 0; time < 2; ++time) {
    InsertObjectValue(m_Database, {kServer, 62}, StoredTypeOf(note), note, Locality::Local);
  }
  const CZulKeyword company = CZulStringKeyword(Native(6, Scope::StringType), "Acme");
  // A native keyword belongs in the object row, so this insert must add nothing to ZULValues.
  InsertObjectValue(m_Database, {kServer, 62}, StoredTypeOf(company), company, Locality::Local);
  EXPECT_EQ(Column("select Column_DID || ' ' || NumberValue || ' ' || length(LongStringValue) from ZULValues where "
                   "Record_DID = 62"),
            (std::vector<std::string>{"5005 1 300"}));
}

// A type made by the local server gives a local value whatever the object's locality. For a type
// of another server, here 3, the value takes the object's locality, except that a local object
// gives a remote copy: only local types may yield Local.
TEST(ValueLocality, IsOneExactlyForTheLocalServersTypes) {
  constexpr LID kLocal = 7;
  struct Case {
    LID type;
    Locality object;
    Locality value;
  };
  for (const Case& test :
       {Case{kLocal, Locality::RemoteCopy, Locality::Local}, Case{kLocal, Locality::ConflictCopy, Locality::Local},
        Case{kLocal, Locality::Local, Locality::Local}, Case{3, Locality::Local, Locality::RemoteCopy},
        Case{3, Locality::RemoteCopy, Locality::RemoteCopy}, Case{3, Locality::ConflictCopy, Locality::ConflictCopy}}) {
    EXPECT_EQ(ValueLocality(test.type, kLocal, test.object), test.value)
        << test.type << " " << static_cast<int>(test.object);
  }
}

}  // namespace
}  // namespace zul::test
