#include "commands/server/SyncCommand.h"

using namespace zul;

CZulRemoteQueryCmdRep::CZulRemoteQueryCmdRep(const CZulServer& server, const CZulList<DID>& included,
                                             const CZulList<DID>& excluded, bool keepMissing)
    : m_QueryTypeDIDs(server.GetQueryTypeDIDs()),
      m_ExcludedDIDs(excluded),
      m_IncludedDIDs(included),
      m_SyncEverything(server.GetSyncEverything()),
      m_KeepMissing(keepMissing) {
  server.GetObjectDIDsAndTimes(m_ObjectDIDs, m_ObjectTimes, Scope::NoScope);
  server.GetEventRepeatSpecDIDsAndTimes(m_RepeatDIDs, m_RepeatTimes);
  server.GetBlobDIDsAndTimes(m_BlobDIDs, m_BlobTimes);
  // Before a replay, and while the log holds entries, the copies that we hold stay as they are, since the log may
  // still hold changes of theirs; the run after the replay brings them up to date.
  if (m_KeepMissing) m_ExcludedDIDs += m_ObjectDIDs;
}

bool CZulRemoteQueryCmdRep::BeforeExecute(bool firstHop, bool direct) { return !(firstHop && direct); }

CZulDIDMap CZulRemoteQueryCmdRep::MapOf(const CZulList<DID>& dids) {
  CZulDIDMap map;
  map.AddDIDs(dids);
  return map;
}
