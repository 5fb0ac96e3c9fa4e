/*
 * Fills a newly created database with the rows it starts out with: the server's own, one user, one
 * group and the predefined types. InsertFirstRows runs three helpers that share the connection,
 * the LID that goes into each identifier and a single time. Nothing is committed here, so the
 * caller's transaction decides whether the rows stay.
 */
#include "database/FirstRows.h"

#include <unordered_set>

#include <zul/directory/CZulEntity.h>

#include "database/CZulODBCConnection.h"
#include "database/statements/EntityStatements.h"
#include "database/statements/ServerStatements.h"
#include "database/statements/TypeStatements.h"
#include "foundation/Text.h"
#include "types/PredefinedTypes.h"

namespace zul {
namespace {

constexpr unsigned kReadDeleteCreate = 0x25;
constexpr const char* kEmptyACL = "00";

void InsertServer(CZulODBCConnection& database, LID lid, const CZulDateTime& now) {
  CZulODBCServerRecord server;
  server.oid = {Scope::ODBCServer, lid, kOwnServerDID};
  server.locationID = lid;
  server.name = "Local Server";
  server.currentDID = kFirstFreeDID;
  // Both ends belong to the block: an allotment of 1000 gives 1000 to 1999. The reserve block
  // keeps its defaults, a current DID of 1 above a maximum of 0, and so counts as used up.
  server.maxDID = kFirstFreeDID + server.maxDIDAllotment - 1;
  server.timestamp = server.lastTypeChange = server.lastUserChange = server.lastGroupChange = now;
  server.lastTableSync = CZulDateTime(std::time_t{0});
  database.Borrow<CZulODBCServerInsertStatement>().Execute(server);
}

void InsertEntities(CZulODBCConnection& database, LID lid, const CZulDateTime& now) {
  CZulODBCUserRecord administrator;
  administrator.oid = {Scope::User, lid, kAdministratorDID};
  administrator.name = "Administrator";
  administrator.rights = CZulEntity::kAllRights;
  administrator.defaultACL = kEmptyACL;
  administrator.timestamp = now;
  database.Borrow<CZulODBCUserInsertStatement>().Execute(administrator);

  const CZulODBCEntityRecord everyone{.oid = {Scope::Group, lid, kEveryoneDID}, .name = "Everyone", .timestamp = now};
  database.Borrow<CZulODBCGroupInsertStatement>().Execute(everyone);
}

void InsertTypes(CZulODBCConnection& database, LID lid, const CZulDateTime& now) {
  // One row serves all types; the loop replaces only the identifier, the names and isNative. With
  // 0x25 and DID 173 the list reads 012500000000AD.
  CZulODBCTypeRecord row;
  // One entry: what is permitted, nothing denied, and to whom.
  row.acl = Format("01%02X00%08X", kReadDeleteCreate, kEveryoneDID);
  row.ownerDID = kAdministratorDID;
  row.isPredefined = true;
  row.timestamp = now;

  const auto insert = database.Borrow<CZulODBCTypeInsertStatement>();
  std::unordered_set<DID> inserted;
  for (const PredefinedType& type : PredefinedTypes()) {
    // ZULTypes is keyed by LID and DID without the kind, so a repeated DID would violate the key
    // and fail the whole set-up. The first entry wins.
    if (!inserted.insert(type.did).second) continue;
    row.oid = {type.kind, lid, type.did};
    row.name = type.name;
    row.internalName = type.name;
    row.isNative = type.native;
    insert.Execute(row);
  }
}

}  // namespace

void InsertFirstRows(CZulODBCConnection& database, LID lid) {
  const CZulDateTime now;
  InsertServer(database, lid, now);
  InsertEntities(database, lid, now);
  InsertTypes(database, lid, now);
}

}  // namespace zul
