#include "commands/server/CZulServerSetCmdRepT.h"

#include "servers/CZulServerRep.h"

using namespace zul;

CZulServerChangeCmdRep::CZulServerChangeCmdRep(const CZulServer& server, const CZulDateTime& timestamp)
    : CZulServerCmdRep(server), m_Timestamp(timestamp) {}

bool CZulServerChangeCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (done && !direct) Mirror(Record());
  return CZulServerCmdRep::AfterExecute(done, firstHop, direct);
}

void CZulServerChangeCmdRep::Check() const { RequireServerRight(m_RecordLID); }

bool CZulServerChangeCmdRep::Prepare(const CZulServer& server) {
  if (!Changes(*CZulServerOIDRepWriteAccessor(server))) return false;
  if (m_Timestamp.IsNull()) m_Timestamp = CZulDateTime();
  return true;
}

void CZulServerChangeCmdRep::Finish(const CZulServer& server) {
  Apply(*CZulServerOIDRepWriteAccessor(server));
  server.SetLastModified(m_Timestamp);
  Announce(server);
}

void CZulServerChangeCmdRep::Announce(const CZulServer& server) const { server.NotifyChanged(); }
