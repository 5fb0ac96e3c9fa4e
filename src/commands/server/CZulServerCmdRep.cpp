#include "commands/server/CZulServerCmdRep.h"

#include <zul/foundation/CZulSecurityException.h>
#include <zul/servers/CZulSession.h>

using namespace zul;

CZulServerCmdRep::CZulServerCmdRep(const CZulServer& server)
    : m_RecordLID(server.GetLocationID()), m_RecordDID(server.GetDataID()) {}

bool CZulServerCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  Check();
  m_Locked.Rebind(Record());
  SetLock(new CZulWriteLock(m_Locked));
  if (Prepare(m_Locked)) return true;
  Unlock();
  return false;
}

bool CZulServerCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool direct) {
  if (done && direct) Finish(m_Locked);
  Unlock();
  return done;
}

CZulServer CZulServerCmdRep::Record() const {
  return CZulServer::FindServer(m_RecordLID, m_RecordDID, /*throwIfMissing=*/true);
}

CZulServer zul::ServerOf(LID lid) {
  CZulServer server = CZulServer::FindServer(lid);
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  return server;
}

void zul::RequireServerRight(LID lid) {
  if (!CZulSession::GetEffectiveUser(lid).CanAdministrateServers())
    throw CZulSecurityException(Error::CannotManageServers);
}
