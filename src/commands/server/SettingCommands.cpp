#include "commands/server/SettingCommands.h"

#include "servers/CZulServerRep.h"

using namespace zul;

CZulString& CZulServerSetNameCmdRep::Cached(CZulServerRep& data) const { return data.m_Name; }

void CZulServerSetNameCmdRep::Check() const {
  if (Record() == CZulServer::LocalServer) RequireServerRight(m_RecordLID);
}

void CZulServerMoveCmdRep::Check() const {
  RequireServerRight(m_RecordLID);
  if (Record().GetScope() != Scope::TCPIPServer) throw CZulException(Error::InvalidServer);
}

/// The connections that are kept lead to where the server was.
void CZulServerMoveCmdRep::Announce(const CZulServer& server) const {
  if (server.GetServerLID(/*fetch=*/false) != 0) server.TimeOutOldConnections(/*seconds=*/0);
  server.NotifyChanged();
}

CZulString& CZulServerSetAddressCmdRep::Cached(CZulServerRep& data) const {
  return CheckedCast<CZulTCPIPServerRep>(data).m_Address;
}

Atomic<uint16_t>& CZulServerSetPortCmdRep::Cached(CZulServerRep& data) const {
  return CheckedCast<CZulTCPIPServerRep>(data).m_Port;
}

Atomic<int32_t>& CZulServerSetSyncIntervalCmdRep::Cached(CZulServerRep& data) const { return data.m_SyncInterval; }

Atomic<bool>& CZulServerSetSyncEverythingCmdRep::Cached(CZulServerRep& data) const { return data.m_SyncEverything; }

Atomic<bool>& CZulServerSetOffLineCmdRep::Cached(CZulServerRep& data) const { return data.m_OffLine; }

void CZulServerSetOffLineCmdRep::Execute(CZulODBCConnection& database) {
  Store<CZulODBCServerSetOnlineStatement>(database, /*online=*/!m_Value);
}
