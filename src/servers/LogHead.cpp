#include "servers/LogHead.h"

#include <utility>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulThreadData.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

namespace zul {

RecordedOID RecordedOID::Of(const CZulOID& oid) {
  if (oid.IsNull()) return {};
  return {oid.GetLocationID(), oid.GetDataID(), oid.GetScope()};
}

CZulOID RecordedOID::MakeOID() const { return CZulOID::MakeOID(lid, did, scope); }

RecordedUsers RecordedUsers::On(LID server) {
  return {.effective = RecordedOID::Of(CZulSession::GetEffectiveUser(server)),
          .real = RecordedOID::Of(CZulSession::GetRealUser(server))};
}

RecordedUsers RecordedUsers::OnLocalServer() { return On(CZulServer::GetLocalLID()); }

void RecordedUsers::Adopt() const {
  const CZulUser realUser(real.MakeOID());
  if (!realUser.IsNull()) CZulSession::SetUser(realUser, CZulUser(effective.MakeOID()));
}

LogHead LogHead::For(LID destination, LID server) {
  CZulThreadData& thread = *CZulThreadData::Get();
  return {.destination = destination,
          .users = RecordedUsers::On(server),
          .systemUserDepth = static_cast<int16_t>(thread.SystemUserDepth()),
          .conflictFreeDepth = static_cast<int16_t>(thread.ConflictFreeZoneDepth())};
}

RecordedScopes::RecordedScopes(const LogHead& head)
    : m_OwnSystemUserDepth(std::exchange(CZulThreadData::Get()->SystemUserDepth(), head.systemUserDepth != 0)),
      m_OwnConflictFreeDepth(
          std::exchange(CZulThreadData::Get()->ConflictFreeZoneDepth(), head.conflictFreeDepth != 0)) {}

RecordedScopes::~RecordedScopes() {
  CZulThreadData::Get()->SystemUserDepth() = m_OwnSystemUserDepth;
  CZulThreadData::Get()->ConflictFreeZoneDepth() = m_OwnConflictFreeDepth;
}

}  // namespace zul
