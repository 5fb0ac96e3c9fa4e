/*
 * Keeps the running state of one server and carries out loading, deleting, restoring, measuring
 * and dumping its record. The LID is held twice, in the record and in an atomic copy that can be
 * read without a lock, and SetServerLID and SetData keep the two in step. Changes to the stored
 * record go out as commands built on Handle().
 */
#include "servers/CZulServerOIDRep.h"

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulLock.h>
#include <zul/servers/CZulSession.h>

#include "commands/server/RecordCommands.h"

using namespace zul;

CZulServerOIDRep::CZulServerOIDRep() = default;

CZulServerOIDRep::~CZulServerOIDRep() = default;

CZulServer CZulServerOIDRep::Handle() const { return CZulServer(CZulOID(Self())); }

void CZulServerOIDRep::SetServerLID(LID lid) {
  const CZulServerOIDRepWriteAccessor data(this);
  data->m_LID = lid;
  m_ServerLID = lid;
}

// Null data leaves the atomic copy alone, so the LID remains known after the record has been
// dropped.
void CZulServerOIDRep::SetData(CZulRep* data) {
  CZulOIDRep::SetData(data);
  if (data) m_ServerLID = CheckedCast<CZulServerRep>(*data).m_LID;
}

// Sets the mark in bit 0 and adds 2, which raises the count above it by one: 0 becomes 3, then 5.
// If LogChecked clears 5 to 4, the next entry makes it 7. The count moves even when the mark is
// already set, so a LogChecked that read 3 cannot clear a state of 5. A failed exchange reloads
// `seen`, and the loop tries again.
void CZulServerOIDRep::EntryLogged() {
  uint64_t seen = m_LogState;
  while (!m_LogState.compare_exchange_weak(seen, (seen | kLogHoldsEntries) + 2)) {
  }
}

void CZulServerOIDRep::Fetch() { CZulServerFetchCmd(Handle()).SendLocal(); }

void CZulServerOIDRep::Collapse() {
  if (Handle() != CZulServer::LocalServer) CZulOIDRep::Collapse();
}

// The service is stopped first, before the lock is taken and the record deleted.
void CZulServerOIDRep::Delete() {
  const CZulServer server = Handle();
  server.StopService();
  const CZulWriteLock lock(server);
  CZulServerDeleteCmd(server).Send(GetLocationID());
}

// Both checks come before any change: there must be an effective user at the record's location,
// and the server must be deleted. The record is inserted again before its service starts.
void CZulServerOIDRep::Undelete() {
  if (CZulSession::GetEffectiveUser(GetLocationID()).IsNull()) throw CZulException(Error::InvalidUser);
  if (!IsDeleted()) throw CZulException(Error::InvalidServer);
  const CZulServer server = Handle();
  CZulServerInsertCmd(server, server.GetLastModified()).Send(GetLocationID());
  server.StartService();
  server.UndeleteService();
}

int CZulServerOIDRep::get_size() const {
  return CZulOIDRep::get_size() + SizeOfIndexes() + m_Identifiers.get_size() + SizeOfIdentifiers();
}

// The mutex is held for the index maps only; get_size adds the identifiers after it has been
// released.
int CZulServerOIDRep::SizeOfIndexes() const {
  const CZulReadLock lock(Mutex());
  int size = m_RepeatDIDs.get_size();
  for (const CZulDIDMap& dids : m_ScopeDIDs) size += dids.get_size();
  for (const auto& [type, dids] : m_EventTypeDIDs) size += dids.get_size();
  return size;
}

int CZulServerOIDRep::SizeOfIdentifiers() const {
  int size = 0;
  for (const CZulOID& oid : m_Identifiers.Snapshot()) {
    try {
      // The records of servers, this one's among them, count for themselves.
      if (!IsServerScope(oid.GetScope())) size += oid.get_size();
    } catch (const CZulException&) {
      // An estimate can do without the one whose lock would deadlock.
    }
  }
  return size;
}

void CZulServerOIDRep::Dump(CZulDump& dump) const { DumpAs(dump, "CZulServer:  "); }

// Shared with derived classes, which pass their own label, as the one for ODBC servers does.
void CZulServerOIDRep::DumpAs(CZulDump& dump, const char* label) const {
  const CZulServerOIDRepReadAccessor data(Self());
  const BriefScope scope(dump, label);
  dump << data->m_Name << "LID: " << data->m_LID.Get() << "  DID: current " << data->m_CurrentDID.Get() << ", max "
       << data->m_MaxDID.Get();
}
