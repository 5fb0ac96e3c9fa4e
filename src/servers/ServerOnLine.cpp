// Whether a server can be reached, and what happens when that changes.

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulConnection.h>

#include "commands/server/SettingCommands.h"
#include "foundation/HeapLifetime.h"
#include "platform/RobustMutex.h"
#include "servers/CZulDBConnection.h"
#include "servers/CZulServerOIDRep.h"

using namespace zul;

namespace {

void WaitUntilReady(CZulServerOIDRep& server) {
  while (!server.m_Ready) {
    if (HeapLifetime::HasEnded()) throw CZulException(Error::LocalConnectionBroken);
    const Condition::Ticket ticket = server.m_BecameReady.Prepare();
    if (!server.m_Ready) server.m_BecameReady.WaitFor(ticket, kDeathCheckInterval);
  }
}

void MarkOnLine(const CZulServer& server) {
  const CZulWriteLock lock(server);
  CZulServerSetOffLineCmd(server, /*offLine=*/false).Send(server.GetLocationID());
  server.Rep().m_Versions = {};
  server.Rep().m_ConnectionException = CZulConnectionException();
  server.TimeOutOldConnections(0);
}

}  // namespace

CZulConnection CZulServer::CreateConnection() const {
  if (IsNull()) return CZulConnection::NoConnection;
  return OffLine() ? CZulConnection::GetStraightConnection(GetServerLID(/*fetch=*/false)) : Rep().CreateConnection();
}

CZulConnection CZulServer::CreateBootConnection() { return CZulDBConnection(NoServer); }

void CZulServer::TimeOutOldConnections(int seconds) const {
  CZulConnection::DestroyConnections(Rep().GetServerLID(), seconds);
}

bool CZulServer::Ping() const {
  Rep().CreateConnection();
  return true;
}

bool CZulServer::TestServerConnection() const {
  WaitUntilReady(Rep());
  return !GetConnectionException(nullptr) && !OffLine();
}

void CZulServer::HandleBrokenConnection(const CZulConnectionException& exception) const {
  // Our own stop breaks whatever still waits for another server, which tells nothing of that server.
  if (GetScope() == Scope::ODBCServer || ServerIsGoingDown()) return;
  const CZulServerOIDRepWriteAccessor data(&Rep());
  // Without its server, which would then hold a reference to itself.
  Rep().m_ConnectionException = CZulConnectionException(exception.GetType(), NoServer, exception.GetOSErrorValue(),
                                                        exception.GetFile(), exception.GetLine());
  if (data->m_OffLine) return;
  CZulServerSetOffLineCmd(*this, /*offLine=*/true).Send(GetLocationID());
  TimeOutOldConnections(0);
}

void CZulServer::TakeOffLine(const CZulConnectionException& failure) const {
  if (IsNull()) return;
  HandleBrokenConnection(failure);
  if (OffLine()) CZulManagerClientDump() << brief << GetName() << " is now offline" << endl;
}

void CZulServer::TakeOffLine(Error failure, std::source_location where) const {
  TakeOffLine(CZulConnectionException(failure, NoServer, /*osError=*/0, where));
}

bool CZulServer::AttemptToGoOnline() const {
  if (!OffLine()) return true;
  Ping();
  MarkOnLine(*this);

  // The logged changes carry no time stamps, so they must meet a copy that is up to date; what was made here
  // meanwhile is not on the server yet. A replay leaves the copy as it is, so the copy then takes what it has made.
  CacheRemoteObjects(/*keepMissing=*/true);
  // Each change is sent again as the users who made it. Until the log is empty, the changes made here meanwhile join
  // it, behind the others.
  Replay();
  CacheRemoteObjects();
  const CZulSystemUserScope systemUser;
  FillReserves();
  return !OffLine();
}

bool CZulServer::GetConnectionException(CZulConnectionException* exception) const {
  const CZulReadLock lock(*this);
  const CZulConnectionException& recorded = Rep().m_ConnectionException;
  if (exception) *exception = recorded;
  return recorded.GetType() != Error::Unknown;
}

void CZulServer::SetVersionMismatch(uint32_t expectedMajor, uint32_t expectedMinor, uint32_t foundMajor,
                                    uint32_t foundMinor) const {
  const CZulWriteLock lock(*this);
  Rep().m_Versions = {expectedMajor, expectedMinor, foundMajor, foundMinor};
}

bool CZulServer::GetVersionMismatch(uint32_t* expectedMajor, uint32_t* expectedMinor, uint32_t* foundMajor,
                                    uint32_t* foundMinor) const {
  const CZulReadLock lock(*this);
  const CZulServerOIDRep::Versions& versions = Rep().m_Versions;
  if (expectedMajor) *expectedMajor = versions.expectedMajor;
  if (expectedMinor) *expectedMinor = versions.expectedMinor;
  if (foundMajor) *foundMajor = versions.foundMajor;
  if (foundMinor) *foundMinor = versions.foundMinor;
  return versions.expectedMajor == versions.foundMajor && versions.expectedMinor == versions.foundMinor;
}
