
/*
 * Checks how values pass through bound parameters and result rows: text, bytes, numbers, times and
 * long values must come back exactly, or cut or normalised as a test states. The Stored helpers
 * insert a record, read it back through a server cache statement and roll back, so a test can call
 * them repeatedly. Blob tests share the row with DID 7, which AddBlob has to create first. Further
 * tests cover nested use of one statement class, recovery after a failure, generated SQL and row
 * counts.
 */
#include <zul/foundation/CZulMemoryBlock.h>

#include "database/DatabaseTest.h"
#include "database/Failure.h"
#include "database/statements/ConflictTableStatements.h"
#include "database/statements/ServerStatements.h"
#include "database/statements/SessionStatements.h"

namespace zul::test {
namespace {

using testing::ElementsAre;

// Column names and parameters both come from the record type, so the two lists cannot drift apart.
struct InsertObject : Statement<CZulODBCObjectRecord> {
  static constexpr SQL kSQL{"insert into ZULObjects (", CZulODBCObjectRecord::kColumns, ") values ($parameters)"};
};

struct InsertValue : Statement<CZulODBCValueRecord> {
  static constexpr SQL kSQL{"insert into ZULValues (", CZulODBCValueRecord::kColumns, ") values ($parameters)"};
};

// The value comes before the DID because its marker comes first in the SQL; WriteLong takes its
// arguments in this order.
struct SaveData : Statement<LongValue, DID> {
  static constexpr SQL kSQL = "update ZULBlobs set Blob_Value = ? where Blob_DID = ?";
};

struct FetchData : Statement<DID> {
  using Row = LongValue;
  static constexpr SQL kSQL = "select Blob_Value from ZULBlobs where Blob_DID = ?";
};

std::string Repeated(std::string_view piece, size_t count) {
  std::string text;
  while (count--) text += piece;
  return text;
}

/// Every byte value occurs, and no two blocks are alike.
std::string Pattern(size_t size) {
  std::string bytes(size, 0);
  // The added quotient shifts the pattern by one every 65521 bytes. Byte 0 is 0, but byte 65536 is
  // 65536 + 1, which is 1 after the cast; without the shift both would be 0, and swapped or
  // repeated blocks of 64 KiB would go unnoticed.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i + i / 65521);
  return bytes;
}

class Statements : public DatabaseTest {
 protected:
  CZulODBCObjectRecord Stored(const CZulODBCObjectRecord& object) {
    const Transaction undone(m_Database);
    m_Database.Borrow<InsertObject>().Execute(object);
    // Looks the row up by LID alone, so no other object with the same LID may exist in the
    // database.
    return m_Database.Borrow<CZulODBCServerCacheObjectsStatement>().Fetch(object.oid.lid).value();
  }

  CZulODBCValueRecord Stored(const CZulODBCValueRecord& value) {
    const Transaction undone(m_Database);
    m_Database.Borrow<InsertValue>().Execute(value);
    return m_Database.Borrow<CZulODBCServerCacheValuesStatement>().Fetch(value.record.lid).value();
  }

  // Leaves Blob_Value unset, so the first read of this row meets a value that was never written.
  void AddBlob() { m_Database.Run("insert into ZULBlobs (Blob_LID, Blob_DID, Blob_Type) values (1, 7, 18)"); }

