#include "servers/SessionList.h"

#include <memory>
#include <utility>
#include <vector>

#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>

#include "commands/session/SessionCommands.h"
#include "foundation/SharedObject.h"
#include "servers/CZulSessionLinkRep.h"

namespace zul {
namespace {

using Key = std::pair<DID, DID>;
using Links = SharedVector<CZulSessionLinkRep*>;

constinit SharedObject<SharedMap<Key, Links>> sessions("ZUL_SESSION_LIST");

/// It stays the same when a user is deleted.
Key KeyOf(const SessionUsers& users) { return {users.real.GetOriginalDataID(), users.effective.GetOriginalDataID()}; }

void RememberNames(const SessionUsers& users) {
  if (CZulSystemUserScope::IsSystemUser()) return;
  CZulRegistry::Set(CZulRegistry::LastRealUserName, users.real.GetName());
  CZulRegistry::Set(CZulRegistry::LastEffectiveUserName, users.effective.GetName());
}

CZulSessionLinkRep* AddLink(const SessionStore::Login& login) {
  Links& links = sessions.Get()[KeyOf(login.users)];
  links.reserve(links.size() + 1);
  const CZulSessionShared session =
      links.empty() ? CZulSessionShared(new CZulSessionSharedRep(login.users, login.proxy)) : links.front()->session;
  return links.emplace_back(new CZulSessionLinkRep(session));
}

/// Under the list's lock, so that each pair of users gets one row. True when the session had not been loaded yet.
bool Load(const CZulSessionShared& session) {
  if (session->GetSessionID() != 0) return false;
  CZulSessionFetchOrInsertCmd(session).SendLocal();
  return true;
}

}  // namespace

CZulSessionLinkRep* SessionList::Join(const SessionStore::Login& login) {
  CZulWriteLock lock(sessions.Mutex());
  std::unique_ptr<CZulSessionLinkRep, decltype(&Leave)> link(AddLink(login), &Leave);
  const bool first = Load(link->session);
  // A process that is killed while it holds the list costs everybody the heap, so the files are written without it.
  lock.Unlock();
  if (first) RememberNames(login.users);
  return link.release();
}

void SessionList::Leave(CZulSessionLinkRep* link) try {
  const CZulWriteLock lock(sessions.Mutex());
  const auto entry = sessions->find(KeyOf(link->session->LocalUsers()));
  std::erase(entry->second, link);
  if (entry->second.empty()) {
    link->session->EndLogin();
    sessions->erase(entry);
  }
  delete link;
} catch (const CZulException&) {
  // The lock is not to be had, as on a heap that has ended. The link stays listed until its process is released.
}

void SessionList::LeaveAllOf(uint32_t process) {
  const CZulWriteLock lock(sessions.Mutex());
  std::vector<CZulSessionLinkRep*> orphans;
  for (const auto& [key, links] : sessions.Get()) {
    for (CZulSessionLinkRep* link : links) {
      if (link->process == process) orphans.push_back(link);
    }
  }
  for (CZulSessionLinkRep* orphan : orphans) Leave(orphan);
}

}  // namespace zul
