#include "commands/server/ServerRow.h"

#include <zul/servers/CZulServer.h>

#include "database/Records.h"
#include "servers/CZulServerRep.h"

namespace zul {
namespace {

CZulServerRep* NewData(const CZulODBCServerRecord& row) {
  if (row.oid.scope == Scope::TCPIPServer) return new CZulTCPIPServerRep(row.name, row.address, row.port);
  return new CZulODBCServerRep(row.name);
}

}  // namespace

void CacheRow(const CZulServer& server, const CZulODBCServerRecord& row) {
  CZulServerRep* data = NewData(row);
  data->m_LID = row.locationID;
  data->m_CurrentDID = row.currentDID;
  data->m_MaxDID = row.maxDID;
  data->m_ReserveCurrentDID = row.reserveCurrentDID;
  data->m_ReserveMaxDID = row.reserveMaxDID;
  data->m_MaxDIDAllotment = row.maxDIDAllotment;
  data->m_RequestedDIDAllotment = row.requestedDIDAllotment;
  data->m_MaxBlobSize = row.maxBlobSize;
  data->m_SyncInterval = row.syncInterval;
  data->m_SyncEverything = row.syncEverything;
  data->m_OffLine = !row.online && row.locationID != row.oid.lid;
  data->m_TypeLastChanged = row.lastTypeChange;
  data->m_GroupLastChanged = row.lastGroupChange;
  data->m_UserLastChanged = row.lastUserChange;
  data->m_TablesLastSynced = row.lastTableSync;

  CZulServerOIDRepWriteAccessor(server, /*fetch=*/false).SetDataRep(data);
  server.SetLastModified(row.timestamp);
}

CZulODBCServerRecord NewRowOf(const CZulServer& server) {
  const CZulServerOIDRepWriteAccessor data(server);
  CZulODBCServerRecord row;
  row.oid = {server.GetScope(), server.GetLocationID(), server.GetDataID()};
  row.locationID = data->m_LID;
  row.name = data->m_Name;
  row.maxDIDAllotment = data->m_MaxDIDAllotment;
  row.requestedDIDAllotment = data->m_RequestedDIDAllotment;
  row.maxBlobSize = data->m_MaxBlobSize;
  row.syncInterval = data->m_SyncInterval;
  row.syncEverything = data->m_SyncEverything;
  row.online = !data->m_OffLine;
  row.lastTypeChange = data->m_TypeLastChanged;
  row.lastGroupChange = data->m_GroupLastChanged;
  row.lastUserChange = data->m_UserLastChanged;
  row.lastTableSync = data->m_TablesLastSynced;
  if (const auto* remote = dynamic_cast<const CZulTCPIPServerRep*>(data.GetDataRep())) {
    row.address = remote->m_Address;
    row.port = remote->m_Port;
  }
  return row;
}

}  // namespace zul
