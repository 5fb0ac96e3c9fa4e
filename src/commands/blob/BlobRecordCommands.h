#pragma once

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulBlob.h>
#include <zul/values/CZulDateTime.h>

#include "commands/CZulCmdRepT.h"
#include "commands/VerifyCommand.h"
#include "database/statements/BlobStatements.h"
#include "objects/BlobLogEntries.h"
#include "values/OIDWire.h"

// The commands that read, store, change and delete a blob's description: everything of its row but the contents,
// which move with the data commands (BlobDataCommands.h). A blob's server changes the shared copy before it replies and
// writes the row through its command cache; the first server on the way to another server keeps a copy of what that
// server stored, which follows each change.

class CZulBlobRep;

namespace zul {

/// The cached description of a blob of `scope` from its row, with its list, whose owner is of the blob's server `lid`.
/// A scope of no blob raises InvalidObject.
CZulBlobRep* ReadBlobDescription(LID lid, Scope scope, const StoredBlob& row);

}  // namespace zul

/// Loads a blob's description into the shared cache, from the cache of the server that it reaches when that has one.
/// A missing row raises ODBCError; the local server then asks the blob's own server, unless that is off line or
/// unknown, and keeps a copy.
class CZulBlobFetchCmdRep final : public CZulCmdRepT<CZulBlobFetchCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulBlobFetchCmdRep", .fromPeers = true};

  CZulBlobFetchCmdRep() = default;
  explicit CZulBlobFetchCmdRep(const CZulBlob& blob);

  const CZulBlob& Blob() const { return m_Blob; }

  void Request(auto& wire) { wire(zul::ById(m_Blob)); }
  void Reply(auto& wire) { wire(m_Blob); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  bool CopyFromOwner();

  CZulBlob m_Blob;
};
using CZulBlobFetchCmd = CZulCmdT<CZulBlobFetchCmdRep>;

/// Stores a new blob's description, or a deleted one's again under the DID that it had. The reply brings the DID, the
/// time, the modifier and the list that the server chose: NoDate, 0 and NoACL ask for its clock, the effective user
/// and that user's default list. With `checkRights` the user needs the right to create objects (NoCreateAccess).
/// Another server may not store over a blob that this one holds (InvalidObject). The first server takes the DID before
/// it forwards the insert, so that one repeated after a lost reply meets its own blob so and is not stored twice.
class CZulBlobInsertCmdRep final : public CZulCmdRepT<CZulBlobInsertCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulBlobInsertCmdRep", .login = true, .logged = true, .fromPeers = true, .rebuiltLogged = false};

  CZulBlobInsertCmdRep() = default;
  CZulBlobInsertCmdRep(const CZulBlob& blob, uint8_t local, const CZulDateTime& timestamp, zul::DID lastModifier,
                       const CZulACL& acl, bool checkRights);
  /// As a queued insert repeats it: it only writes the row.
  CZulBlobInsertCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const zul::BlobInsertFields& insert);

  const CZulBlob& Blob() const { return m_Blob; }
  const zul::BlobInsertFields& Inserted() const { return m_Insert; }
  zul::DID GetDID() const { return m_DID; }
  zul::DID GetOriginalDID() const { return m_OriginalDID; }

  void Request(auto& wire) { wire(m_Blob, m_Insert); }
  void Reply(auto& wire) { wire(m_DID, m_OriginalDID, m_Insert.timestamp, m_Insert.modifier, m_Insert.acl); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;
  /// The entry is made once the blob has its DID; the sender's entry names none yet.
  void Log() override;
  void DumpFields(CZulDump& dump) const override;

 private:
  void GiveDID();

  CZulBlob m_Blob;
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  zul::DID m_OriginalDID = 0;
  zul::Scope m_Scope = zul::Scope::NoScope;
  zul::BlobInsertFields m_Insert;
};
using CZulBlobInsertCmd = CZulCmdT<CZulBlobInsertCmdRep>;

/// Deletes a blob's row. With `checkRights` the user needs the right to delete objects and the list's leave, or to be
/// its owner (NoDeleteAccess). Afterwards the handles read as deleted. A blob of a server that is not known is left.
class CZulBlobDeleteCmdRep final : public CZulCmdRepT<CZulBlobDeleteCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulBlobDeleteCmdRep",
                                              .login = true,
                                              .logged = true,
                                              .fromPeers = true,
                                              .rebuiltLogin = false,
                                              .rebuiltLogged = false};

  CZulBlobDeleteCmdRep() = default;
  CZulBlobDeleteCmdRep(const CZulBlob& blob, bool checkRights);
  /// As a queued delete repeats it.
  CZulBlobDeleteCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, bool checkRights);

  zul::LID GetLID() const { return m_LID; }
  zul::DID GetDID() const { return m_DID; }
  zul::Scope GetScope() const { return m_Scope; }
  bool ChecksRights() const { return m_CheckRights; }

  void Request(auto& wire) { wire(m_LID, m_DID, m_Scope, m_CheckRights); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  zul::Scope m_Scope = zul::Scope::NoScope;
  bool m_CheckRights = true;
};
using CZulBlobDeleteCmd = CZulCmdT<CZulBlobDeleteCmdRep>;

