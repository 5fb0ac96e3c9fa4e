/*
 * Decides whether a database is new or already in use, and creates or checks it accordingly.
 * PrepareDatabase looks for the version table. Without it, Create runs the dialect's set-up, the
 * table definitions, the version row and the first rows in one transaction; with it, CheckVersion
 * compares the stored number with the supported range and changes nothing. Failures leave as
 * exceptions, so a normal return means that the schema is one this server opens.
 */
#include "database/Schema.h"

#include <zul/foundation/CZulODBCException.h>
#include <zul/foundation/CZulRegistry.h>

#include "database/CZulODBCConnection.h"
#include "database/Dialect.h"
#include "database/Failure.h"
#include "database/FirstRows.h"
#include "foundation/Text.h"

namespace zul {
namespace {

// Run in this order, so an index must follow its table. An edit here reaches new databases only,
// since an existing one merely has its version checked. Column names and text widths have to agree
// with the records that are bound to them: EntityName holds 80 characters, as does Name in
// ZULEntities. Where the key is OID_LID and OID_DID, the kind is left out, so two rows of one
// table cannot share that pair even if their OID_Type differs. The words with a dollar sign are
// not SQL and must be replaced before a statement reaches the driver.
constexpr std::string_view kSchema[] = {
    R"(create table ZULObjects (
      OID_Type smallint not null, OID_LID integer not null, OID_DID integer not null,
      Owner_DID integer, ACL $bytes, LastModifierLID integer, LastModifierDID integer,
      xTimestamp timestamp, ConflictTime timestamp, Local smallint,
      _Last_Name $text(99), _First_Name $text(99), _Middle_Name $text(99),
      _Time_Range_Start timestamp, _Time_Range_Finish timestamp, _Company $text(99), _Email $text(99),
      _Home_Phone $text(99), _Home_City $text(99), _Home_Country $text(99), _Home_State $text(99), _Home_Zip $text(10),
      _Work_Phone $text(99), _Work_City $text(99), _Work_Country $text(99), _Work_State $text(99), _Work_Zip $text(10),
      _Due_Date timestamp, _Title $text(99), _Completion integer, _Priority integer, _Event_Type integer,
      primary key (OID_LID, OID_DID)))",
    "create index ZULObjectsByStart on ZULObjects (OID_Type, _Time_Range_Start)",

    R"(create table ZULValues (
      Record_LID integer not null, Record_DID integer not null,
      Column_LID integer not null, Column_DID integer not null, SequenceNumber smallint not null,
      Column_Type smallint not null, StringValue $text(254),
      IDValue_Type smallint, IDValue_LID integer, IDValue_DID integer,
      DateValue timestamp, DateStartValue timestamp, DateFinishValue timestamp,
      NumberValue integer, FloatValue double precision, MoneyValue decimal(30, 6), Local smallint,
      LongStringValue $bytes,
      primary key (Record_LID, Record_DID, Column_LID, Column_DID, SequenceNumber)) $clustered)",
    "create index ZULValuesByColumn on ZULValues (Column_LID, Column_DID, IDValue_LID, IDValue_DID)",

    R"(create table ZULTypes (
      OID_Type smallint not null, OID_LID integer not null, OID_DID integer not null,
      ACL $bytes, Owner_DID integer, Parent_LID integer, Parent_DID integer, Parent_Type smallint,
      Name $text(80), InternalName $text(99),
      Native smallint, Private smallint, Internal smallint, Predefined smallint, Local smallint, ConflictFree smallint,
      xTimestamp timestamp,
      primary key (OID_LID, OID_DID)))",

    R"(create table ZULEntities (
      OID_Type smallint not null, OID_LID integer not null, OID_DID integer not null,
      Name $text(80), Rights integer, Contact_DID integer,
      DefaultACL $bytes, DefaultServer_LID integer, DefaultServer_DID integer, RemoteLoginAllowed smallint,
      Password varchar(80), xTimestamp timestamp,
      primary key (OID_LID, OID_DID)))",

    R"(create table ZULGrpXUser (
      Group_LID integer not null, Group_DID integer not null, User_LID integer not null, User_DID integer not null,
      primary key (Group_LID, Group_DID, User_LID, User_DID)) $clustered)",
    "create index ZULGrpXUserByUser on ZULGrpXUser (User_LID, User_DID)",

    R"(create table ZULUserXProxy (
      User_LID integer not null, User_DID integer not null, Proxy_LID integer not null, Proxy_DID integer not null,
      primary key (User_LID, User_DID, Proxy_LID, Proxy_DID)) $clustered)",
    "create index ZULUserXProxyByProxy on ZULUserXProxy (Proxy_LID, Proxy_DID)",

    R"(create table ZULBlobs (
      Blob_LID integer not null, Blob_DID integer not null, Blob_Type smallint not null,
      CRC integer, Size integer, FileName $text(254) default '', xTimestamp timestamp,
      LastModifierLID integer, LastModifierDID integer, Local smallint, Attributes integer,
      ACL $bytes, Owner_DID integer, CRC2 integer, Size2 integer, FileType integer, Creator integer,
      CreateTime timestamp, LastModifiedTime timestamp, LastAccessTime timestamp,
      Blob_Value $bytes, Blob_Value2 $bytes,
      primary key (Blob_LID, Blob_DID)))",

    // The two encoded lists tell "A" from "a".
    R"(create table ZULEventRepeats (
      RepeatLID integer not null, RepeatDID integer not null, RepeatType smallint not null, Period smallint,
      BaseEventLID integer, BaseEventDID integer, PatternCount smallint, PatternConstraints varchar(96),
      Description $text(254), Interval integer, EndDate timestamp, EventCount integer,
      OccurrenceList varchar(128), SimpleType smallint, xTimestamp timestamp,
      primary key (RepeatLID, RepeatDID)))",

    R"(create table ZULServers (
      OID_Type smallint not null, OID_LID integer not null, OID_DID integer not null, LocationID integer,
      ServerName $text(64), ServerZone $text(64) default '', ServerPort integer, ServerAddress $text(64),
      xTimestamp timestamp,
      MaxDID integer not null default 0, CurrentDID integer not null default 1,
      ReserveMaxDID integer not null default 0, ReserveCurrentDID integer not null default 1,
      SyncInterval integer, SyncEverything smallint,
      LastTableSync timestamp, LastTypeChange timestamp, LastUserChange timestamp, LastGroupChange timestamp,
      Online smallint, MaxBlobSize integer, MaxDIDAllotment integer, ReqDIDAllotment integer,
      primary key (OID_LID, OID_DID)))",

    R"(create table ZULServerXType (
      Server_LID integer not null, Server_DID integer not null, Type_LID integer not null, Type_DID integer not null,
      Type_SCOPE smallint, xTimestamp timestamp,
      primary key (Server_LID, Server_DID, Type_LID, Type_DID)))",
    "create index ZULServerXTypeByType on ZULServerXType (Type_LID, Type_DID)",

    R"(create table ZULConflicts (
      OID_Type smallint not null, OID_LID integer not null, OID_DID integer not null,
      primary key (OID_LID, OID_DID)))",

    R"(create table ZulSessions (
      SessionDID integer not null, RealUserDID integer not null, EffectiveUserDID integer not null,
      primary key (SessionDID)))",

    R"(create table ZulAliases (
      SessionDID integer not null, RemoteLID integer not null, RemoteRealDID integer, RemoteEffectiveDID integer,
      primary key (SessionDID, RemoteLID)))",

    "create table ZULSchemaVersion (Version integer not null)",
};

