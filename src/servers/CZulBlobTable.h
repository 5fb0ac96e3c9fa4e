#pragma once

#include <cstdint>

#include <zul/foundation/CZulList.h>
#include <zul/objects/CZulBlob.h>

class CZulEntity;
class CZulServer;
class CZulUser;

/// The blobs that the servers are known to hold, for every process of the instance. Its entries are filed under
/// "DID:LID", so a server's blobs are listed in the text order of those keys: 10:3 before 9:3. Its lock is taken
/// before any blob's, never after.
class CZulBlobTable {
 public:
  CZulBlobTable() = delete;

  /// False when the blob is there already: the first entry stays. One that is not stored raises InvalidObject.
  static bool AddBlob(const CZulBlob& blob);
  /// Nothing happens when there is no such entry.
  static void RemoveBlob(const CZulServer& server, zul::DID did);
  /// Every blob of a known server.
  static void RemoveServerBlobs(zul::LID lid);
  /// NoBlob when there is none.
  static CZulBlob FindBlob(const CZulServer& server, zul::DID did);
  static CZulOIDListT<CZulBlob> GetBlobs(const CZulServer& server);
  static CZulList<zul::DID> GetBlobDIDs(const CZulServer& server);
  /// Takes a user or group that is being deleted out of the lists of the server's blobs, and gives what a user owned to
  /// `newOwner`; both changes are stored. It acts as the system user.
  static void RemoveFromACLs(const CZulEntity& entity, const CZulUser& newOwner);

  /// Ends this process's use of the table; the last process destroys it.
  static void Destroy();
};
