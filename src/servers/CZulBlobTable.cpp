/*
 * Keeps one map of blobs that processes share, with a text key made from the DID and the LID.
 * Lookups and removals of one blob build the key before they take the table's lock, and hold the
 * lock for the map operation alone. The listing methods and RemoveFromACLs go through Listed,
 * which copies a server's blobs out under the read lock, so that requests for a blob are sent with
 * the lock released.
 */
#include "servers/CZulBlobTable.h"

#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulEntity.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulString.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "foundation/SharedContainers.h"
#include "foundation/SharedObject.h"
#include "foundation/Text.h"
#include "objects/BlobRequests.h"

using namespace zul;

namespace {

struct Table {
  SharedMap<CZulString, CZulBlob> blobs;
};

constinit SharedObject<Table> table{"ZUL_BLOB_TABLE"};

// DID 9 on server 3 gives "9:3". The colon keeps pairs apart that would otherwise run together: 1
// and 23 give "1:23", 12 and 3 give "12:3".
CZulString KeyOf(DID did, LID lid) { return CZulString(Format("%u:%u", did, lid)); }

/// Those of one server, in the order of their keys. The table is not locked while they are used.
std::vector<CZulBlob> Listed(LID lid) {
  std::vector<CZulBlob> found;
  if (lid == 0) return found;
  const CZulReadLock lock(table.Mutex());
  for (const auto& [key, blob] : table->blobs) {
    // Keys begin with the DID, so the blobs of one server do not lie side by side and the whole
    // map has to be walked.
    if (blob.GetLocationID() == lid) found.push_back(blob);
  }
  return found;
}

}  // namespace

bool CZulBlobTable::AddBlob(const CZulBlob& blob) {
  if (blob.IsNull() || !blob.IsValid() || blob.GetDataID() == 0) throw CZulException(Error::InvalidObject);
  CZulString key = KeyOf(blob.GetDataID(), blob.GetLocationID());
  const CZulWriteLock lock(table.Mutex());
  return table->blobs.emplace(std::move(key), blob).second;
}

void CZulBlobTable::RemoveBlob(const CZulServer& server, DID did) {
  if (server.IsNull()) return;
  const CZulString key = KeyOf(did, server.GetServerLID(true));
  const CZulWriteLock lock(table.Mutex());
  table->blobs.erase(key);
}

void CZulBlobTable::RemoveServerBlobs(LID lid) {
  // Entries stay when no server is found for the LID, so this has to run while the server can
  // still be looked up.
  if (CZulServer::FindServer(lid).IsNull()) return;
  const CZulWriteLock lock(table.Mutex());
  std::erase_if(table->blobs, [lid](const auto& entry) { return entry.second.GetLocationID() == lid; });
}

CZulBlob CZulBlobTable::FindBlob(const CZulServer& server, DID did) {
  if (server.IsNull()) return CZulBlob::NoBlob;
  const CZulString key = KeyOf(did, server.GetServerLID(true));
  const CZulReadLock lock(table.Mutex());
  const auto found = table->blobs.find(key);
  return found == table->blobs.end() ? CZulBlob::NoBlob : found->second;
}

CZulOIDListT<CZulBlob> CZulBlobTable::GetBlobs(const CZulServer& server) {
  CZulOIDListT<CZulBlob> blobs;
  if (server.IsNull()) return blobs;
  for (const CZulBlob& blob : Listed(server.GetServerLID(false))) blobs.push_back(blob);
  return blobs;
}

CZulList<DID> CZulBlobTable::GetBlobDIDs(const CZulServer& server) {
  CZulList<DID> dids;
  if (server.IsNull()) return dids;
  for (const CZulBlob& blob : Listed(server.GetServerLID(false))) dids.push_back(blob.GetDataID());
  return dids;
}

void CZulBlobTable::RemoveFromACLs(const CZulEntity& entity, const CZulUser& newOwner) {
  if (entity.IsNull()) return;
  const CZulServer server = entity.GetServer();
  if (server.IsNull()) return;
  const LID lid = entity.GetLocationID();
  // Since a start the table knows only the blobs that have been used.
  server.CacheBlobs();
  // Read before the system user scope below begins, so that the changes carry the user who asked
  // for them.
  const DID modifier = CZulSession::GetEffectiveUser(lid).GetDataID();
  const bool isUser = entity.GetScope() == Scope::User;
  const CZulSystemUserScope systemUser;
  for (const CZulBlob& blob : Listed(lid)) {
    if (blob.IsDeleted()) continue;
    // A request is sent only if RemoveACE returns true, so a blob whose list does not change costs
    // no write.
    if (CZulACL acl = blob.GetACL(); acl.RemoveACE(entity.GetDataID())) {
      SendBlobSetACL(blob, acl, modifier, lid);
    }
    // The list is read again because the request above may have changed it. A user who has an
    // entry and is also the owner causes two requests, the removal first; a group never causes the
    // second.
    if (CZulACL acl = blob.GetACL(); isUser && acl.GetOwner() == entity) {
      acl.SetOwner(newOwner);
      SendBlobSetOwner(blob, acl, modifier, lid);
    }
  }
}

void CZulBlobTable::Destroy() { table.Close(); }
