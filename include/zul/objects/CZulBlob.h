#pragma once

#include <cstdint>

#include <zul/values/CZulOID.h>

class CZulACL;
class CZulBlobOIDRep;
class CZulUser;

/// A piece of binary data kept by one server, guarded by an access list with an owner: a memory blob
/// (CZulMemoryBlob) or a file blob. All handles on one blob, in every process, share its representation; its
/// description is loaded from its server on first use.
///
/// A stored blob changes only through its server: each change sends a command, and the server brings the shared copy
/// up to date before the call returns. A temporary blob is changed here alone and never reaches a server.
///
/// Reading the size, the last modifier or the contents raises NoReadAccess unless the effective user may read
/// objects and the blob's list lets the user read. The checksum, the list and whether it is temporary are read
/// without a check.
class CZulBlob : public CZulOID {
 public:
  static const CZulBlob NoBlob;

  constexpr CZulBlob() = default;
  explicit CZulBlob(const CZulOID& oid) : CZulOID(oid) {}
  CZulBlob(const CZulBlob& other) = default;
  CZulBlob(CZulBlob&& other) noexcept = default;
  CZulBlob& operator=(const CZulBlob& other) = default;
  ~CZulBlob() override;

  /// Equal when they share one representation, or name one blob, or are both stored with equal checksums: two stored
  /// blobs with the same contents are equal. A new or deleted blob equals only itself.
  bool operator==(const CZulBlob& other) const;
  bool operator!=(const CZulBlob& other) const { return !(*this == other); }

  /// Raises NoReadAccess.
  uint32_t GetSize() const;
  uint32_t GetCRC() const;
  /// Raises NoReadAccess.
  CZulUser GetLastModifier() const;
  CZulACL GetACL() const;
  bool IsTemporary() const;

  /// The owner stays, whatever `acl` names. NoACL stands for the effective user's default list; with nobody logged in
  /// to the blob's server nothing happens. The server checks the rights of a stored
  /// blob (NoModifyAccess); a temporary one takes the list at once.
  void SetACL(const CZulACL& acl) const;
  /// Makes the effective user the owner. That takes the right to take ownership, in general or by the blob's list
  /// (CannotTakeOwnership), and the right to protect objects with the list's leave to change access, or being the
  /// owner already (CannotChangePermissions).
  void TakeOwnership() const;

  /// Asks the blob's server whether it holds the blob.
  static bool Verify(zul::LID lid, zul::DID did);

  CZulBlobOIDRep& GetBlobOIDRep() const;

 protected:
  explicit CZulBlob(CZulBlobOIDRep* rep);
  CZulBlob(zul::LID lid, zul::DID did, Scope scope) : CZulOID(lid, did, scope) {}

  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulBlob>;
extern template class CZulOIDListT<CZulBlob>;
extern template class CZulOIDReferenceT<CZulBlob>;
