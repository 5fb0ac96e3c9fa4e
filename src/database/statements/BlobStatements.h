#pragma once

#include <cstdint>

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

// The rows of ZULBlobs: a blob's description, and its two long values, the data (Blob_Value) and a file blob's
// resource fork (Blob_Value2), which move apart from it. Memory and file blobs share the table; a memory blob has no
// file name, fork or times.

namespace zul {

using BlobFileName = Text<254>;

/// Everything of a blob's row but its identifier, its kind and its two values. A time that is NoDate is NULL.
struct StoredBlob {
  static constexpr const char* kColumns =
      "CRC, Size, FileName, xTimestamp, LastModifierLID, LastModifierDID, Local, Attributes, ACL, Owner_DID, CRC2, "
      "Size2, FileType, Creator, CreateTime, LastModifiedTime, LastAccessTime";

  /// Four question marks: a file type or creator that is not known.
  static constexpr uint32_t kUnknownCode = 0x3F3F3F3F;
  /// The attributes of a blob whose file has not been read.
  static constexpr uint32_t kNoAttributes = 0x80000000;

  uint32_t crc = 0;
  uint32_t size = 0;
  BlobFileName fileName{};
  CZulDateTime timestamp = CZulDateTime::NoDate;
  /// The LID is always the blob's own.
  StoredKey lastModifier{};
  Locality local = Locality::Local;
  uint32_t attributes = kNoAttributes;
  /// The list without its owner, who is `ownerDID` on the blob's server.
  EncodedACL acl{};
  DID ownerDID = 0;
  uint32_t forkCRC = 0;
  uint32_t forkSize = 0;
  uint32_t fileType = kUnknownCode;
  uint32_t creator = kUnknownCode;
  CZulDateTime createTime = CZulDateTime::NoDate;
  CZulDateTime lastModifiedTime = CZulDateTime::NoDate;
  CZulDateTime lastAccessTime = CZulDateTime::NoDate;

  void Fields(auto& row) {
    row(crc, size, fileName, timestamp, lastModifier, local, attributes, acl, ownerDID, forkCRC, forkSize, fileType,
        creator, createTime, lastModifiedTime, lastAccessTime);
  }
};

/// Takes the blob's LID and DID.
template <class... Value>
struct BlobStatement : Statement<Value..., StoredKey> {
  static constexpr const char* kCondition = " where Blob_LID = ? and Blob_DID = ?";
};

}  // namespace zul

/// A blob's row without its two values, in the order of `Fields`.
struct CZulODBCBlobRecord {
  zul::StoredKey key{};
  zul::Scope type = zul::Scope::NoScope;
  zul::StoredBlob description{};

  void Fields(auto& row) { row(key, type, description); }
};

struct CZulODBCBlobFetchStatement : zul::BlobStatement<> {
  using Row = zul::StoredBlob;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULBlobs", kCondition};
};

struct CZulODBCBlobVerifyStatement : zul::BlobStatement<> {
  struct Row {
    CZulDateTime timestamp = CZulDateTime::NoDate;
    zul::Scope scope = zul::Scope::NoScope;

    void Fields(auto& row) { row(timestamp, scope); }
  };
  static constexpr zul::SQL kSQL{"select xTimestamp, Blob_Type from ZULBlobs", kCondition};
};

/// Writes the description; the values follow with the data and fork saves.
struct CZulODBCBlobInsertStatement : zul::Statement<CZulODBCBlobRecord> {
  static constexpr zul::SQL kSQL{"insert into ZULBlobs (Blob_LID, Blob_DID, Blob_Type, ", zul::StoredBlob::kColumns,
                                 ") values ($parameters)"};
};

/// Rewrites the description, but neither the kind nor the values.
struct CZulODBCBlobUpdateStatement : zul::BlobStatement<zul::StoredBlob> {
  static constexpr zul::SQL kSQL{
      "update ZULBlobs set CRC = ?, Size = ?, FileName = ?, xTimestamp = ?, LastModifierLID = ?, LastModifierDID = ?, "
      "Local = ?, Attributes = ?, ACL = ?, Owner_DID = ?, CRC2 = ?, Size2 = ?, FileType = ?, Creator = ?, "
      "CreateTime = ?, LastModifiedTime = ?, LastAccessTime = ?",
      kCondition};
};

/// A new list or a new owner: takes the list, the owner's DID, the time of the change and the last modifier.
struct CZulODBCBlobSetACLStatement : zul::BlobStatement<zul::EncodedACL, zul::DID, CZulDateTime, zul::StoredKey> {
  static constexpr zul::SQL kSQL{
      "update ZULBlobs set ACL = ?, Owner_DID = ?, xTimestamp = ?, LastModifierLID = ?, LastModifierDID = ?",
      kCondition};
};

struct CZulODBCBlobDeleteStatement : zul::BlobStatement<> {
  static constexpr zul::SQL kSQL{"delete from ZULBlobs", kCondition};
};

/// Every blob of one server.
struct CZulODBCBlobDeleteAllStatement : zul::Statement<zul::LID> {
  static constexpr zul::SQL kSQL = "delete from ZULBlobs where Blob_LID = ?";
};

struct CZulODBCBlobDataFetchStatement : zul::BlobStatement<> {
  using Row = zul::LongValue;
  static constexpr zul::SQL kSQL{"select Blob_Value from ZULBlobs", kCondition};
};

struct CZulODBCBlobResourceForkFetchStatement : zul::BlobStatement<> {
  using Row = zul::LongValue;
  static constexpr zul::SQL kSQL{"select Blob_Value2 from ZULBlobs", kCondition};
};

struct CZulODBCBlobDataSaveStatement : zul::BlobStatement<zul::LongValue> {
  static constexpr zul::SQL kSQL{"update ZULBlobs set Blob_Value = ?", kCondition};
};

struct CZulODBCBlobResourceForkSaveStatement : zul::BlobStatement<zul::LongValue> {
  static constexpr zul::SQL kSQL{"update ZULBlobs set Blob_Value2 = ?", kCondition};
};

/// The descriptions of every blob of one server.
struct CZulODBCBlobCacheBlobsStatement : zul::Statement<zul::LID> {
  using Row = CZulODBCBlobRecord;
  static constexpr zul::SQL kSQL{"select Blob_LID, Blob_DID, Blob_Type, ", zul::StoredBlob::kColumns,
                                 " from ZULBlobs where Blob_LID = ?"};
};
