/*
 * Ties each limit command to the cached field that it sets.
 */
#include "commands/server/LimitCommands.h"

#include "servers/CZulServerRep.h"

using namespace zul;

Atomic<uint32_t>& CZulServerSetMaxBlobSizeCmdRep::Cached(CZulServerRep& data) const { return data.m_MaxBlobSize; }

void CZulServerSetMaxBlobSizeCmdRep::Check() const {
  // Another server's LID passes without the check that the base makes for every LID.
  if (m_ServerLID == CZulServer::GetLocalLID()) RequireServerRight(m_ServerLID);
}

Atomic<uint32_t>& CZulServerSetMaxDIDAllotmentCmdRep::Cached(CZulServerRep& data) const {
  return data.m_MaxDIDAllotment;
}

Atomic<uint32_t>& CZulServerSetRequestedDIDAllotmentCmdRep::Cached(CZulServerRep& data) const {
  return data.m_RequestedDIDAllotment;
}
