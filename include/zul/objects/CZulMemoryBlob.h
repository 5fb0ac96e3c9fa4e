#pragma once

#include <cstdint>

#include <zul/objects/CZulBlob.h>

class CZulMemoryBlock;
class CZulMemoryBlobOIDRep;
class CZulServer;

/// A blob whose contents are a block of bytes in the shared heap. The contents are loaded from the server when they
/// are first asked for, and are sent to it whole with each save.
class CZulMemoryBlob : public CZulBlob {
 public:
  constexpr CZulMemoryBlob() = default;
  explicit CZulMemoryBlob(const CZulOID& oid) : CZulBlob(oid) {}
  CZulMemoryBlob(const CZulMemoryBlob& other) = default;
  CZulMemoryBlob(CZulMemoryBlob&& other) noexcept = default;
  /// A new blob without contents, stored on `server` before this returns. NoACL stands for the effective user's
  /// default list.
  CZulMemoryBlob(const CZulServer& server, const CZulACL& acl);
  ~CZulMemoryBlob() override;

  /// A copy of the contents. Raises NoReadAccess.
  CZulMemoryBlock GetData() const;
  /// Stores new contents; the same bytes as those stored send nothing. More bytes than the server takes raise
  /// BlobTooLarge, and then nothing changes.
  void SetData(const void* data, uint32_t size) const;
  void SetData(const CZulMemoryBlock& data) const;

  /// Between a temporary and a stored blob, exactly one of each, the assigned blob takes the contents and the list of
  /// `other`, and when it is the stored one they are stored. Any other assignment makes this a handle on `other`.
  CZulMemoryBlob& operator=(const CZulMemoryBlob& other);

  CZulMemoryBlobOIDRep& GetMemoryBlobOIDRep() const;

 protected:
  explicit CZulMemoryBlob(CZulMemoryBlobOIDRep* rep);

  bool CanName(Scope scope) const override;

 private:
  friend class CZulMemoryBlobOIDRep;
  friend class CZulObjectInsertCmdRep;

  /// Raise InvalidObject for a temporary blob, or one that is not stored or not deleted. Deleting keeps the contents
  /// here, so that undeleting can store them again.
  void DeleteBlob(bool checkRights) const;
  void UndeleteBlob(bool checkRights) const;
};

/// A memory blob that lives in this process alone: its changes are made here and sent to no server, until it is
/// assigned to a stored blob. It ends with its last handle.
class CZulTempMemoryBlob : public CZulMemoryBlob {
 public:
  /// A temporary copy of `other`, contents included, under its DID; a temporary `other` is shared. Raises NoReadAccess
  /// as GetData does.
  explicit CZulTempMemoryBlob(const CZulMemoryBlob& other);
  /// A new blob of `server`, without a DID. NoACL stands for the effective user's default list; with nobody logged in
  /// to `server` it raises InvalidUser.
  CZulTempMemoryBlob(const CZulServer& server, const CZulACL& acl);
  CZulTempMemoryBlob(const CZulTempMemoryBlob& other) = default;
  using CZulMemoryBlob::operator=;
  CZulTempMemoryBlob& operator=(const CZulTempMemoryBlob& other) = default;
  ~CZulTempMemoryBlob() override;

 private:
  CZulTempMemoryBlob() = default;
};

extern template class CZulList<CZulMemoryBlob>;
extern template class CZulOIDReferenceT<CZulMemoryBlob>;
