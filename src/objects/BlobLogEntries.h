#pragma once

#include <cstdint>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulString.h>
#include <zul/objects/CZulBlob.h>
#include <zul/values/CZulDateTime.h>

#include "servers/CZulLogEntryRepT.h"
#include "servers/LogHead.h"
#include "values/OIDWire.h"

// The records of changes to blobs. A *logged* record (form 0) was made for a server that is off line, and replaying it
// sends the change there again; a *queued* one (form 1) waits in our command cache, and writing it runs the command's
// database part. docs/formats.md has their bytes.

class CZulODBCConnection;
class CZulBlobSetACLCmdRep;
class CZulBlobSetOwnerCmdRep;

namespace zul {

/// A save of contents is one operation for both kinds of blob: the scope in the head tells them apart.
enum class BlobOp : int32_t {
  Insert = 0,
  Delete = 1,
  DeleteAll = 2,
  SetACL = 3,
  SetOwner = 4,
  MemoryDataSave = 5,
  FileDataSave = 5,
  ResourceForkSave = 6,
  Update = 7,
};

struct BlobHead : LogHead {
  BlobOp op{};
  int32_t form = 0;
  LID lid = 0;
  DID did = 0;
  Scope scope = Scope::NoScope;

  void Fields(auto& wire) { wire(op, form, lid, did, scope); }

  /// The head of a change that the calling thread makes to the blob `lid`/`did`, for the server `destination`; 0
  /// stands for the blob's.
  static BlobHead For(LID destination, LID lid, DID did, Scope scope);
  static BlobHead For(LID destination, const CZulBlob& blob);
  /// The head of a change to every blob of `server`.
  static BlobHead OfServer(LID destination, LID server) { return For(destination, server, 0, Scope::NoScope); }

  /// The shared handle on the blob that the head names.
  CZulBlob Blob() const;
};

/// The description with which a blob is stored anew. Both forms carry the blob whole before it, its contents too, so
/// that the insert can be repeated from nothing.
struct BlobInsertFields {
  uint8_t local = 1;
  CZulDateTime timestamp;
  DID modifier = 0;
  CZulACL acl;
  bool checkRights = true;

  void Fields(auto& wire) { wire(local, timestamp, modifier, acl, checkRights); }
};

struct LoggedBlobInsert {
  static constexpr BlobOp kOp = BlobOp::Insert;

  CZulBlob blob;
  BlobInsertFields insert;

  void Fields(auto& wire) { wire(AsCopy(blob), insert); }
  void Replay(const BlobHead& head) const;
};

/// The row is written from the head and the fields: the blob goes along unread, as a detached copy.
struct QueuedBlobInsert {
  static constexpr BlobOp kOp = BlobOp::Insert;

  CZulBlob blob;
  BlobInsertFields insert;

  void Fields(auto& wire) { wire(AsCopy(blob), insert); }
  void Write(const BlobHead& head, CZulODBCConnection& database) const;
};

struct LoggedBlobDelete {
  static constexpr BlobOp kOp = BlobOp::Delete;

  bool checkRights = true;

  void Fields(auto& wire) { wire(checkRights); }
  void Replay(const BlobHead& head) const;
};

/// The rights were checked before the delete was queued; the flag goes along unread.
struct QueuedBlobDelete {
  static constexpr BlobOp kOp = BlobOp::Delete;

  bool checkRights = true;

  void Fields(auto& wire) { wire(checkRights); }
  void Write(const BlobHead& head, CZulODBCConnection& database) const;
};

/// Every blob of the server that the head's LID names.
struct LoggedBlobDeleteAll {
  static constexpr BlobOp kOp = BlobOp::DeleteAll;

  void Fields(auto& /*wire*/) {}
  void Replay(const BlobHead& head) const;
};

struct QueuedBlobDeleteAll {
  static constexpr BlobOp kOp = BlobOp::DeleteAll;

  void Fields(auto& /*wire*/) {}
  void Write(const BlobHead& head, CZulODBCConnection& database) const;
};

/// A new list, or for the owner a list that holds the new owner. Declared beside their commands
/// (commands/blob/BlobRecordCommands.h), which they make again.
template <class Command>
struct LoggedBlobProtection;
template <class Command>
struct QueuedBlobProtection;

/// What every save of contents has. NoACL keeps the blob's list.
struct BlobSaveFields {
  uint8_t local = 1;
  CZulDateTime timestamp;
  CZulACL acl;
  DID modifier = 0;
  bool checkRights = true;

  void Fields(auto& wire) { wire(local, timestamp, acl, modifier, checkRights); }
};

struct MemoryBlobDataSaveRecord {
  static constexpr BlobOp kOp = BlobOp::MemoryDataSave;

  BlobSaveFields save;
  CZulMemoryBlock contents;

  static bool Takes(const BlobHead& head) { return head.scope != Scope::FileBlob; }

