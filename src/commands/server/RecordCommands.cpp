#include "commands/server/RecordCommands.h"

#include <vector>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulSession.h>

#include "commands/blob/BlobRecordCommands.h"
#include "commands/conflict/ConflictTableCommands.h"
#include "commands/object/DeleteCommands.h"
#include "commands/repeat/RepeatCommands.h"
#include "commands/server/PurgeCommands.h"
#include "commands/server/QueryTypeCommands.h"
#include "commands/server/ServerRow.h"
#include "commands/session/SessionCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/ServerStatements.h"
#include "database/statements/TableStatements.h"
#include "servers/CZulServerOIDRep.h"
#include "servers/CZulServerTable.h"

using namespace zul;

namespace {

void CacheQueryTypes(CZulODBCConnection& database, const CZulServer& server) {
  CZulServerOIDRepWriteAccessor(server)->m_QueryTypes =
      CZulServerGetQueryTypesCmd(server).RunOn(database)->QueryTypes();
}

/// Our users whose home contact is one of the server's. Read before the contact goes with the server's objects.
std::vector<CZulUser> UsersAtHomeOn(LID lid) {
  const CZulSystemUserScope systemUser;
  std::vector<CZulUser> users;
  for (const CZulUser& user : CZulUser::GetUsers(CZulServer::LocalServer)) {
    try {
      const CZulContact home = user.GetHomeContact();
      if (!home.IsNull() && home.GetLocationID() == lid) users.push_back(user);
    } catch (const CZulException&) {
      // A user whose contact cannot be read now keeps what he has.
    }
  }
  return users;
}

/// Removes our copy of all that a deleted server owns, one kind of thing after the other, and the server from the
/// defaults of the users who live there.
void Purge(const CZulServer& server, LID lid) {
  const std::vector<CZulUser> atHome = UsersAtHomeOn(lid);
  CZulConflictTableRemoveAllCmd(lid).SendLocal();
  CZulObjectDeleteAllCmd(lid, /*conflicts=*/true).SendLocal();
  CZulServerDeleteAllTypesCmd(lid).SendLocal();
  CZulServerDeleteAllGroupsCmd(lid).SendLocal();
  CZulServerDeleteAllUsersCmd(lid).SendLocal();
  CZulServerRemoveQueryTypesCmd(server).SendLocal();
  CZulBlobDeleteAllCmd(lid).SendLocal();
  CZulEventRepeatDeleteAllCmd(lid).SendLocal();
  CZulSessionRemoveAliasesCmd(lid).SendLocal();
  CZulSession::RemoveServer(lid);
  const CZulSystemUserScope systemUser;
  for (const CZulUser& user : atHome) user.SetDefaultRemoteServer(CZulServer::NoServer);
}

}  // namespace

bool CZulServerTableLoadCmdRep::BeforeExecute(bool firstHop, bool direct) { return !(firstHop && direct); }

void CZulServerTableLoadCmdRep::Execute(CZulODBCConnection& database) {
  std::vector<CZulServer> servers;
  database.Borrow<CZulODBCServerTableLoadStatement>().ForEachRow([&servers](const CZulODBCServerRecord& row) {
    if (IsServerScope(row.oid.scope)) CacheRow(servers.emplace_back(row.oid.lid, row.oid.did, row.oid.scope), row);
  });
  database.Borrow<CZulODBCServerTableClearAllDIDsStatement>().Execute();

  // An identifier is shared through the server that owns it, so all servers must be known first.
  for (const CZulServer& server : servers) CZulServerTable::Add(server);
  for (const CZulServer& server : servers) {
    if (const CZulServer holder = server.GetServer(); !holder.IsNull()) holder.AddOID(server);
    CacheQueryTypes(database, server);
  }
}

/// The cached data knows more about the block of DIDs than the row does, so it is never replaced.
bool CZulServerFetchCmdRep::Prepare(const CZulServer& server) {
  m_Server.Rebind(server);
  return !server.Rep().HasData();
}

void CZulServerFetchCmdRep::Execute(CZulODBCConnection& database) {
  const auto row = database.Borrow<CZulODBCServerFetchStatement>().Fetch(m_RecordLID, m_RecordDID);
  if (!row || !IsServerScope(row->oid.scope)) throw CZulException(Error::InvalidServer);
  CacheRow(m_Server, *row);
  CacheQueryTypes(database, m_Server);
}

CZulServerInsertCmdRep::CZulServerInsertCmdRep(const CZulServer& server, const CZulDateTime& timestamp)
    : m_Server(server), m_Timestamp(timestamp) {}

bool CZulServerInsertCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  RequireServerRight(m_Server.GetLocationID());
  if (m_Server.IsNull() || CZulServer::GetServers().contains(m_Server)) throw CZulException(Error::InvalidServer);

  m_DID = m_Server.GetOriginalDataID();
  if (m_DID == 0) m_DID = m_Server.GetServer().GetNextDID();
  if (m_Timestamp.IsNull()) m_Timestamp = CZulDateTime();
  return true;
}

void CZulServerInsertCmdRep::Execute(CZulODBCConnection& database) {
  CZulODBCServerRecord row = NewRowOf(m_Server);
  row.oid.did = m_DID;
  row.timestamp = m_Timestamp;
  database.Borrow<CZulODBCServerInsertStatement>().Execute(row);
}

bool CZulServerInsertCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool direct) {
  if (!done) return false;
  m_Server.SetDataID(m_DID);
  m_Server.SetLastModified(m_Timestamp);
  if (direct) {
    PutInService();
  } else {
    CZulServerInsertCmd(m_Server, m_Timestamp).SendLocal();
  }
  return true;
}

void CZulServerInsertCmdRep::PutInService() const {
  CZulServerTable::Add(m_Server);
  m_Server.StartService();
  CZulNotifyOIDData::NotifyEveryone(Notification::ServerInserted, m_Server);
}

void CZulServerDeleteCmdRep::Check() const { RequireServerRight(m_RecordLID); }

bool CZulServerDeleteCmdRep::Prepare(const CZulServer& server) {
  if (server == CZulServer::LocalServer) throw CZulException(Error::InvalidServer);
  return true;
}

void CZulServerDeleteCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCServerDeleteStatement>().Execute(m_RecordLID, m_RecordDID);
}

void CZulServerDeleteCmdRep::Finish(const CZulServer& server) {
  // A second record of a server, such as the copy of one that another server holds, has nothing of its own here.
  const LID lid = server.GetServerLID(/*fetch=*/false);
  if (lid != 0 && CZulServer::FindServer(lid) == server) Purge(server, lid);
  server.ClearCommandCache();
  CZulServerTable::Remove(server);
  server.SetDataID(0);
  CZulNotifyOIDData::NotifyEveryone(Notification::ServerDeleted, server);
}

CZulServerGetInfoCmdRep::CZulServerGetInfoCmdRep(const CZulServer& server) : m_ServerLID(server.GetServerLID()) {}

void CZulServerGetInfoCmdRep::Execute(CZulODBCConnection& /*database*/) { m_AcceptsSubqueries = true; }

bool CZulServerGetInfoCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool /*direct*/) {
  if (done) ServerOf(m_ServerLID).Rep().m_AcceptsSubqueries = m_AcceptsSubqueries;
  return done;
}