  std::string BlobData() {
    // Starts with old content, so a read that appends, or leaves the block alone for an empty
    // value, shows up in the result.
    CZulMemoryBlock block("stale", 5);
    EXPECT_TRUE(m_Database.Borrow<FetchData>().ReadLong(7, block));
    return std::string(block.View());
  }
};

TEST_F(Statements, AnObjectComesBackExactly) {
  CZulODBCObjectRecord object;
  // Both numbers exceed the largest signed 32-bit integer, so they come back right only if the
  // sign bit is handled as part of the value.
  object.oid = {Scope::Event, 0xFFFFFFFF, 0x80000000};
  // The longest ACL that is accepted; the next test shows that 1528 bytes are refused.
  object.acl = Pattern(1527);
  object.lastName = "Ångström 日本語 😀";
  // Quotes, a backslash, wildcards, a question mark and trailing white space all have a meaning
  // somewhere in SQL or get trimmed easily. As a parameter they are plain text.
  object.firstName = "O'Neil\\n %_ ?\r\n ";
  // Would lose its zeros if it were ever treated as a number.
  object.company = "007";
  object.title = "X'41'";
  object.start = CZulDateTime(1998, 11, 24, 14, 5, 9, /*local=*/false);
  object.finish = CZulDateTime(9999, 12, 31, 23, 59, 59, /*local=*/false);
  object.priority = -3;
  // Zero must remain distinct from no value, which the unset event type below checks.
  object.completion = 0;

  const CZulODBCObjectRecord stored = Stored(object);
  EXPECT_EQ(stored.oid.scope, Scope::Event);
  EXPECT_EQ(stored.oid.lid, 0xFFFFFFFF);
  EXPECT_EQ(stored.oid.did, 0x80000000);
  EXPECT_EQ(Hex(stored.acl), Hex(object.acl));
  EXPECT_EQ(stored.lastName.ToUtf8(), "Ångström 日本語 😀");
  EXPECT_EQ(stored.firstName.ToUtf8(), "O'Neil\\n %_ ?\r\n ");
  EXPECT_EQ(stored.company.ToUtf8(), "007");
  EXPECT_EQ(stored.title.ToUtf8(), "X'41'");
  EXPECT_EQ(stored.start, object.start);
  EXPECT_EQ(stored.finish, object.finish);
  EXPECT_EQ(stored.dueDate, CZulDateTime::NoDate);
  EXPECT_EQ(stored.priority, -3);
  EXPECT_EQ(stored.completion, 0);
  EXPECT_EQ(stored.eventType, std::nullopt);
}

TEST_F(Statements, TextIsCutBetweenCharactersButBytesAreNeverCut) {
  CZulODBCObjectRecord object;
  // Each of these characters takes four bytes in UTF-8 and two units in UTF-16. Getting 99 whole
  // ones back shows that the limit counts characters and splits none.
  object.title = Repeated("😀", 100);
  // Eleven characters for a column of ten: the last digit goes, and the two-byte letter still
  // counts as one.
  object.homeZip = "é1234567890";
  const CZulODBCObjectRecord stored = Stored(object);
  EXPECT_EQ(stored.title.ToUtf8(), Repeated("😀", 99));
  EXPECT_EQ(stored.homeZip.ToUtf8(), "é123456789");

  object.acl = Pattern(1528);
  // SQLSTATE 22001 reports data too long for its column. Bytes are refused rather than cut, since
  // a shortened ACL would be a different one.
  EXPECT_EQ(FailureOf([&] { Stored(object); }).GetSQLState(), "22001");
}

TEST_F(Statements, ARowWithTextThatIsTooLongIsStillRead) {
  // Written as plain SQL, because a text parameter would have been cut to ten characters before it
  // was stored.
  m_Database.Run("insert into ZULObjects (OID_Type, OID_LID, OID_DID, _Home_Zip) values (15, 1, 2, '" +
                 Repeated("日", 50) + "')");
  EXPECT_EQ(m_Database.Borrow<CZulODBCServerCacheObjectsStatement>().Fetch(1)->homeZip.ToUtf8(), Repeated("日", 10));
}

TEST_F(Statements, StoredFormsServeQueries) {
  CZulODBCObjectRecord object;
  object.lastName = "Müller";
  object.company = "{d'1999-01-01'}";
  object.start = CZulDateTime(1998, 11, 24, 14, 5, 9, /*local=*/false);
  m_Database.Borrow<InsertObject>().Execute(object);
  // Comparison must ignore case even for the umlaut, and length must count six characters, not the
  // seven bytes of UTF-8.
  EXPECT_EQ(Value("select count(*) from ZULObjects where _Last_Name = 'müLLER' and length(_Last_Name) = 6 and "
                  "_Title is null and _Due_Date is null and _Time_Range_Start = '1998-11-24 14:05:09.000'"),
            "1");

  CZulODBCValueRecord value;
  // Takes only the time of day. The query below compares it with a {t} literal and finds it
  // earlier than any time in 1998.
  value.date = object.start.GetTime();
  m_Database.Borrow<InsertValue>().Execute(value);
  // ODBC escapes outside quotes are date and time literals; the same characters inside quotes must
  // stay text. The company column holds such a text, so both readings meet in one query.
  EXPECT_EQ(Value("select count(*) from ZULObjects, ZULValues where _Time_Range_Start = {ts'1998-11-24 14:05:09.000'} "
                  "and _Time_Range_Start between {d '1998-11-24' } and {ts '1998-11-24 14:05:09.001'} and "
                  "DateValue = {t'14:05:09'} and DateValue < {d'1998-11-24'} and _Company = '{d''1999-01-01''}' and "
                  "'{t''14:05:09''}' <> {t'14:05:09'}"),
            "1");
}

// Only the kind of a value tells a time of day from a time on that day.
TEST_F(Statements, ATimeOfDayLiesOnTheFirstDayOfYearOne) {
  CZulODBCValueRecord value;
  value.date = CZulDateTime(1998, 11, 24, 14, 5, 9, /*local=*/false).GetTime();
  EXPECT_EQ(Stored(value).date.GetGMT().GetDateTimeSortString().ToUtf8(), "00010101140509");
  value.date = CZulDateTime(1, 1, 1, 14, 5, 9, /*local=*/false);
  EXPECT_EQ(Stored(value).date.GetGMT().GetDateTimeSortString().ToUtf8(), "00010101140509");
}

TEST_F(Statements, NumbersKeepTheirDigits) {
  CZulODBCValueRecord value;
  EXPECT_EQ(Stored(value).real, std::nullopt);
  EXPECT_EQ(Stored(value).money.text, "");
  // Compared for exact equality: 0.1 + 0.2 differs from 0.3 only in the seventeenth digit, so
  // fewer digits on the way would fail.
  for (const double real : {0.1 + 0.2, 1.0 / 3, -1234567.89, 0.0, 1e22, 6.02214076e-23}) {
    value.real = real;
    EXPECT_EQ(Stored(value).real, real);
  }
  // Amounts come back in one plain form: trailing zeros go, and a missing leading zero is added.
  // The last one is too large for a 64-bit integer.
  const std::pair<const char*, const char*> amounts[] = {{"12.50", "12.5"},
                                                         {"0.000001", "0.000001"},
                                                         {"-0.25", "-0.25"},
                                                         {"100", "100"},
                                                         {"1234567.89", "1234567.89"},
                                                         {"0.00", "0"},
                                                         {"-.5", "-0.5"},
                                                         {"50000000000000000000", "50000000000000000000"}};
  for (const auto& [given, read] : amounts) {
    value.money.text = given;
    EXPECT_EQ(Stored(value).money.text, read);
  }
}

TEST_F(Statements, ManyRowsArriveInOrderWhileTheSameClassIsBorrowedAgain) {
  constexpr int kCount = 300;
  Transaction transaction(m_Database);
  CZulODBCValueRecord value;
  for (value.sequence = 0; value.sequence < kCount; ++value.sequence) {
    // Odd rows are empty, so text left over from the row before would be noticed: row 1 must give
    // "" after "0".
    value.text = value.sequence % 2 ? "" : std::to_string(value.sequence);
    m_Database.Borrow<InsertValue>().Execute(value);
  }
  transaction.Commit();

  int next = 0;
  m_Database.Borrow<CZulODBCServerCacheValuesStatement>().ForEachRow(0, [&](const CZulODBCValueRecord& row) {
    // Borrows the same class while its outer rows are still being read. The inner fetch, for a LID
    // without rows, must not end or move the outer one.
    EXPECT_FALSE(m_Database.Borrow<CZulODBCServerCacheValuesStatement>().Fetch(99));
    Transaction inner(m_Database);
    // Integer division gives each DID twice, 0, 0, 1, 1 up to 149, so adding a conflict again must
    // not create a second row: 300 calls leave 150.
    m_Database.Borrow<CZulODBCConflictTableAddStatement>().Execute(Scope::Event, 1, next / 2);
    inner.Commit();
    EXPECT_EQ(row.sequence, next);
    EXPECT_EQ(row.text.ToUtf8(), next % 2 ? "" : std::to_string(next));
    ++next;
  });
  EXPECT_EQ(next, kCount);
  EXPECT_EQ(Value("select count(*) from ZULConflicts"), "150");
}

TEST_F(Statements, LongValuesOfAnySizeComeBackExactly) {
  AddBlob();
  EXPECT_EQ(BlobData(), "");
  // The largest size comes first, so a smaller one must replace the value without leaving a tail.
  // The others are empty, a single byte, and sizes at and just past a multiple of 64 KiB.
  for (const size_t size : {10 * 1024 * 1024, 0, 1, 65536, 65537, 131072}) {
    const std::string data = Pattern(size);
    std::string_view rest = data;
    const LongValue inBlocks(size, [&](std::span<std::byte> block) {
      // Copies as much as the block takes and moves on by that amount, so successive calls deliver
      // consecutive parts and the last may be shorter.
      rest.remove_prefix(rest.copy(reinterpret_cast<char*>(block.data()), block.size()));
    });
    EXPECT_TRUE(m_Database.Borrow<SaveData>().WriteLong(inBlocks, 7));
    // Not EXPECT_EQ, which would print both values, up to ten megabytes each, on a failure.
    EXPECT_TRUE(BlobData() == data) << size;
  }
  EXPECT_TRUE(m_Database.Borrow<SaveData>().WriteLong(CZulMemoryBlock("a\0b", 3), 7));
  EXPECT_EQ(Hex(BlobData()), "61 00 62");

  CZulMemoryBlock block;
  // No row has DID 8, so writing and reading both report false instead of throwing.
  EXPECT_FALSE(m_Database.Borrow<SaveData>().WriteLong(CZulMemoryBlock(3), 8));
  EXPECT_FALSE(m_Database.Borrow<FetchData>().ReadLong(8, block));
}

TEST_F(Statements, ALongValueThatBreaksOffChangesNothing) {
  AddBlob();
  m_Database.Borrow<SaveData>().WriteLong(std::string_view("old"), 7);
  int blocks = 0;
  // The size must be large enough to need at least three blocks, or the callback never throws.
  const LongValue failing(1'000'000, [&](std::span<std::byte>) {
    if (++blocks == 3) throw CZulException(Error::FileRead);
  });
  EXPECT_EQ(ErrorOf([&] { m_Database.Borrow<SaveData>().WriteLong(failing, 7); }), Error::FileRead);
  EXPECT_EQ(BlobData(), "old");
  // The same class is used again after the broken write, which must not leave its statement
  // unusable.
  m_Database.Borrow<SaveData>().WriteLong(std::string_view("new"), 7);
  EXPECT_EQ(BlobData(), "new");
}

TEST_F(Statements, OneThatFailedWorksOnceItsCauseIsGone) {
  // Borrows anew on each call, so the last fetch shows that an earlier failure does not stick to
  // the class.
  const auto fetch = [&] { return m_Database.Borrow<CZulODBCSessionFetchStatement>().Fetch(1, 2); };
  m_Database.Run("alter table ZulSessions rename to Elsewhere");
  const CZulODBCException failure = FailureOf(fetch);
  EXPECT_EQ(failure.GetType(), Error::ODBC);
  EXPECT_EQ(Classify(failure), Failure::Other);
  EXPECT_THAT(std::string(failure.GetSQLError()), testing::ContainsRegex("[Zz]ul[Ss]essions"));
  m_Database.Run("alter table Elsewhere rename to ZulSessions");
  // No such session exists; an empty result instead of an exception means that the table was
  // reached again.
  EXPECT_EQ(fetch(), std::nullopt);
}

TEST_F(Statements, GeneratedTextMaySelectMoreColumnsButNotFewer) {
  struct Pairs : GeneratedStatement {
    using Row = StoredKey;
  };
  // The row type takes two columns, so the third is ignored. A single column is refused, and the
  // class still works afterwards.
  EXPECT_EQ(m_Database.Borrow<Pairs>().Fetch("select 1, 2, 'more'")->did, 2U);
  EXPECT_EQ(ErrorOf([&] { m_Database.Borrow<Pairs>().Fetch("select 1"); }), Error::ODBC);
  EXPECT_EQ(m_Database.Borrow<Pairs>().Fetch("select 3, 4")->did, 4U);
}

TEST_F(Statements, ServerUpdatesReachTheirRowAndCountIt) {
  const CZulDateTime time(2001, 2, 3, 4, 5, 6);
  m_Database.Borrow<CZulODBCServerInsertStatement>().Execute({.oid = {Scope::TCPIPServer, 1, 5}, .maxDID = 0x7FFFFFFF});
  // Row counts tell a match from a miss: DID 5 exists, 6 does not, and neither case throws.
  EXPECT_EQ(m_Database.Borrow<CZulODBCServerSetPortStatement>().Execute(65535, time, 1, 5).RowCount(), 1U);
  EXPECT_EQ(m_Database.Borrow<CZulODBCServerSetPortStatement>().Execute(80, time, 1, 6).RowCount(), 0U);
  m_Database.Borrow<CZulODBCServerGetMoreDIDsStatement>().Execute(10, 10, time, 1, 5);

  const CZulODBCServerRecord server = m_Database.Borrow<CZulODBCServerFetchStatement>().Fetch(1, 5).value();
  EXPECT_EQ(server.port, 65535);
  EXPECT_EQ(server.timestamp, time);
  // The maximum rises by 10 from 0x7FFFFFFF to 0x80000009, and current ends one above it. Crossing
  // the signed limit must not overflow.
  EXPECT_EQ(server.currentDID, 0x8000000AU);
  EXPECT_EQ(server.maxDID, 0x80000009U);
  // The server row made by preparation comes first and still has port 0, so the update changed
  // only its own row.
  EXPECT_THAT(Column("select ServerPort from ZULServers order by OID_DID"), ElementsAre("0", "65535"));
}

}  // namespace
}  // namespace zul::test