  void Fields(auto& wire) { wire(save, contents); }
};

struct LoggedMemoryBlobDataSave : MemoryBlobDataSaveRecord {
  void Replay(const BlobHead& head) const;
};

struct QueuedMemoryBlobDataSave : MemoryBlobDataSaveRecord {
  void Write(const BlobHead& head, CZulODBCConnection& database) const;
};

/// The file's description, and the file in the transfer directory that holds the new contents, or the new resource
/// fork. That file is kept for as long as the entry.
template <BlobOp kOperation>
struct FileBlobSaveRecord {
  static constexpr BlobOp kOp = kOperation;

  BlobSaveFields save;
  uint32_t attributes = 0;
  uint32_t fileType = 0;
  uint32_t creator = 0;
  CZulDateTime createTime;
  CZulDateTime lastModifiedTime;
  CZulDateTime lastAccessTime;
  CZulString fileName;
  CZulString transferFile;

  /// A save of contents is a file blob's when the head's scope is that of file blobs.
  static bool Takes(const BlobHead& head) {
    return kOperation != BlobOp::FileDataSave || head.scope == Scope::FileBlob;
  }
  void Fields(auto& wire) {
    wire(save, attributes, fileType, creator, createTime, lastModifiedTime, lastAccessTime, fileName, transferFile);
  }
  std::string FileToRemove() const;
};

template <BlobOp kOperation>
struct LoggedFileBlobSave : FileBlobSaveRecord<kOperation> {
  void Replay(const BlobHead& head) const;
};

template <BlobOp kOperation>
struct QueuedFileBlobSave : FileBlobSaveRecord<kOperation> {
  void Write(const BlobHead& head, CZulODBCConnection& database) const;
};

using LoggedFileBlobDataSave = LoggedFileBlobSave<BlobOp::FileDataSave>;
using LoggedFileBlobResourceForkSave = LoggedFileBlobSave<BlobOp::ResourceForkSave>;
using QueuedFileBlobDataSave = QueuedFileBlobSave<BlobOp::FileDataSave>;
using QueuedFileBlobResourceForkSave = QueuedFileBlobSave<BlobOp::ResourceForkSave>;

/// The whole description of a blob, as a save has left it. A memory blob has no name, no fork, "????" as its type and
/// creator, 0x80000000 as its attributes and no times.
struct BlobDescription {
  uint8_t local = 1;
  CZulDateTime timestamp;
  DID modifier = 0;
  CZulString fileName;
  uint32_t crc = 0;
  uint32_t size = 0;
  uint32_t crc2 = 0;
  uint32_t size2 = 0;
  uint32_t attributes = kNoAttributes;
  uint32_t fileType = kUnknownCode;
  uint32_t creator = kUnknownCode;
  CZulDateTime createTime = CZulDateTime::NoDate;
  CZulDateTime lastModifiedTime = CZulDateTime::NoDate;
  CZulDateTime lastAccessTime = CZulDateTime::NoDate;
  CZulACL acl;

  static constexpr uint32_t kNoAttributes = 0x80000000;
  /// "????".
  static constexpr uint32_t kUnknownCode = 0x3F3F3F3F;

  void Fields(auto& wire) {
    wire(local, timestamp, modifier, fileName, crc, size, crc2, size2, attributes, fileType, creator, createTime,
         lastModifiedTime, lastAccessTime, acl);
  }
};

struct LoggedBlobUpdate {
  static constexpr BlobOp kOp = BlobOp::Update;

  BlobDescription description;

  void Fields(auto& wire) { wire(description); }
  void Replay(const BlobHead& head) const;
};

struct QueuedBlobUpdate {
  static constexpr BlobOp kOp = BlobOp::Update;

  BlobDescription description;

  void Fields(auto& wire) { wire(description); }
  void Write(const BlobHead& head, CZulODBCConnection& database) const;
};

}  // namespace zul

/// The records of changes to blobs, made by the commands that carry them with Logged and Queued under a
/// zul::BlobHead. A logged record is a change for a server that is off line, and replaying it sends the change there; a
/// queued one is a change to our database, which the queue's writer makes, and looks nothing up. Either may run twice
/// after a crash, to the same end.
class CZulBlobLogEntryRep final
    : public CZulLogEntryRepT<CZulBlobLogEntryRep, zul::BlobHead, zul::LoggedBlobInsert, zul::LoggedBlobDelete,
                              zul::LoggedBlobDeleteAll, zul::LoggedBlobProtection<CZulBlobSetACLCmdRep>,
                              zul::LoggedBlobProtection<CZulBlobSetOwnerCmdRep>, zul::LoggedMemoryBlobDataSave,
                              zul::LoggedFileBlobDataSave, zul::LoggedFileBlobResourceForkSave, zul::LoggedBlobUpdate,
                              zul::QueuedBlobInsert, zul::QueuedBlobDelete, zul::QueuedBlobDeleteAll,
                              zul::QueuedBlobProtection<CZulBlobSetACLCmdRep>,
                              zul::QueuedBlobProtection<CZulBlobSetOwnerCmdRep>, zul::QueuedMemoryBlobDataSave,
                              zul::QueuedFileBlobDataSave, zul::QueuedFileBlobResourceForkSave, zul::QueuedBlobUpdate> {
 public:
  static constexpr const char* kClassName = "CZulBlobLogEntryRep";
  ~CZulBlobLogEntryRep() override;
};
