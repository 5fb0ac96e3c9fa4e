/*
 * Keeps the remote users of a session in a map guarded by its mutex. For a login it also has each
 * change stored and holds a session reference on every real user, from the constructor or SetAlias
 * until EndLogin. SetAlias calls AddServerUser with the lock already taken, so the mutex must
 * admit its holder again.
 */
#include "servers/CZulSessionShared.h"

#include <zul/foundation/CZulLock.h>

#include "commands/session/SessionCommands.h"

using namespace zul;

CZulSessionSharedRep::CZulSessionSharedRep() = default;

CZulSessionSharedRep::CZulSessionSharedRep(const SessionUsers& users, bool proxy)
    : m_Proxy(proxy), m_Counted(true), m_Local(users) {
  // Works only because m_Counted is already set; Hold does nothing without it.
  Hold(m_Local);
}

CZulSessionSharedRep::~CZulSessionSharedRep() = default;

void CZulSessionSharedRep::EndLogin() {
  Release(m_Local);
  for (const auto& [lid, users] : m_Aliases) Release(users);
  // Last, since Release checks it. Afterwards changes are neither counted nor stored, and a second
  // call releases nothing.
  m_Counted = false;
}

std::optional<SessionUsers> CZulSessionSharedRep::FindAlias(LID lid) const {
  const CZulReadLock lock(m_Mutex);
  const auto alias = m_Aliases.find(lid);
  return alias == m_Aliases.end() ? std::nullopt : std::optional(alias->second);
}

std::vector<SessionUsers> CZulSessionSharedRep::Aliases() const {
  std::vector<SessionUsers> aliases;
  const CZulReadLock lock(m_Mutex);
  for (const auto& [lid, users] : m_Aliases) aliases.push_back(users);
  return aliases;
}

void CZulSessionSharedRep::SetAlias(LID lid, const std::optional<SessionUsers>& users) {
  const CZulWriteLock lock(m_Mutex);
  // Storing comes first: if it throws, the map is still as it was.
  if (m_Counted) StoreAlias(lid, users);
  users ? AddServerUser(lid, *users) : ForgetAlias(lid);
}

void CZulSessionSharedRep::AddServerUser(LID lid, const SessionUsers& users) {
  const CZulWriteLock lock(m_Mutex);
  // A new LID gets an empty pair here, which Release then skips.
  SessionUsers& alias = m_Aliases[lid];
  // In this order a user who stays also stays verified.
  Hold(users);
  Release(alias);
  alias = users;
}

void CZulSessionSharedRep::StoreAlias(LID lid, const std::optional<SessionUsers>& users) {
  if (users && users->AreComplete()) {
    CZulSessionAddAliasCmd(CZulSessionShared(this), *users).SendLocal();
  } else if (m_Aliases.contains(lid)) {
    CZulSessionRemoveAliasCmd(CZulSessionShared(this), lid).SendLocal();
  }
}

void CZulSessionSharedRep::ForgetAlias(LID lid) {
  if (const auto alias = m_Aliases.extract(lid)) Release(alias.mapped());
}

void CZulSessionSharedRep::Hold(const SessionUsers& users) const {
  if (m_Counted && !users.real.IsNull()) users.real.AddSessionRef();
}

void CZulSessionSharedRep::Release(const SessionUsers& users) const {
  if (m_Counted && !users.real.IsNull()) users.real.RemoveSessionRef();
}

bool CZulSessionShared::CanHold(const CZulRep& rep) const {
  return dynamic_cast<const CZulSessionSharedRep*>(&rep) != nullptr;
}
