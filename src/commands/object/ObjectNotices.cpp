/*
 * Broadcasts what happened to an object and brings the local copy of another server's object in
 * line with its owner. FollowOwnersAnswer takes one of two paths: a stale answer goes to
 * ReloadLocalObject, which posts its own change notice, and otherwise the caller's `mirror` runs
 * first and a conflict is announced after it.
 */
#include "commands/object/ObjectNotices.h"

#include <zul/servers/CZulNotifyData.h>

#include "commands/object/DeleteCommands.h"
#include "commands/object/FetchCommands.h"
#include "objects/CZulObjectRep.h"

namespace zul {

void PostObjectInserted(const CZulOID& object) {
  CZulNotifyOIDData::NotifyEveryone(Notification::ObjectInserted, object);
}

void PostObjectDeleted(const CZulOID& object) {
  CZulNotifyOIDData::NotifyEveryone(Notification::ObjectDeleted, object);
}

void PostObjectChanged(const CZulOID& object, const CZulType& type) {
  CZulNotifyOIDData::NotifyEveryone(Notification::ObjectChanged, object, type);
}

void PostObjectAclChanged(const CZulOID& object) {
  CZulNotifyOIDData::NotifyEveryone(Notification::ObjectAclChanged, object);
}

void PostConflictOccurred() { CZulNotifyData::NotifyEveryone(Notification::ConflictOccurred); }

void FollowOwnersAnswer(const CZulOID& object, OwnersAnswer answer, const std::function<void()>& mirror) {
  if (answer.stale) {
    ReloadLocalObject(object);
    return;
  }
  mirror();
  if (answer.conflict) PostConflictOccurred();
}

void ReloadLocalObject(const CZulOID& object) {
  const CZulObject copy(object);
  // Lives to the end of the function, so the delete, the fetch and the notice all happen under one
  // write lock.
  const CZulObjectOIDRepWriteAccessor heldUntilReloaded(copy, /*fetch=*/true);
  copy.GetServer().LoadRemoteTables(/*force=*/true);
  {
    // The inner block ends the silence before the change notice is posted.
    const CZulNotifyDisabler quiet(CZulServer::NoServer);
    CZulObjectDeleteLocalCmd(copy).SendLocal();
    CZulObjectFetchCmd(copy, /*returnData=*/false, /*noLocalRead=*/true).SendLocal();
  }
  PostObjectChanged(copy);
}

}  // namespace zul
