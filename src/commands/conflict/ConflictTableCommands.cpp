#include "commands/conflict/ConflictTableCommands.h"

#include <zul/directory/CZulACL.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>

#include "commands/object/FetchCommands.h"
#include "commands/object/SecurityCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/ConflictTableStatements.h"
#include "servers/CZulConflictTableLogEntry.h"

using namespace zul;

namespace {

/// Into the command cache of the object's server `lid`, so that the change keeps its place among the object's own,
/// also after a restart. A server that is no longer known has no cache; its conflicts go with the local server's
/// changes.
void Queue(LID destination, LID lid, const auto& record) {
  const CZulServer known = CZulServer::FindServer(lid);
  const CZulServer& server = known.IsNull() ? CZulServer::LocalServer : known;
  server.CacheCommand(CZulConflictTableLogEntryRep::Queued(ConflictHead::For(destination), record));
}

}  // namespace

CZulConflictTableAddCmdRep::CZulConflictTableAddCmdRep(const CZulObject& object)
    : m_Scope(object.GetScope()), m_LID(object.GetLocationID()), m_DID(object.GetDataID()) {}

bool CZulConflictTableAddCmdRep::QueueRequest() {
  Queue(GetDestinationLID(), m_LID, QueuedConflictAdd{m_LID, m_DID, m_Scope});
  return true;
}

void CZulConflictTableAddCmdRep::Execute(CZulODBCConnection& database) {
  QueuedConflictAdd{m_LID, m_DID, m_Scope}.Write({}, database);
}

bool CZulConflictTableAddCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (!direct && !firstHop) return true;
  // An object that nobody knows is found in the rows when the table is next loaded.
  const CZulObject object = CZulObject::FindObject(m_LID, m_DID, /*mustExist=*/false);
  if (!object.IsNull()) CZulConflictTable::AddTableEntry(object);
  return true;
}

CZulConflictTableRemoveAllCmdRep::CZulConflictTableRemoveAllCmdRep(LID lid) : m_LID(lid) {}

// The writer takes the queue in the order of its arrival, so the rows go after the adds of that server that came
// before, whichever cache holds them.
bool CZulConflictTableRemoveAllCmdRep::QueueRequest() {
  CZulServer::LocalServer.CacheCommand(
      CZulConflictTableLogEntryRep::Queued(ConflictHead::For(GetDestinationLID()), QueuedConflictRemoveAll{m_LID}));
  return true;
}

void CZulConflictTableRemoveAllCmdRep::Execute(CZulODBCConnection& database) {
  QueuedConflictRemoveAll{m_LID}.Write({}, database);
}

bool CZulConflictTableRemoveAllCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (direct || firstHop) CZulConflictTable::RemoveAllTableEntrys(m_LID);
  return true;
}

void CZulConflictTableLoadCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCConflictTableLoadStatement>().ForEachRow([this](const StoredOID& row) {
    m_Rows.push_back({row.lid, row.did, row.scope});
  });
}

CZulConflictTableRemoveCmdRep::CZulConflictTableRemoveCmdRep(const CZulObject& chosen, bool writeBack)
    : m_Chosen(chosen), m_WriteBack(writeBack) {}

bool CZulConflictTableRemoveCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulServer server = CZulServer::FindServer(m_Chosen.GetLocationID());
  if (server.IsNull() || server.OffLine()) throw CZulException(Error::ConflictNotRecorded);
  return true;
}

bool CZulConflictTableRemoveCmdRep::QueueRequest() {
  Queue(GetDestinationLID(), m_Chosen.GetLocationID(), QueuedConflictRemove{m_Chosen});
  return true;
}

void CZulConflictTableRemoveCmdRep::Execute(CZulODBCConnection& database) {
  const RecordedOID object = Identity();
  database.Borrow<CZulODBCConflictTableRemoveStatement>().Execute(object.lid, object.did);
}

bool CZulConflictTableRemoveCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (!direct && !firstHop) return true;
  CZulConflictTable::RemoveTableEntry(m_Chosen);
  if (!m_WriteBack || !CZulObject::Verify(m_Chosen.GetLocationID(), m_Chosen.GetDataID())) return true;
  const CZulOID stored =
      CZulOID::FindOID(m_Chosen.GetLocationID(), m_Chosen.GetDataID(), m_Chosen.GetScope(), /*mustExist=*/false);
  if (stored.IsNull()) return false;
  if (stored.IsDeleted()) return true;
  const CZulObject object(stored);
  if (!Refresh(object)) return false;
  WriteBack(object);
  return true;
}

bool CZulConflictTableRemoveCmdRep::Refresh(const CZulObject& object) const {
  const LID local = CZulServer::GetLocalLID();
  CZulObjectRemoveConflictCmd(object.GetLocationID(), object.GetDataID()).Send(local);
  try {
    object.Collapse();
    const CZulNotifyDisabler quiet(CZulServer::NoServer);
    CZulObjectFetchCmd(object, /*returnData=*/false, /*noLocalRead=*/true).Send(local);
  } catch (const CZulException&) {
    return false;
  }
  return true;
}

/// The version that the user chose goes to the object's server, over what the server has now.
void CZulConflictTableRemoveCmdRep::WriteBack(const CZulObject& object) const {
  object.SetACL(m_Chosen.GetACL());
  object.SetAttributes(m_Chosen.GetAttributes(/*excludePrivate=*/false));
  object.SetKeywords(m_Chosen.GetKeywords(/*excludePrivate=*/false));
  CZulNotifyOIDData::NotifyEveryone(Notification::ObjectChanged, object);
}