// Answers by whether a row comes back, not by the value in it: the condition either lets the
// single row through or leaves the result empty.
struct HasSchema : Statement<> {
  using Row = bool;
  static constexpr SQL kSQL = "select 1 where $has_table(ZULSchemaVersion)";
};

// Create writes exactly one row to this table, so the query needs neither a condition nor an
// order.
struct FetchVersion : Statement<> {
  using Row = int32_t;
  static constexpr SQL kSQL = "select Version from ZULSchemaVersion";
};

struct InsertVersion : Statement<int32_t> {
  static constexpr SQL kSQL = "insert into ZULSchemaVersion (Version) values (?)";
};

void CheckVersion(CZulODBCConnection& database) {
  // A version table without a row counts as version 0, which lies below the supported range and is
  // therefore refused like any other unknown version.
  const int32_t version = database.Borrow<FetchVersion>().Fetch().value_or(0);
  // Both bounds are included: 18 and 39 pass, 17 and 40 raise the exception. An older version
  // within the range is accepted as it stands; its number is not raised here.
  if (version >= kLowestSupportedSchemaVersion && version <= kSchemaVersion) return;
  throw CZulODBCException(Error::ODBC, sqlstate::kGeneral,
                          Format("The database has schema version %d, and this server opens %d to %d. Use the release "
                                 "that wrote it.",
                                 version, kLowestSupportedSchemaVersion, kSchemaVersion));
}

// Expects a database without these tables, because the definitions have no provision for one that
// already exists. An exception on the way skips the commit.
void Create(CZulODBCConnection& database) {
  // Read and checked before the transaction begins, so that a missing LID ends the set-up before
  // any statement has run. Zero means that none has been assigned.
  const LID lid = CZulRegistry::Get(CZulRegistry::NewLocalServerLID);
  if (lid == 0) throw CZulException(Error::InvalidServer);

  Transaction transaction(database);
  // The dialect's own statements come first, so that whatever they set up is in place when the
  // first table is created.
  for (const std::string_view sql : database.GetDialect().schemaSetUp) database.Run(sql);
  for (const std::string_view sql : kSchema) database.Run(sql);
  // Has to wait for the loop above, whose last statement creates ZULSchemaVersion. Later starts
  // compare this number with their own range.
  database.Borrow<InsertVersion>().Execute(kSchemaVersion);
  // Works on the same connection and so inside this transaction: if one of these rows fails, the
  // tables go too.
  InsertFirstRows(database, lid);
  // Before the commit, so that a crash cannot leave a database whose LID the settings do not know.
  CZulRegistry::Set(CZulRegistry::LocalServerLID, static_cast<int32_t>(lid));
  // If the commit itself fails, the setting has already been written. The next start still finds
  // no version table, comes back here and sets it again from the new LID, which this function does
  // not clear.
  transaction.Commit();
}

}  // namespace

bool PrepareDatabase(CZulODBCConnection& database) {
  // Only the version table counts: a database that holds other tables but not this one is treated
  // as empty. The answer is kept because after Create the same query would give the opposite one,
  // and the caller is to learn what was found at first.
  const bool empty = !database.Borrow<HasSchema>().Fetch();
  empty ? Create(database) : CheckVersion(database);
  return empty;
}

}  // namespace zul
