#pragma once

#include <cstdint>

#include <zul/values/Scope.h>

class CZulACL;
class CZulBlob;
class CZulMemoryBlob;
class CZulMemoryBlock;
class CZulServer;

namespace zul {

// The commands that blob handles send, each with the record that replays it. Each goes to the blob's server, and
// raises what the server raised.

/// Stores a new blob, or a deleted one again; the server gives it its DID. NoACL stands for the effective user's
/// default list.
void SendBlobInsert(const CZulBlob& blob, const CZulACL& acl, bool checkRights);
/// Loads the description into the shared copy.
void SendBlobFetch(const CZulBlob& blob);
void SendBlobDelete(const CZulBlob& blob, bool checkRights);
/// `modifier` 0 stands for the effective user.
void SendBlobSetACL(const CZulBlob& blob, const CZulACL& acl, DID modifier, LID destination);
void SendBlobSetOwner(const CZulBlob& blob, const CZulACL& acl, DID modifier, LID destination);
/// Asks the blob's server, and the local one when that server lacks the blob while changes for it wait in the log here.
bool SendBlobVerify(LID lid, DID did);

/// Has the local server cache the descriptions of `server`'s blobs that its database holds.
void SendCacheBlobs(const CZulServer& server);

/// NoACL keeps the blob's list.
void SendMemoryBlobSave(const CZulMemoryBlob& blob, const CZulMemoryBlock& contents, const CZulACL& acl,
                        bool checkRights);
/// Loads the contents into the shared copy, from the blob's server, and from the local copy only while that server is
/// off line or lacks the blob while changes for it wait in the log here.
void SendMemoryBlobFetch(const CZulMemoryBlob& blob);

}  // namespace zul
