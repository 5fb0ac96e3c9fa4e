// Another server's users, groups and types, as the local server keeps a copy of them.

#include "servers/ServerTables.h"

#include <zul/foundation/CZulLock.h>
#include <zul/servers/CZulSession.h>

#include "commands/server/TableSyncCommands.h"
#include "directory/EntityTable.h"
#include "servers/CZulServerOIDRep.h"
#include "types/CZulTypeTable.h"

void CZulServer::LoadRemoteTables(bool force) const {
  if (IsNull() || *this == LocalServer) return;
  if (OffLine()) {
    // The copy that we have is all there is.
    LocalServer.LoadGroups();
    LocalServer.LoadUsers();
    LocalServer.LoadTypes();
    return;
  }
  CZulServerOIDRep& rep = Rep();
  if (!force && rep.m_TablesLoaded) return;
  const CZulWriteLock lock(rep.m_TablesMutex);
  // A load that the applying of a load asks for finds what it needs on the way.
  if (rep.m_TablesMutex.ThreadWriteLockCount() > 1) return;
  if (!force && rep.m_TablesLoaded) return;
  CZulServerLoadTablesCmd(*this).Send(GetServerLID(/*fetch=*/true));
  // When the server went off line on the way, the copy answered, and the server is asked again once it is back.
  rep.m_TablesLoaded = !OffLine();
  StartService();
}

void CZulServer::LoadUsers() const {
  if (IsNull()) return;
  if (*this != LocalServer) LoadRemoteTables(/*force=*/false);
  CZulUserTable::LoadUsers();
}

void CZulServer::LoadGroups() const {
  if (IsNull()) return;
  if (*this != LocalServer) LoadRemoteTables(/*force=*/false);
  CZulGroupTable::LoadGroups();
}

void CZulServer::LoadTypes() const {
  if (IsNull()) return;
  if (*this != LocalServer) LoadRemoteTables(/*force=*/false);
  CZulTypeTable::LoadTypes();
}

void zul::CopyTablesOf(const CZulServer& server) {
  if (CZulSession::IsServer() || server.IsNull() || server == CZulServer::LocalServer) return;
  try {
    server.LoadRemoteTables(/*force=*/false);
  } catch (const CZulException&) {
    // The copy answers.
  }
}
