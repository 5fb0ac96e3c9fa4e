#pragma once

#include <cstdint>

#include <zul/foundation/CZulString.h>
#include <zul/objects/CZulBlob.h>
#include <zul/values/CZulDateTime.h>

class CZulFileBlobOIDRep;
class CZulServer;

/// A blob whose contents are a file: its bytes, its name, its times and its attribute byte, and a second stream of
/// bytes, its resource fork, which only peers store. Contents never travel inside a command: they reach the blob's
/// server as a file in its transfer directory, by copying on this machine or in blocks over a straight connection to
/// another, and come back the same way.
///
/// A remote server that cannot be reached raises NotWhileOffLine when it is off line and ServerUnreachable otherwise;
/// a file of this machine that cannot be used raises OperatingSystem with its errno.
class CZulFileBlob : public CZulBlob {
 public:
  constexpr CZulFileBlob() = default;
  explicit CZulFileBlob(const CZulOID& oid) : CZulBlob(oid) {}
  CZulFileBlob(const CZulFileBlob& other) = default;
  CZulFileBlob(CZulFileBlob&& other) noexcept = default;
  /// A new blob without contents, stored on `server` before this returns. NoACL stands for the effective user's
  /// default list.
  CZulFileBlob(const CZulServer& server, const CZulACL& acl);
  ~CZulFileBlob() override;

  /// The name that the file had when its contents were taken; up to 254 characters are kept.
  CZulString GetFileName() const;
  uint32_t GetCRC2() const;
  /// These raise NoReadAccess.
  uint32_t GetCreator() const;
  uint32_t GetFileType() const;
  uint32_t GetResourceForkSize() const;
  uint32_t GetResourceForkCRC() const;
  /// 0x01 for a file that could not be written, 0x80000000 before contents were taken.
  uint32_t GetAttributes() const;
  CZulDateTime GetCreateTime() const;
  CZulDateTime GetLastModifiedTime() const;
  CZulDateTime GetLastAccessTime() const;

  /// Makes `target` hold exactly the contents, creating it when missing. Raises NoReadAccess.
  void SaveDataToFile(const CZulString& target) const;
  /// Stores the contents of `file`, with its times and attributes, under the name `file`, or `name`. A file larger
  /// than the blob's server takes raises BlobTooLarge and changes nothing; one that cannot be examined raises
  /// FileRead. `file` itself is left as it is.
  void GetDataFromFile(const CZulString& file) const;
  void GetDataFromFile(const CZulString& file, const CZulString& name) const;

  /// Equal as blobs are, except that two stored blobs also need equal resource forks.
  bool operator==(const CZulFileBlob& other) const;
  bool operator!=(const CZulFileBlob& other) const { return !(*this == other); }

  /// Between a temporary and a stored blob, exactly one of each, the assigned blob takes the contents, the name and
  /// the list of `other`, and when it is the stored one they are stored. Any other assignment makes this a handle on
  /// `other`.
  CZulFileBlob& operator=(const CZulFileBlob& other);

  CZulFileBlobOIDRep& GetFileBlobOIDRep() const;

 protected:
  explicit CZulFileBlob(CZulFileBlobOIDRep* rep);

  bool CanName(Scope scope) const override;

 private:
  friend class CZulFileBlobOIDRep;
  friend class CZulObjectInsertCmdRep;

  /// Raise InvalidObject for a temporary blob, or one that is not stored or not deleted. Deleting keeps the contents
  /// in a file of this machine, so that undeleting can store them again.
  void DeleteBlob(bool checkRights) const;
  void UndeleteBlob(bool checkRights) const;
  /// As GetDataFromFile, with the attributes and times of `timesOf` in place of those of the file, unless it is null.
  void TakeFile(const CZulString& file, const CZulString& name, const CZulFileBlob* timesOf) const;
};

/// A file blob that lives in this process alone, with its contents in a file of the transfer directory that goes with
/// its last handle. Its changes are sent to no server until it is assigned to a stored blob.
class CZulTempFileBlob : public CZulFileBlob {
 public:
  /// A temporary copy of `other`, contents and name included, under its DID; a temporary `other` is shared. Raises
  /// NoReadAccess.
  explicit CZulTempFileBlob(const CZulFileBlob& other);
  /// A new blob of `server`, without a DID. NoACL stands for the effective user's default list; with nobody logged in
  /// to `server` it raises InvalidUser.
  CZulTempFileBlob(const CZulServer& server, const CZulACL& acl);
  CZulTempFileBlob(const CZulTempFileBlob& other) = default;
  using CZulFileBlob::operator=;
  CZulTempFileBlob& operator=(const CZulTempFileBlob& other) = default;
  ~CZulTempFileBlob() override;

 private:
  CZulTempFileBlob() = default;
  explicit CZulTempFileBlob(CZulFileBlobOIDRep* rep) : CZulFileBlob(rep) {}
};

extern template class CZulList<CZulFileBlob>;
extern template class CZulOIDReferenceT<CZulFileBlob>;
