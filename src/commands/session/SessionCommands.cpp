/*
 * Keeps sessions and their aliases in the database: a login finds or creates the session's row,
 * and later commands store or delete who the session is on other servers. The login has to run
 * first, because the commands for a single alias name the session by the ID that it sets.
 */
#include "commands/session/SessionCommands.h"

#include <zul/servers/CZulServer.h>

#include "database/CZulODBCConnection.h"
#include "database/statements/SessionStatements.h"

using namespace zul;

void CZulSessionFetchOrInsertCmdRep::Execute(CZulODBCConnection& database) {
  const auto& [real, effective] = m_Session->LocalUsers();
  std::optional<DID> id =
      database.Borrow<CZulODBCSessionFetchStatement>().Fetch(real.GetDataID(), effective.GetDataID());
  if (id) {
    LoadAliases(database, *id);
  } else {
    // Logins take turns, so waiting for a DID here holds no more than one connection of the pool.
    id = real.GetServer().GetNextDID();
    database.Borrow<CZulODBCSessionInsertStatement>().Execute(*id, real.GetDataID(), effective.GetDataID());
  }
  // Set last, so a session whose insert or alias load raises gets no ID from here.
  m_Session->SetSessionID(*id);
}

void CZulSessionFetchOrInsertCmdRep::LoadAliases(CZulODBCConnection& database, DID id) {
  database.Borrow<CZulODBCSessionFetchUsersStatement>().ForEachRow(id, [this](const CZulODBCAliasRecord& row) {
    const LID lid = row.remoteLID;
    m_Session->AddServerUser(lid, {CZulUser(lid, row.realUserDID), CZulUser(lid, row.effectiveUserDID)});
  });
}

void CZulSessionAddAliasCmdRep::Execute(CZulODBCConnection& database) {
  const DID id = m_Session->GetSessionID();
  const LID lid = m_Alias.real.GetLocationID();
  const DID real = m_Alias.real.GetDataID();
  const DID effective = m_Alias.effective.GetDataID();
  // When TryInsert returns false, the update writes the new users under the same session ID and
  // LID.
  if (database.Borrow<CZulODBCSessionInsertAliasStatement>().TryInsert(id, lid, real, effective)) return;
  database.Borrow<CZulODBCSessionUpdateAliasStatement>().Execute(real, effective, id, lid);
}

void CZulSessionRemoveAliasCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCSessionRemoveAliasStatement>().Execute(m_Session->GetSessionID(), m_LID);
}

// Takes no session: the LID alone selects what is deleted.
void CZulSessionRemoveAliasesCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCSessionRemoveAliasesStatement>().Execute(m_LID);
}
