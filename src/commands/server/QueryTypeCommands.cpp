/*
 * Reads and edits the list of query types that belongs to a server record, first in the database
 * in Execute and then in the cached record in Finish. The two must make the same change, because
 * the cached list is edited in place and not read again after an addition or removal.
 */
#include "commands/server/QueryTypeCommands.h"

#include "database/CZulODBCConnection.h"
#include "database/statements/ServerStatements.h"
#include "servers/CZulServerRep.h"

using namespace zul;

void CZulServerGetQueryTypesCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCServerGetTypesStatement>().ForEachRow(m_RecordLID, m_RecordDID, [this](const StoredOID& row) {
    m_QueryTypes.push_back(CZulType(row.lid, row.did, row.scope));
  });
}

void CZulServerGetQueryTypesCmdRep::Finish(const CZulServer& server) {
  // The whole cached list is replaced, so types that no longer have a row disappear from it.
  CZulServerOIDRepWriteAccessor(server)->m_QueryTypes = m_QueryTypes;
}

void CZulServerRemoveQueryTypesCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCServerRemoveTypesStatement>().Execute(m_RecordLID, m_RecordDID);
}

void CZulServerRemoveQueryTypesCmdRep::Finish(const CZulServer& server) {
  CZulServerOIDRepWriteAccessor(server)->m_QueryTypes.remove_all();
}

CZulServerQueryTypeCmdRep::CZulServerQueryTypeCmdRep(const CZulServer& server, const CZulType& type)
    : CZulServerCmdRep(server),
      m_TypeLID(type.GetLocationID()),
      m_TypeDID(type.GetDataID()),
      m_TypeScope(type.GetScope()) {}

void CZulServerQueryTypeCmdRep::Check() const {
  // The scope is tested first, so an identifier that exists but is no type is refused as well.
  if (!IsTypeScope(m_TypeScope) || CZulOID::FindOID(m_TypeLID, m_TypeDID, m_TypeScope).IsNull())
    throw CZulException(Error::InvalidType);
}

void CZulServerAddQueryTypeCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCServerAddTypeStatement>().Execute(m_RecordLID, m_RecordDID, m_TypeLID, m_TypeDID,
                                                            m_TypeScope);
}

void CZulServerAddQueryTypeCmdRep::Finish(const CZulServer& server) {
  // Merging, unlike appending, keeps a type that is already listed from appearing twice.
  CZulServerOIDRepWriteAccessor(server)->m_QueryTypes.merge({QueryType()});
}

void CZulServerRemoveQueryTypeCmdRep::Execute(CZulODBCConnection& database) {
  // The removal, the look at what is left and the flag belong together: otherwise a failure could
  // leave an empty list with the flag still set.
  Transaction transaction(database);
  database.Borrow<CZulODBCServerRemoveTypeStatement>().Execute(m_RecordLID, m_RecordDID, m_TypeLID, m_TypeDID);
  // Asked after the removal, so it sees only the remaining rows. With types A and B, removing A
  // still finds B and leaves the flag alone; removing B then finds nothing and clears it.
  const bool wasLast = !database.Borrow<CZulODBCServerGetTypesStatement>().Fetch(m_RecordLID, m_RecordDID);
  if (wasLast) {
    // The record's present modification time is passed along, so clearing the flag does not give
    // the row a newer one.
    database.Borrow<CZulODBCServerSetSyncEverythingStatement>().Execute(
        /*syncEverything=*/false, Record().GetLastModified(), m_RecordLID, m_RecordDID);
  }
  transaction.Commit();
}

void CZulServerRemoveQueryTypeCmdRep::Finish(const CZulServer& server) {
  const CZulServerOIDRepWriteAccessor data(server);
  data->m_QueryTypes.remove(QueryType());
  // Repeats in memory what Execute did to the row, under the same write accessor as the removal.
  if (data->m_QueryTypes.empty()) data->m_SyncEverything = false;
}
