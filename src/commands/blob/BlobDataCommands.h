#pragma once

#include <cstdint>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulString.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/values/CZulDateTime.h>

#include "commands/CZulCmdRepT.h"
#include "database/statements/BlobStatements.h"
#include "objects/BlobLogEntries.h"
#include "values/OIDWire.h"

// The commands that move a blob's contents between its row and its holder. A memory blob's contents travel inside the
// command; a file blob's lie in a file of the transfer directory of the server that executes the command (see
// FileTransferCommands.h), which a save names and a fetch replies with. A name outside that directory raises
// OperatingSystem (EACCES). The saves check the size (BlobTooLarge) and the rights (NoModifyAccess) at the blob's
// server, a save from another server always, and never change its list: that takes SetACL or SetOwner. A missing row,
// and stored contents shorter than the description says, raise ODBCError.

/// Loads a memory blob's contents into the shared cache. The blob travels whole both ways; its server goes by its own
/// description, and the reply brings the blob back with the contents, which the cache on the way takes. The local copy
/// of another server's blob that only its description has reached raises NotWhileOffLine, and the cache keeps that
/// description.
class CZulMemoryBlobDataFetchCmdRep final : public CZulCmdRepT<CZulMemoryBlobDataFetchCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulMemoryBlobDataFetchCmdRep", .fromPeers = true};

  CZulMemoryBlobDataFetchCmdRep() = default;
  explicit CZulMemoryBlobDataFetchCmdRep(const CZulMemoryBlob& blob) { m_Blob.Rebind(blob); }

  const CZulMemoryBlob& Blob() const { return m_Blob; }

  void Request(auto& wire) { wire(zul::InFullAsReference(m_Blob)); }
  void Reply(auto& wire) { wire(m_Blob); }

  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  CZulMemoryBlob m_Blob;
  /// What the row holds, where the command ends.
  CZulMemoryBlock m_Data;
};
using CZulMemoryBlobDataFetchCmd = CZulCmdT<CZulMemoryBlobDataFetchCmdRep>;

/// Copies one stream of a file blob into a new transfer file of the executing server, whose name the reply brings;
/// the caller takes the file over. While the blob's server is off line the local copy answers, which holds the
/// contents when a synchronisation has brought them; the name is empty when it has not. The request carries the blob
/// whole, and the server goes by its own description.
class CZulFileBlobFetchCmdRep : public CZulCmdRep {
 public:
  CZulFileBlobFetchCmdRep() = default;
  explicit CZulFileBlobFetchCmdRep(const CZulFileBlob& blob) { m_Blob.Rebind(blob); }

  const CZulString& GetTempFileName() const { return m_TempFileName; }
  const CZulFileBlob& Blob() const { return m_Blob; }

  void Request(auto& wire) { wire(zul::InFullAsReference(m_Blob)); }
  void Reply(auto& wire) { wire(m_TempFileName); }

  void Execute(CZulODBCConnection& database) final;

 protected:
  /// The stream's stored size, from the row.
  virtual uint32_t StoredSize(CZulODBCConnection& database) const = 0;
  /// Hands the stream to `sink`; false without a row.
  virtual bool ReadStream(CZulODBCConnection& database, const zul::LongValue::Sink& sink) const = 0;

  zul::StoredKey Key() const { return {m_Blob.GetLocationID(), m_Blob.GetDataID()}; }
  /// Whether the row is the local copy of another server's blob.
  bool IsCopy() const;

  CZulFileBlob m_Blob;
  CZulString m_TempFileName;
};

class CZulFileBlobDataFetchCmdRep final : public CZulCmdRepT<CZulFileBlobDataFetchCmdRep, CZulFileBlobFetchCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulFileBlobDataFetchCmdRep", .fromPeers = true};

  using CZulCmdRepT::CZulCmdRepT;

  bool BeforeExecute(bool firstHop, bool direct) override;

 private:
  uint32_t StoredSize(CZulODBCConnection& database) const override;
  bool ReadStream(CZulODBCConnection& database, const zul::LongValue::Sink& sink) const override;
};
using CZulFileBlobDataFetchCmd = CZulCmdT<CZulFileBlobDataFetchCmdRep>;

class CZulFileBlobResourceForkFetchCmdRep final
    : public CZulCmdRepT<CZulFileBlobResourceForkFetchCmdRep, CZulFileBlobFetchCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulFileBlobResourceForkFetchCmdRep", .fromPeers = true};

  using CZulCmdRepT::CZulCmdRepT;

 private:
  uint32_t StoredSize(CZulODBCConnection& database) const override;
  bool ReadStream(CZulODBCConnection& database, const zul::LongValue::Sink& sink) const override;
};
using CZulFileBlobResourceForkFetchCmd = CZulCmdT<CZulFileBlobResourceForkFetchCmdRep>;

