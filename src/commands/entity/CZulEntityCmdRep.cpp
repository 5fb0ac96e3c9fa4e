#include "commands/entity/CZulEntityCmdRep.h"

#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulSession.h>

#include "commands/server/CZulServerCmdRep.h"
#include "directory/EntityTable.h"
#include "servers/CZulServerOIDRep.h"

using namespace zul;

CZulEntityCmdRep::CZulEntityCmdRep(const CZulEntity& entity, const CZulDateTime& timestamp)
    : m_Target(RecordedOID::Of(entity)), m_Timestamp(timestamp) {}

bool CZulEntityCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  m_Server.Rebind(ServerOf(m_Target.lid));
  if (!IsMirrored()) {
    Check();
    if (m_Server.OffLine()) throw CZulException(Error::NotWhileOffLine);
  }
  SetLock(new CZulWriteLock(m_Server.Rep().m_TablesMutex));
  if (!Prepare()) {
    Unlock();
    return false;
  }
  if (m_Timestamp.IsNull()) m_Timestamp = CZulDateTime();
  return true;
}

bool CZulEntityCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  m_FirstHop = firstHop;
  if (!done || !(direct || (firstHop && Recurses()))) {
    Unlock();
    return done;
  }
  const CZulSystemUserScope systemUser;
  if (direct) Finish();
  Unlock();
  if (direct) {
    Propagate();
  } else {
    Mirror();
  }
  return done;
}

CZulEntity CZulEntityCmdRep::Entity() const {
  if (m_Target.scope == Scope::Group) return Group();
  return User();
}

CZulUser CZulEntityCmdRep::User() const {
  CZulUser user = CZulUserTable::FindByOID(m_Target.lid, m_Target.did);
  if (user.IsNull()) throw CZulException(Error::InvalidUser);
  return user;
}

CZulGroup CZulEntityCmdRep::Group() const {
  CZulGroup group = CZulGroupTable::FindByOID(m_Target.lid, m_Target.did);
  if (group.IsNull()) throw CZulException(Error::InvalidGroup);
  return group;
}

bool CZulEntityCmdRep::IsOwn() const { return m_Target.lid == CZulServer::GetLocalLID(); }

bool CZulEntityCmdRep::IsMirrored() const { return !IsFromPeer() && GetDestinationLID() != m_Target.lid; }

void CZulEntityCmdRep::RequireAdministrator(Error refusal) const {
  if (!CZulSession::GetEffectiveUser(m_Target.lid).CanAdministrateEntities()) throw CZulSecurityException(refusal);
}

void CZulEntityCmdRep::RequireSelfOrAdministrator(Error refusal) const {
  const CZulUser effective = CZulSession::GetEffectiveUser(m_Target.lid);
  const bool self = m_Target.scope == Scope::User && !effective.IsNull() && effective.GetDataID() == m_Target.did;
  if (!self && !effective.CanAdministrateEntities()) throw CZulSecurityException(refusal);
}

void CZulEntityCmdRep::MarkTableChanged(const CZulEntity& entity) const {
  if (!IsOwn()) return;
  if (entity.GetScope() == Scope::Group) {
    CZulServer::LocalServer.GroupChanged();
  } else {
    CZulServer::LocalServer.UserChanged();
  }
}

void CZulEntityCmdRep::AnnounceInserted(const CZulEntity& entity) const {
  entity.SetLastModified(m_Timestamp);
  MarkTableChanged(entity);
  const bool group = entity.GetScope() == Scope::Group;
  CZulNotifyOIDData::NotifyEveryone(group ? Notification::GroupInserted : Notification::UserInserted, entity);
}

void CZulEntityCmdRep::AnnounceChanged(const CZulEntity& entity) const {
  entity.SetLastModified(m_Timestamp);
  MarkTableChanged(entity);
  const bool group = entity.GetScope() == Scope::Group;
  CZulNotifyOIDData::NotifyEveryone(group ? Notification::GroupChanged : Notification::UserChanged, entity);
}

void CZulEntityCmdRep::AnnounceDeleted(const CZulEntity& entity) const {
  MarkTableChanged(entity);
  const bool group = entity.GetScope() == Scope::Group;
  CZulNotifyOIDData::NotifyEveryone(group ? Notification::GroupDeleted : Notification::UserDeleted, entity);
}