/// Deletes every blob of one server, when the server is deleted.
class CZulBlobDeleteAllCmdRep final : public CZulCmdRepT<CZulBlobDeleteAllCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulBlobDeleteAllCmdRep", .logged = true, .rebuiltLogged = false};

  CZulBlobDeleteAllCmdRep() = default;
  explicit CZulBlobDeleteAllCmdRep(zul::LID server);

  zul::LID GetServer() const { return m_ServerLID; }

  void Request(auto& wire) { wire(m_ServerLID); }

  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  zul::LID m_ServerLID = 0;
};
using CZulBlobDeleteAllCmd = CZulCmdT<CZulBlobDeleteAllCmdRep>;

/// What a new list and a new owner have in common. Either needs the list's leave to change access, or being its
/// owner (NoModifyAccess); NoDate and 0 ask for the server's clock and the effective user.
class CZulBlobProtectionCmdRep : public CZulCmdRep {
 public:
  CZulBlobProtectionCmdRep() = default;
  CZulBlobProtectionCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const CZulACL& acl,
                           const CZulDateTime& timestamp, zul::DID lastModifier);

  const CZulACL& ACL() const { return m_ACL; }
  const CZulDateTime& GetTimestamp() const { return m_Timestamp; }
  zul::DID GetLastModifier() const { return m_LastModifier; }
  zul::LID GetLID() const { return m_LID; }
  zul::DID GetDID() const { return m_DID; }
  zul::Scope GetScope() const { return m_Scope; }

  bool BeforeExecute(bool firstHop, bool direct) final;
  bool QueueRequest() final;
  void Execute(CZulODBCConnection& database) final;
  bool AfterExecute(bool done, bool firstHop, bool direct) final;
  CZulLogEntry MakeLogEntry() const final;

 protected:
  /// The right that the effective user needs beside the list's leave.
  virtual void CheckRight(const CZulUser& user) const = 0;
  /// The list as the server stores it, from the blob's current one.
  virtual CZulACL Stored(const CZulACL& current) const = 0;
  virtual CZulLogEntry Queued() const = 0;
  virtual CZulLogEntry Logged(const CZulBlob& blob) const = 0;
  virtual void Refresh(const CZulBlob& blob) const = 0;

  CZulACL m_ACL;
  CZulDateTime m_Timestamp = CZulDateTime::NoDate;
  zul::DID m_LastModifier = 0;
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  zul::Scope m_Scope = zul::Scope::NoScope;
};

/// One change of a blob's list: `Derived` adds its traits, its check and what it stores of the list; this makes its two
/// records, which keep the list, the time and the modifier, and the command again for the local copy.
template <class Derived, zul::BlobOp kOperation>
class CZulBlobProtectionCmdRepT : public CZulCmdRepT<Derived, CZulBlobProtectionCmdRep> {
  using Base = CZulCmdRepT<Derived, CZulBlobProtectionCmdRep>;

 public:
  static constexpr zul::BlobOp kOp = kOperation;

  CZulBlobProtectionCmdRepT() = default;
  using Base::Base;

 private:
  CZulLogEntry Queued() const final;
  CZulLogEntry Logged(const CZulBlob& blob) const final;
  void Refresh(const CZulBlob& blob) const final;
};

/// Gives a blob a new list. Its owner stays, whatever the list names. The user needs the right to protect objects.
class CZulBlobSetACLCmdRep final : public CZulBlobProtectionCmdRepT<CZulBlobSetACLCmdRep, zul::BlobOp::SetACL> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulBlobSetACLCmdRep",
                                              .login = true,
                                              .logged = true,
                                              .fromPeers = true,
                                              .rebuiltLogin = false,
                                              .rebuiltLogged = false};

  CZulBlobSetACLCmdRep() = default;
  CZulBlobSetACLCmdRep(const CZulBlob& blob, const CZulACL& acl, const CZulDateTime& timestamp = CZulDateTime::NoDate,
                       zul::DID lastModifier = 0);
  /// As a queued change repeats it.
  CZulBlobSetACLCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const CZulACL& acl, const CZulDateTime& timestamp,
                       zul::DID lastModifier);

  void Request(auto& wire) { wire(m_ACL, m_Timestamp, m_LastModifier, m_LID, m_DID, m_Scope); }

 private:
  void CheckRight(const CZulUser& user) const override;
  CZulACL Stored(const CZulACL& current) const override;
};
using CZulBlobSetACLCmd = CZulCmdT<CZulBlobSetACLCmdRep>;

