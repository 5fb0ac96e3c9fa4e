/*
 * Checks what PrepareDatabase does with an empty database, an existing one, one of another version
 * and one where creation fails. It returns true when it has created the schema and false when it
 * found one it accepts; otherwise it throws. The remaining test compares the stored type rows with
 * the types predefined in code.
 */
#include <map>

#include <zul/foundation/CZulRegistry.h>

#include "database/DatabaseTest.h"
#include "database/statements/TableStatements.h"
#include "types/PredefinedTypes.h"

namespace zul::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Schema, AnEmptyDatabaseGetsItsServerAndEntitiesOnce) {
  CZulRegistry::Set(CZulRegistry::NewLocalServerLID, 42);
  CZulODBCConnection database;
  EXPECT_TRUE(PrepareDatabase(database));
  // A different LID is offered for the second call. The database already has its server, so 42
  // must stay in force and 43 must go unused.
  CZulRegistry::Set(CZulRegistry::NewLocalServerLID, 43);
  EXPECT_FALSE(PrepareDatabase(database));
  EXPECT_EQ(CZulRegistry::Get(CZulRegistry::LocalServerLID, /*cached=*/false), 42);

  const CZulODBCServerRecord server = database.Borrow<CZulODBCServerTableLoadStatement>().Fetch().value();
  EXPECT_EQ(server.oid.scope, Scope::ODBCServer);
  EXPECT_EQ(server.oid.lid, 42U);
  EXPECT_EQ(server.locationID, 42U);
  EXPECT_TRUE(server.online);
  EXPECT_GT(server.currentDID, 294U);
  EXPECT_GE(server.maxDID, server.currentDID);
  // Current above max means that the reserve starts with no DIDs to hand out.
  EXPECT_GT(server.reserveCurrentDID, server.reserveMaxDID);

  EXPECT_THAT(ColumnOf(database,
                       "select OID_Type || ' ' || OID_LID || ' ' || OID_DID || ' ' || Name || ' ' || Rights "
                       "from ZULEntities where Password is null order by OID_DID"),
              ElementsAre("9 42 37 Administrator 4095", "10 42 173 Everyone 0"));
  EXPECT_EQ(ValueOf(database, "select Version from ZULSchemaVersion"), "39");

  // Sets only the key columns, so the query below shows the defaults of the others: a max of 0
  // with a current of 1 is again an empty range. The brackets make empty text visible; a null
  // would turn the whole joined text into null.
  database.Run("insert into ZULServers (OID_Type, OID_LID, OID_DID) values (33, 42, 2)");
  database.Run("insert into ZULBlobs (Blob_LID, Blob_DID, Blob_Type) values (42, 3, 19)");
  EXPECT_EQ(ValueOf(database,
                    "select MaxDID || ' ' || CurrentDID || ' ' || ReserveMaxDID || ' ' || ReserveCurrentDID || "
                    "' [' || ServerZone || ']' from ZULServers where OID_DID = 2"),
            "0 1 0 1 []");
  EXPECT_EQ(ValueOf(database, "select '[' || FileName || ']' from ZULBlobs"), "[]");
}

using FirstRows = DatabaseTest;

TEST_F(FirstRows, HoldThePredefinedTypes) {
  std::map<DID, CZulODBCTypeRecord> types;
  std::vector<DID> native;
  m_Database.Borrow<CZulODBCTypeTableLoadAllStatement>().ForEachRow([&](const CZulODBCTypeRecord& type) {
    // The map is keyed by DID, so two types that shared one would leave fewer entries than the 130
    // expected below.
    types[type.oid.did] = type;
    if (type.isNative) native.push_back(type.oid.did);
    EXPECT_TRUE(type.isPredefined);
    // DID 37 is the Administrator entity that preparation creates.
    EXPECT_EQ(type.ownerDID, 37U);
    EXPECT_EQ(type.acl, "012500000000AD");
  });
  EXPECT_EQ(types.size(), 130U);
  EXPECT_THAT(native, testing::UnorderedElementsAre(6, 7, 10, 11, 15, 16, 17, 18, 19, 21, 22, 23, 24, 28, 30, 32, 33,
                                                    34, 35, 36, 265));

  const std::tuple<Predefined, DID, const char*, Scope> samples[] = {
      {Predefined::Time_Block, 189, "_Time_Block", Scope::TimeBlockType},
      {Predefined::Contact_Quick_Contact, 213, "_Quick_Contact", Scope::AttributeType},
      {Predefined::Priority, 24, "_Priority", Scope::IntegerType},
      {Predefined::Resource_Description, 9, "_Description", Scope::StringType},
      {Predefined::Unfiled, 289, "_Unfiled", Scope::AttributeType},
  };
  // Compares both sides for each sample: the DID that the code's description gives, and the name
  // and kind stored in the row with that DID.
  for (const auto& [id, did, name, kind] : samples) {
    EXPECT_EQ(Describe(id).did, did);
    EXPECT_EQ(types[did].internalName.ToUtf8(), name);
    EXPECT_EQ(types[did].oid.scope, kind);
  }
}

TEST(Schema, AnUnsupportedVersionIsRefusedAndLeftAlone) {
  CZulODBCConnection database;
  PrepareDatabase(database);
  // The nearest versions outside the accepted range of 18 to 39, one on each side.
  for (const std::string version : {"17", "40"}) {
    database.Run("update ZULSchemaVersion set Version = " + version);
    EXPECT_THAT(std::string(FailureOf([&] { PrepareDatabase(database); }).GetSQLError()),
                AllOf(HasSubstr("version " + version), HasSubstr("18 to 39")));
    // The refusal must leave the version as it was, without marking the database as current.
    EXPECT_EQ(ValueOf(database, "select Version from ZULSchemaVersion"), version);
  }
  database.Run("update ZULSchemaVersion set Version = 18");
  EXPECT_FALSE(PrepareDatabase(database));
}

TEST(Schema, ACreationThatFailsLeavesNothing) {
  CZulODBCConnection database;
  // A table that already has one of the schema's names makes creation fail partway.
  database.Run("create table ZulAliases (Stray integer)");
  FailureOf([&] { PrepareDatabase(database); });
  database.Run("drop table ZulAliases");
  // True means the schema was created anew. Tables left by the failed attempt would collide with
  // this one or pass for an existing schema.
  EXPECT_TRUE(PrepareDatabase(database));
}

}  // namespace
}  // namespace zul::test
