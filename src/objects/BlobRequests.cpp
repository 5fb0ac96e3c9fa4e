#include "objects/BlobRequests.h"

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/objects/CZulBlob.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulDateTime.h>

#include "commands/blob/BlobDataCommands.h"
#include "commands/blob/BlobRecordCommands.h"
#include "servers/CZulServerOIDRep.h"

namespace zul {

namespace {

uint8_t LocalityOf(const CZulBlob& blob) { return blob.GetLocationID() == CZulServer::GetLocalLID() ? 1 : 0; }

}  // namespace

void SendBlobInsert(const CZulBlob& blob, const CZulACL& acl, bool checkRights) {
  CZulBlobInsertCmd(blob, LocalityOf(blob), CZulDateTime::NoDate, 0, acl, checkRights).Send(blob.GetLocationID());
}

// The local server reads its own copy first, and asks the blob's server when it has none.
void SendBlobFetch(const CZulBlob& blob) { CZulBlobFetchCmd(blob).Send(CZulServer::GetLocalLID()); }

void SendBlobDelete(const CZulBlob& blob, bool checkRights) {
  CZulBlobDeleteCmd(blob, checkRights).Send(blob.GetLocationID());
}

void SendBlobSetACL(const CZulBlob& blob, const CZulACL& acl, DID modifier, LID destination) {
  CZulBlobSetACLCmd(blob, acl, CZulDateTime::NoDate, modifier).Send(destination);
}

void SendBlobSetOwner(const CZulBlob& blob, const CZulACL& acl, DID modifier, LID destination) {
  CZulBlobSetOwnerCmd(blob, acl, CZulDateTime::NoDate, modifier).Send(destination);
}

bool SendBlobVerify(LID lid, DID did) {
  if (CZulBlobVerifyCmd(lid, did).Send(lid)->Exists()) return true;
  // A blob made here while its server was away is not there before the log has reached it.
  return HoldsLoggedChanges(lid) && CZulBlobVerifyCmd(lid, did).Send(CZulServer::GetLocalLID())->Exists();
}

void SendCacheBlobs(const CZulServer& server) {
  CZulBlobCacheBlobsCmd(server.GetServerLID(true)).Send(CZulServer::GetLocalLID());
}

void SendMemoryBlobSave(const CZulMemoryBlob& blob, const CZulMemoryBlock& contents, const CZulACL& acl,
                        bool checkRights) {
  const BlobSaveFields save{.local = LocalityOf(blob),
                            .timestamp = CZulDateTime::NoDate,
                            .acl = acl,
                            .modifier = 0,
                            .checkRights = checkRights};
  CZulMemoryBlobDataSaveCmd(blob.GetLocationID(), blob.GetDataID(), contents, save).Send(blob.GetLocationID());
}

// The local copy answers while the server is off line, since the command is then made on our own database; and it
// does for a blob that the server lacks while changes for it wait in the log here.
void SendMemoryBlobFetch(const CZulMemoryBlob& blob) {
  const LID lid = blob.GetLocationID();
  try {
    CZulMemoryBlobDataFetchCmd(blob).Send(lid);
  } catch (const CZulException&) {
    const CZulServer server = CZulServer::FindServer(lid);
    if (lid == CZulServer::GetLocalLID() || server.IsNull() || server.OffLine() || !HoldsLoggedChanges(lid)) throw;
    CZulMemoryBlobDataFetchCmd(blob).Send(CZulServer::GetLocalLID());
  }
}

}  // namespace zul