/// Stores a memory blob's contents. NoDate and 0 ask for the server's clock and the effective user.
class CZulMemoryBlobDataSaveCmdRep final : public CZulCmdRepT<CZulMemoryBlobDataSaveCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulMemoryBlobDataSaveCmdRep",
                                              .login = true,
                                              .logged = true,
                                              .fromPeers = true,
                                              .rebuiltLogin = false,
                                              .rebuiltLogged = false};

  CZulMemoryBlobDataSaveCmdRep() = default;
  CZulMemoryBlobDataSaveCmdRep(zul::LID lid, zul::DID did, const CZulMemoryBlock& data, const zul::BlobSaveFields& save,
                               const CZulLogEntry& entry = {});

  const zul::BlobSaveFields& Saved() const { return m_Save; }
  zul::StoredKey GetKey() const { return {m_LID, m_DID}; }
  const CZulMemoryBlock& GetData() const { return m_Data; }

  void Request(auto& wire) {
    wire(m_LID, m_DID, m_Data, m_Save.timestamp, m_Save.modifier, m_Save.local, m_Save.acl, m_Save.checkRights);
  }
  void Reply(auto& wire) { wire(m_Save.timestamp, m_Save.modifier, m_Save.acl); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  CZulMemoryBlock m_Data;
  zul::BlobSaveFields m_Save;
  CZulLogEntry m_Entry;
};
using CZulMemoryBlobDataSaveCmd = CZulCmdT<CZulMemoryBlobDataSaveCmdRep>;

namespace zul {

/// What both saves of a file blob's streams carry. The server fills in the sizes and checksums from the file.
struct FileSaveFields {
  LID lid = 0;
  DID did = 0;
  CZulString tempFileName;
  CZulString fileName;
  BlobSaveFields save;
  uint32_t attributes = 0;
  uint32_t fileType = 0x3F3F3F3F;
  uint32_t creator = 0x3F3F3F3F;
  CZulDateTime createTime;
  CZulDateTime lastModifiedTime;
  CZulDateTime lastAccessTime;
  uint32_t size = 0;
  uint32_t crc = 0;
  uint32_t size2 = 0;
  uint32_t crc2 = 0;

  template <BlobOp kOp>
  FileBlobSaveRecord<kOp> Record() const {
    return {save, attributes, fileType, creator, createTime, lastModifiedTime, lastAccessTime, fileName, tempFileName};
  }
};

}  // namespace zul

/// Stores one stream of a file blob from a transfer file, with the file's description. The file is synced before the
/// reply and removed once the row holds its bytes.
class CZulFileBlobSaveCmdRep : public CZulCmdRep {
 public:
  CZulFileBlobSaveCmdRep() = default;
  CZulFileBlobSaveCmdRep(const zul::FileSaveFields& fields, const CZulLogEntry& entry)
      : CZulCmdRep(true, true), m_Fields(fields), m_Entry(entry) {}

  const zul::FileSaveFields& Saved() const { return m_Fields; }

  bool BeforeExecute(bool firstHop, bool direct) final;
  bool QueueRequest() final;
  void Execute(CZulODBCConnection& database) final;
  bool AfterExecute(bool done, bool firstHop, bool direct) final;
  CZulLogEntry MakeLogEntry() const final;

 protected:
  /// Whether the transfer file holds the resource fork.
  virtual bool IsFork() const = 0;

  zul::FileSaveFields m_Fields;
  CZulLogEntry m_Entry;
};

class CZulFileBlobDataSaveCmdRep final : public CZulCmdRepT<CZulFileBlobDataSaveCmdRep, CZulFileBlobSaveCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulFileBlobDataSaveCmdRep",
                                              .login = true,
                                              .logged = true,
                                              .fromPeers = true,
                                              .rebuiltLogin = false,
                                              .rebuiltLogged = false};

  using CZulCmdRepT::CZulCmdRepT;

  void Request(auto& wire) {
    auto& f = m_Fields;
    wire(f.lid, f.did, f.tempFileName, f.fileName, f.save.timestamp, f.save.modifier, f.save.local, f.attributes,
         f.fileType, f.creator, f.createTime, f.lastModifiedTime, f.lastAccessTime, f.save.acl, f.save.checkRights);
  }
  void Reply(auto& wire) {
    wire(m_Fields.save.timestamp, m_Fields.save.modifier, m_Fields.size, m_Fields.crc, m_Fields.save.acl);
  }

 private:
  bool IsFork() const override;
};
using CZulFileBlobDataSaveCmd = CZulCmdT<CZulFileBlobDataSaveCmdRep>;

/// Its name travels before the transfer file's, unlike the data save's.
class CZulFileBlobResourceForkSaveCmdRep final
    : public CZulCmdRepT<CZulFileBlobResourceForkSaveCmdRep, CZulFileBlobSaveCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulFileBlobResourceForkSaveCmdRep",
                                              .login = true,
                                              .logged = true,
                                              .fromPeers = true,
                                              .rebuiltLogin = false,
                                              .rebuiltLogged = false};

  using CZulCmdRepT::CZulCmdRepT;

  void Request(auto& wire) {
    auto& f = m_Fields;
    wire(f.lid, f.did, f.fileName, f.tempFileName, f.save.timestamp, f.save.modifier, f.save.local, f.attributes,
         f.fileType, f.creator, f.createTime, f.lastModifiedTime, f.lastAccessTime, f.save.acl, f.save.checkRights);
  }
  void Reply(auto& wire) {
    auto& f = m_Fields;
    wire(f.save.timestamp, f.save.modifier, f.size, f.crc, f.size2, f.crc2, f.save.acl);
  }

 private:
  bool IsFork() const override;
};
using CZulFileBlobResourceForkSaveCmd = CZulCmdT<CZulFileBlobResourceForkSaveCmdRep>;
