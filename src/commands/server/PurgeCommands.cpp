/*
 * Removes what one server owns in two stages: Execute deletes the rows inside a transaction, and
 * AfterExecute then calls DropFromTable to clear the shared table in memory. The base class guards
 * the server's LID and decides when the memory stage runs, while each command supplies its own
 * statements and table.
 */
#include "commands/server/PurgeCommands.h"

#include <zul/servers/CZulServer.h>

#include "database/CZulODBCConnection.h"
#include "database/statements/EntityStatements.h"
#include "database/statements/TableStatements.h"
#include "database/statements/TypeStatements.h"
#include "directory/EntityTable.h"
#include "types/CZulTypeTable.h"

using namespace zul;

bool CZulServerPurgeCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  // LID 0 names no server, and the local LID would wipe our own rows. The test runs only where the
  // command is direct.
  if (direct && (m_ServerLID == 0 || m_ServerLID == CZulServer::GetLocalLID())) {
    throw CZulException(Error::InvalidLocalServerUse);
  }
  return true;
}

bool CZulServerPurgeCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  // After a failed run the shared table stays as it is, still matching the rows that were not
  // deleted.
  if (!done) return false;
  if (firstHop || direct) DropFromTable();
  return true;
}

void CZulServerDeleteAllTypesCmdRep::Execute(CZulODBCConnection& database) {
  Transaction transaction(database);
  database.Borrow<CZulODBCTypeTableDeleteAllStatement>().Execute(m_ServerLID);
  database.Borrow<CZulODBCTypeDeleteAllValuesStatement>().Execute(m_ServerLID);
  transaction.Commit();
}

void CZulServerDeleteAllTypesCmdRep::DropFromTable() const { CZulTypeTable::RemoveServerTypes(m_ServerLID); }

void CZulServerDeleteAllGroupsCmdRep::Execute(CZulODBCConnection& database) {
  Transaction transaction(database);
  database.Borrow<CZulODBCEntityDeleteAllStatement>().Execute(m_ServerLID, Scope::Group);
  // The LID is given twice, once for each side of a membership, so rows where only the group or
  // only the member is of that server go too.
  database.Borrow<CZulODBCGroupRemoveServerUsersStatement>().Execute(m_ServerLID, m_ServerLID);
  transaction.Commit();
}

void CZulServerDeleteAllGroupsCmdRep::DropFromTable() const { CZulGroupTable::RemoveServerGroups(m_ServerLID); }

void CZulServerDeleteAllUsersCmdRep::Execute(CZulODBCConnection& database) {
  Transaction transaction(database);
  database.Borrow<CZulODBCEntityDeleteAllStatement>().Execute(m_ServerLID, Scope::User);
  database.Borrow<CZulODBCGroupRemoveServerUsersStatement>().Execute(m_ServerLID, m_ServerLID);
  // Proxies are matched on both sides as well, and share the transaction, so no proxy outlives its
  // deleted user if a statement fails.
  database.Borrow<CZulODBCUserRemoveServerProxiesStatement>().Execute(m_ServerLID, m_ServerLID);
  transaction.Commit();
}

void CZulServerDeleteAllUsersCmdRep::DropFromTable() const { CZulUserTable::RemoveServerUsers(m_ServerLID); }
