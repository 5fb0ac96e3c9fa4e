#pragma once

#include <functional>

#include <zul/objects/CZulObject.h>
#include <zul/types/CZulType.h>

// What the object commands tell listeners, and what the first server on a change's way does with the owner's answer.
// An object's own notice is posted once, where the change ends: on the server that holds the object, or that stands in
// for its server while that is off line. Posting never waits for a listener.

namespace zul {

void PostObjectInserted(const CZulOID& object);
void PostObjectDeleted(const CZulOID& object);
/// `type` is that of the one value that was added, removed or replaced; NoType when any of them may have changed.
void PostObjectChanged(const CZulOID& object, const CZulType& type = CZulType::NoType);
/// For a new access list or owner.
void PostObjectAclChanged(const CZulOID& object);
/// Also heard on a thread whose notices are disabled.
void PostConflictOccurred();

/// The owner's answer to a change, as the first server on its way reads it from the reply.
struct OwnersAnswer {
  /// The object had changed since the sender read it.
  bool stale = false;
  /// The owner refused the change as a conflict, and it is kept here as a conflict copy.
  bool conflict = false;
};

/// Brings the local copy of another server's object in line with the owner, once the owner has taken a change:
/// `mirror` makes the same change on the local server, unless the answer is stale, when the copy is loaded anew
/// instead. A conflict is announced once the copy has the change; after a reload it is not, for the fresh copy shows
/// what the owner kept. What `mirror` or the reload raise is passed on.
void FollowOwnersAnswer(const CZulOID& object, OwnersAnswer answer, const std::function<void()>& mirror);

/// Replaces the local server's copy of an object by a fresh one from the object's server, under the object's write
/// lock. Listeners hear of one change of no particular type, and nothing of the delete and fetch in between. A failure
/// of either is passed on, and then nothing is posted.
void ReloadLocalObject(const CZulOID& object);

}  // namespace zul