/// Makes the owner of `acl` the blob's owner; the rest of the blob's list stays. The user needs the right to take
/// ownership (CannotTakeOwnership).
class CZulBlobSetOwnerCmdRep final : public CZulBlobProtectionCmdRepT<CZulBlobSetOwnerCmdRep, zul::BlobOp::SetOwner> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulBlobSetOwnerCmdRep",
                                              .login = true,
                                              .logged = true,
                                              .fromPeers = true,
                                              .rebuiltLogin = false,
                                              .rebuiltLogged = false};

  CZulBlobSetOwnerCmdRep() = default;
  CZulBlobSetOwnerCmdRep(const CZulBlob& blob, const CZulACL& acl, const CZulDateTime& timestamp = CZulDateTime::NoDate,
                         zul::DID lastModifier = 0);
  /// As a queued change repeats it.
  CZulBlobSetOwnerCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const CZulACL& acl,
                         const CZulDateTime& timestamp, zul::DID lastModifier);

  void Request(auto& wire) { wire(m_ACL, m_Timestamp, m_LID, m_DID, m_Scope, m_LastModifier); }

 private:
  void CheckRight(const CZulUser& user) const override;
  CZulACL Stored(const CZulACL& current) const override;
};
using CZulBlobSetOwnerCmd = CZulCmdT<CZulBlobSetOwnerCmdRep>;

namespace zul {

/// A new list, or for the owner a list that holds the new owner.
template <class Command>
struct BlobProtectionRecord {
  static constexpr BlobOp kOp = Command::kOp;

  CZulACL acl;
  CZulDateTime timestamp;
  DID modifier = 0;

  void Fields(auto& wire) { wire(acl, timestamp, modifier); }
};

template <class Command>
struct LoggedBlobProtection : BlobProtectionRecord<Command> {
  void Replay(const BlobHead& head) const {
    CZulCmdT<Command>(head.Blob(), this->acl, this->timestamp, this->modifier).Send(head.destination);
  }
};

template <class Command>
struct QueuedBlobProtection : BlobProtectionRecord<Command> {
  void Write(const BlobHead& head, CZulODBCConnection& database) const {
    CZulCmdT<Command>(head.lid, head.did, head.scope, this->acl, this->timestamp, this->modifier).RunOn(database);
  }
};

}  // namespace zul

/// Rewrites a blob's description after its contents were saved; NoACL keeps the blob's list, and the owner always
/// stays. Another list takes the rights that a new list takes (NoModifyAccess). Its senders refresh the local copy
/// themselves.
class CZulBlobUpdateCmdRep final : public CZulCmdRepT<CZulBlobUpdateCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulBlobUpdateCmdRep", .login = true, .fromPeers = true, .rebuiltLogin = false};

  CZulBlobUpdateCmdRep() = default;
  CZulBlobUpdateCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const zul::BlobDescription& description);
  /// For a change that is logged when the blob's server is off line.
  CZulBlobUpdateCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const zul::BlobDescription& description,
                       const CZulLogEntry& entry);

  zul::LID GetLID() const { return m_LID; }
  zul::DID GetDID() const { return m_DID; }
  zul::Scope GetScope() const { return m_Scope; }
  const zul::BlobDescription& Described() const { return m_Description; }

  void Request(auto& wire) {
    auto& d = m_Description;
    wire(m_LID, m_DID, m_Scope, d.local, d.timestamp, d.modifier, d.fileName, d.crc, d.size, d.attributes, d.acl,
         d.crc2, d.size2, d.fileType, d.creator, d.createTime, d.lastModifiedTime, d.lastAccessTime);
  }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  zul::Scope m_Scope = zul::Scope::NoScope;
  zul::BlobDescription m_Description;
  CZulLogEntry m_Entry;
  /// Sent by a data save, which has checked the rights already.
  bool m_AfterSave = false;
};
using CZulBlobUpdateCmd = CZulCmdT<CZulBlobUpdateCmdRep>;

/// Asks a blob's server whether it holds the blob; the answer registers the identifier with its server, or removes it.
class CZulBlobVerifyCmdRep final : public CZulCmdRepT<CZulBlobVerifyCmdRep, zul::VerifyCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulBlobVerifyCmdRep", .fromPeers = true};

  using CZulCmdRepT::CZulCmdRepT;

  zul::Scope GetScope() const { return m_Scope; }
  const CZulDateTime& LastModified() const { return m_LastModified; }

  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  bool IsOfKind(zul::Scope scope) const override;
};
using CZulBlobVerifyCmd = CZulCmdT<CZulBlobVerifyCmdRep>;

/// Loads the descriptions of all of a server's blobs into the cache and the blob table. Descriptions that are cached
/// already stay as they are.
class CZulBlobCacheBlobsCmdRep final : public CZulCmdRepT<CZulBlobCacheBlobsCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulBlobCacheBlobsCmdRep"};

  CZulBlobCacheBlobsCmdRep() = default;
  explicit CZulBlobCacheBlobsCmdRep(zul::LID server);

  zul::LID GetServer() const { return m_ServerLID; }

  void Request(auto& wire) { wire(m_ServerLID); }

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::LID m_ServerLID = 0;
};
using CZulBlobCacheBlobsCmd = CZulCmdT<CZulBlobCacheBlobsCmdRep>;
