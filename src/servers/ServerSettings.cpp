// The operations of a server that are one command each.

#include <zul/servers/CZulTCPIPServer.h>

#include "commands/server/LIDCommands.h"
#include "commands/server/LimitCommands.h"
#include "commands/server/MarkCommands.h"
#include "commands/server/ServiceCommand.h"
#include "commands/server/SettingCommands.h"
#include "servers/CZulServerOIDRep.h"

using namespace zul;

namespace {

/// The lock keeps changes in one order, also when another server makes them and the local copy follows.
template <class Command>
void Change(LID destination, const CZulServer& server, const auto&... values) {
  // Held until Send returns. The destination is a parameter of its own because some settings go to
  // the server itself and others to the location of its record.
  const CZulWriteLock lock(server.Rep().Mutex());
  Command(server, values...).Send(destination);
}

template <class Command>
void ChangeRecord(const CZulServer& server, const auto&... values) {
  Change<Command>(server.GetLocationID(), server, values...);
}

void AskService(const CZulServer& server, CZulServer::CommandType type) {
  // Without a service nothing is sent, and the caller is not told.
  if (server.HasService()) CZulServerServiceCmd(type, server).SendLocal();
}

}  // namespace

void CZulServer::SetServerLID(LID lid) const { ChangeRecord<CZulServerSetLIDCmd>(*this, lid); }

void CZulServer::SetName(const CZulString& name) const { ChangeRecord<CZulServerSetNameCmd>(*this, name); }

void CZulServer::SetSyncInterval(int seconds) const {
  // The service command carries no interval, so the record must have the new one before the
  // service is told.
  ChangeRecord<CZulServerSetSyncIntervalCmd>(*this, seconds);
  SyncIntervalService();
}

void CZulServer::SetSyncEverything(bool syncEverything, bool updateNow) const {
  // An unchanged value ends here, also with `updateNow`. Turning the setting off asks for no
  // update.
  if (syncEverything == GetSyncEverything()) return;
  ChangeRecord<CZulServerSetSyncEverythingCmd>(*this, syncEverything);
  if (syncEverything && updateNow) UpdateNow();
}

void CZulTCPIPServer::SetAddress(const CZulString& address) const {
  ChangeRecord<CZulServerSetAddressCmd>(*this, address);
}

void CZulTCPIPServer::SetPort(uint16_t port) const {
  // PortOrDefault is applied before the command is made, so its result is sent and not the raw
  // argument.
  ChangeRecord<CZulServerSetPortCmd>(*this, CZulTCPIPServerRep::PortOrDefault(port));
}

void CZulServer::SetMaxBlobSize(uint32_t bytes) const {
  // Goes to the server that the limit is about, not to the location of its record as ChangeRecord
  // would.
  Change<CZulServerSetMaxBlobSizeCmd>(GetServerLID(), *this, bytes);
}

void CZulServer::SetMaxDIDAllotment(uint32_t count) const {
  Change<CZulServerSetMaxDIDAllotmentCmd>(GetServerLID(), *this, count);
}

void CZulServer::SetRequestedDIDAllotment(uint32_t count) const {
  ChangeRecord<CZulServerSetRequestedDIDAllotmentCmd>(*this, count);
}

// The pack of values is empty here, so the command is built from the server alone.
void CZulServer::TypeChanged() const { ChangeRecord<CZulServerSetTypeChangedCmd>(*this); }

void CZulServer::GroupChanged() const { ChangeRecord<CZulServerSetGroupChangedCmd>(*this); }

void CZulServer::UserChanged() const { ChangeRecord<CZulServerSetUserChangedCmd>(*this); }

void CZulServer::TablesSynced(const CZulDateTime& time) const {
  ChangeRecord<CZulServerSetTablesSyncedCmd>(*this, time);
}

void CZulServer::SetServiceCommandCallback(ServiceCommandCallback callback) {
  CZulServerServiceCmdRep::SetCallback(callback);
}

void CZulServer::StartService() const {
  // The reverse of the test in AskService: a service that exists gets no second start, so callers
  // need not check first.
  if (!HasService()) CZulServerServiceCmd(StartCommand, *this).SendLocal();
}

void CZulServer::StopService() const { AskService(*this, StopCommand); }

void CZulServer::UndeleteService() const { AskService(*this, UndeleteCommand); }

void CZulServer::SyncIntervalService() const { AskService(*this, SyncIntervalCommand); }

void CZulServer::CacheRemoteObjectsService() const { AskService(*this, CacheRemoteObjectsCommand); }

void CZulServer::ClientFlushCommandCache() const { AskService(*this, FlushCommandCacheCommand); }

void CZulServer::UpdateNow() const {
  if (*this == LocalServer) return;
  // The start has to come first, because CacheRemoteObjectsService goes through AskService, which
  // drops the request while HasService() is false.
  StartService();
  CacheRemoteObjectsService();
}
