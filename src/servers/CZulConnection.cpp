#include <zul/foundation/CZulException.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulSession.h>

#include "servers/CZulDBConnection.h"
#include "servers/CZulLoopBackConnection.h"
#include "servers/CZulSlotConnection.h"
#include "servers/ConnectionTable.h"

using namespace zul;

namespace {

CZulServer KnownServer(LID lid, Error ifUnknown) {
  if (lid == 0) throw CZulException(Error::InvalidServer);
  CZulServer server = CZulServer::FindServer(lid);
  if (server.IsNull()) throw CZulException(ifUnknown);
  return server;
}

CZulConnection NewFirstConnection(const CZulServer& server) {
  if (CZulSession::IsServer()) return CZulLoopBackConnection(server);
  return CZulSlotConnection(server);
}

}  // namespace

CZulConnectionRep::CZulConnectionRep(const CZulServer& server, End end) : m_End(end), m_Server(server) {}

void CZulConnectionRep::RemoveReference() {
  if (DropReference() == 0 && !TryToKeep()) delete this;
}

bool CZulConnectionRep::TryToKeep() noexcept {
  const bool costlyToMake = GetType() == CZulConnection::Slot || GetType() == CZulConnection::TCPIP;
  if (!costlyToMake || !IsClient() || IsBroken() || m_Server.IsNull()) return false;

  LID lid = 0;
  try {
    if (!m_IsFirst && !m_Server.OffLine()) lid = m_Server.GetServerLID(/*fetch=*/false);
  } catch (const CZulException&) {
    return false;
  }
  if (!m_IsFirst && lid == 0) return false;

  m_Server.Rebind(CZulServer::NoServer);
  ConnectionTable::Idle idle(this);
  m_IsFirst ? ConnectionTable::Get().PutFirst(std::move(idle))
            : ConnectionTable::Get().PutStraight(lid, std::move(idle));
  return true;
}

constinit const CZulConnection CZulConnection::NoConnection;

CZulConnection::CZulConnection(CZulConnectionRep* rep) : CZulHandle(rep) {}

CZulConnection::~CZulConnection() = default;

CZulConnection CZulConnection::GetConnection(LID lid, bool) {
  const CZulServer server = KnownServer(lid, Error::InvalidServer);
  ConnectionTable::Idle idle = ConnectionTable::Get().TakeFirst();
  CZulConnection connection = idle ? CZulConnection(idle.release()) : NewFirstConnection(server);
  connection.Rep().m_Server.Rebind(server);
  connection.Rep().m_IsFirst = true;
  return connection;
}

CZulConnection CZulConnection::GetStraightConnection(LID lid) {
  const CZulServer server = KnownServer(lid, Error::ServerUnreachable);
  if (lid == CZulServer::GetLocalLID() || server.OffLine()) return CZulDBConnection(server);

  ConnectionTable::Idle idle = ConnectionTable::Get().TakeStraight(lid);
  // The other end of one that waited may have gone.
  while (idle && idle->IsStale()) idle = ConnectionTable::Get().TakeStraight(lid);
  if (!idle) return server.CreateConnection();
  idle->m_Server.Rebind(server);
  return CZulConnection(idle.release());
}

void CZulConnection::DestroyConnections(LID lid, int seconds) {
  ConnectionTable::Get().Prune(lid, std::chrono::seconds(seconds));
}

void CZulConnection::DestroyConnections(int seconds) {
  ConnectionTable::Get().Prune(std::nullopt, std::chrono::seconds(seconds));
}

void CZulConnection::Execute(CZulCmd& command) const { command.SendCommand(*this); }

void CZulConnection::PutTransport(CZulCmdTransport& transport) const { Rep().PutTransport(transport); }

void CZulConnection::GetTransport(CZulCmdTransport& transport) const { Rep().GetTransport(transport); }

CZulConnection::ClientConnectionType CZulConnection::GetType() const { return Rep().GetType(); }

bool CZulConnection::IsClientConnection() const { return Rep().IsClient(); }

bool CZulConnection::IsFirstConnection() const { return Rep().m_IsFirst; }

bool CZulConnection::IsBroken() const { return Rep().IsBroken(); }

LID CZulConnection::GetLocationID() const {
  const CZulServer& server = Rep().m_Server;
  return server.IsNull() ? 0 : server.GetServerLID(/*fetch=*/false);
}

/// No stream carries a connection.
bool CZulConnection::CanHold(const CZulRep& /*rep*/) const { return false; }

CZulConnectionRep& CZulConnection::Rep() const {
  if (IsNull()) throw CZulException(Error::InvalidServer);
  return *RepAs<CZulConnectionRep>();
}
