#pragma once

#include <zul/objects/CZulObject.h>
#include <zul/types/CZulKeywordList.h>

namespace zul {

/// The values of a temporary object as the stored `object` takes them: each temporary blob becomes a new stored blob
/// of its server with its contents and list, unless `object` has a value of that type whose blob holds the same bytes.
CZulKeywordList WithStoredBlobs(const CZulObject& object, const CZulKeywordList& keywords);

/// As CZulObject::CopyToServer, but the copy and its blobs are stored or temporary as `stored` says.
CZulObject CopyObjectToServer(const CZulObject& object, const CZulServer& dest, bool stored);

/// Has each invitee and uninvited blockable of the event `source` that blocks its time block that of `copy` too,
/// whatever the user may read of them. Nothing for objects that are no events.
void CopyTimeBlocking(const CZulObject& source, const CZulObject& copy);
/// A new event whose time nobody blocks names no uninvited blockable, so that none follows it when it moves.
void ForgetUninvitedBlockables(const CZulObject& copy);

}  // namespace zul
