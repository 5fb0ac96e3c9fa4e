#include "objects/BlobLogEntries.h"

#include <type_traits>

#include <zul/servers/CZulServer.h>

#include "commands/blob/BlobDataCommands.h"
#include "commands/blob/BlobRecordCommands.h"

using namespace zul;

namespace {

using Rep = CZulBlobLogEntryRep;

BlobHead HeadFor(LID destination, LID lid, DID did, Scope scope) {
  BlobHead head;
  static_cast<LogHead&>(head) = LogHead::For(destination != 0 ? destination : lid, lid);
  head.lid = lid;
  head.did = did;
  head.scope = scope;
  return head;
}

BlobHead HeadFor(LID destination, const CZulBlob& blob) {
  return HeadFor(destination, blob.GetLocationID(), blob.GetDataID(), blob.GetScope());
}

template <class Record>
CZulBlobLogEntry Logged(const BlobHead& head, const Record& record) {
  return CZulBlobLogEntry(Rep::Logged(head, record));
}

template <class Record>
CZulBlobLogEntry Queued(const BlobHead& head, const Record& record) {
  return CZulBlobLogEntry(Rep::Queued(head, record));
}

/// The same fields in another record of the same operation.
template <class Record>
Record As(const auto& fields) {
  Record record;
  static_cast<std::remove_cvref_t<decltype(fields)>&>(record) = fields;
  return record;
}

}  // namespace

CZulBlob BlobHead::Blob() const { return CZulBlob(CZulOID::MakeOID(lid, did, scope)); }

template <BlobOp kOperation>
std::string FileBlobSaveRecord<kOperation>::FileToRemove() const {
  return transferFile.ToUtf8();
}

template struct zul::FileBlobSaveRecord<BlobOp::FileDataSave>;
template struct zul::FileBlobSaveRecord<BlobOp::ResourceForkSave>;

CZulBlobLogEntryRep::~CZulBlobLogEntryRep() = default;

CZulBlobLogEntry::CZulBlobLogEntry(const CZulLogEntry& entry) : CZulLogEntry(entry) {}

bool CZulBlobLogEntry::CanHold(const CZulRep& rep) const {
  return dynamic_cast<const CZulBlobLogEntryRep*>(&rep) != nullptr;
}

CZulBlobLogEntry CZulBlobLogEntry::MakeInsert(LID destination, const CZulBlob& blob, const BlobInsertFields& insert) {
  return Logged(HeadFor(destination, blob), LoggedBlobInsert{blob, insert});
}

CZulBlobLogEntry CZulBlobLogEntry::MakeDelete(LID destination, const CZulBlob& blob, bool checkRights) {
  return Logged(HeadFor(destination, blob), LoggedBlobDelete{checkRights});
}

CZulBlobLogEntry CZulBlobLogEntry::MakeDeleteAll(LID destination, LID server) {
  return Logged(HeadFor(destination, server, 0, Scope::NoScope), LoggedBlobDeleteAll{});
}

CZulBlobLogEntry CZulBlobLogEntry::MakeSetACL(LID destination, const CZulBlob& blob, const CZulACL& acl,
                                              const CZulDateTime& timestamp, DID modifier) {
  return Logged(HeadFor(destination, blob),
                As<LoggedBlobSetACL>(BlobSecurityRecord<BlobOp::SetACL>{acl, timestamp, modifier}));
}

CZulBlobLogEntry CZulBlobLogEntry::MakeSetOwner(LID destination, const CZulBlob& blob, const CZulACL& acl,
                                                const CZulDateTime& timestamp, DID modifier) {
  return Logged(HeadFor(destination, blob),
                As<LoggedBlobSetOwner>(BlobSecurityRecord<BlobOp::SetOwner>{acl, timestamp, modifier}));
}

CZulBlobLogEntry CZulBlobLogEntry::MakeDataSave(LID destination, const CZulBlob& blob, const BlobSaveFields& save,
                                                const CZulMemoryBlock& contents) {
  return Logged(HeadFor(destination, blob), As<LoggedMemoryBlobDataSave>(MemoryBlobDataSaveRecord{save, contents}));
}

CZulBlobLogEntry CZulBlobLogEntry::MakeFileDataSave(LID destination, const CZulBlob& blob,
                                                    const FileBlobSaveRecord<BlobOp::FileDataSave>& save) {
  return Logged(HeadFor(destination, blob), As<LoggedFileBlobDataSave>(save));
}

CZulBlobLogEntry CZulBlobLogEntry::MakeResourceForkSave(LID destination, const CZulBlob& blob,
                                                        const FileBlobSaveRecord<BlobOp::ResourceForkSave>& save) {
  return Logged(HeadFor(destination, blob), As<LoggedFileBlobResourceForkSave>(save));
}

CZulBlobLogEntry CZulBlobLogEntry::MakeUpdateFromBlob(LID destination, const CZulBlob& blob,
                                                      const BlobDescription& description) {
  return Logged(HeadFor(destination, blob), LoggedBlobUpdate{description});
}

CZulBlobLogEntry CZulBlobLogEntry::MakeInsertRequest(LID destination, LID lid, DID did, Scope scope,
                                                     const CZulBlob& blob, const BlobInsertFields& insert) {
  return Queued(HeadFor(destination, lid, did, scope), QueuedBlobInsert{blob, insert});
}

CZulBlobLogEntry CZulBlobLogEntry::MakeDeleteRequest(LID destination, LID lid, DID did, Scope scope, bool checkRights) {
  return Queued(HeadFor(destination, lid, did, scope), QueuedBlobDelete{checkRights});
}

CZulBlobLogEntry CZulBlobLogEntry::MakeDeleteAllRequest(LID destination, LID server) {
  return Queued(HeadFor(destination, server, 0, Scope::NoScope), QueuedBlobDeleteAll{});
}

CZulBlobLogEntry CZulBlobLogEntry::MakeSetACLRequest(LID destination, LID lid, DID did, Scope scope, const CZulACL& acl,
                                                     const CZulDateTime& timestamp, DID modifier) {
  return Queued(HeadFor(destination, lid, did, scope),
                As<QueuedBlobSetACL>(BlobSecurityRecord<BlobOp::SetACL>{acl, timestamp, modifier}));
}

CZulBlobLogEntry CZulBlobLogEntry::MakeSetOwnerRequest(LID destination, LID lid, DID did, Scope scope,
                                                       const CZulACL& acl, const CZulDateTime& timestamp,
                                                       DID modifier) {
  return Queued(HeadFor(destination, lid, did, scope),
                As<QueuedBlobSetOwner>(BlobSecurityRecord<BlobOp::SetOwner>{acl, timestamp, modifier}));
}

CZulBlobLogEntry CZulBlobLogEntry::MakeMemoryDataSaveRequest(LID destination, LID lid, DID did, Scope scope,
                                                             const BlobSaveFields& save,
                                                             const CZulMemoryBlock& contents) {
  return Queued(HeadFor(destination, lid, did, scope),
                As<QueuedMemoryBlobDataSave>(MemoryBlobDataSaveRecord{save, contents}));
}

CZulBlobLogEntry CZulBlobLogEntry::MakeFileDataSaveRequest(LID destination, LID lid, DID did, Scope scope,
                                                           const FileBlobSaveRecord<BlobOp::FileDataSave>& save) {
  return Queued(HeadFor(destination, lid, did, scope), As<QueuedFileBlobDataSave>(save));
}

CZulBlobLogEntry CZulBlobLogEntry::MakeResourceForkSaveRequest(
    LID destination, LID lid, DID did, Scope scope, const FileBlobSaveRecord<BlobOp::ResourceForkSave>& save) {
  return Queued(HeadFor(destination, lid, did, scope), As<QueuedFileBlobResourceForkSave>(save));
}

CZulBlobLogEntry CZulBlobLogEntry::MakeUpdate(LID destination, LID lid, DID did, Scope scope,
                                              const BlobDescription& description) {
  return Queued(HeadFor(destination, lid, did, scope), QueuedBlobUpdate{description});
}

namespace zul {

namespace {

template <BlobOp kOperation>
using SaveCommandFor =
    std::conditional_t<kOperation == BlobOp::FileDataSave, CZulFileBlobDataSaveCmd, CZulFileBlobResourceForkSaveCmd>;

template <BlobOp kOperation>
FileSaveFields FileFieldsOf(const BlobHead& head, const FileBlobSaveRecord<kOperation>& record) {
  FileSaveFields fields;
  fields.lid = head.lid;
  fields.did = head.did;
  fields.tempFileName = record.transferFile;
  fields.fileName = record.fileName;
  fields.save = record.save;
  fields.attributes = record.attributes;
  fields.fileType = record.fileType;
  fields.creator = record.creator;
  fields.createTime = record.createTime;
  fields.lastModifiedTime = record.lastModifiedTime;
  fields.lastAccessTime = record.lastAccessTime;
  return fields;
}

}  // namespace

void LoggedBlobInsert::Replay(const BlobHead& head) const {
  CZulBlobInsertCmd(blob, insert.local, insert.timestamp, insert.modifier, insert.acl, insert.checkRights)
      .Send(head.destination);
}

void LoggedBlobDelete::Replay(const BlobHead& head) const {
  CZulBlobDeleteCmd(head.Blob(), checkRights).Send(head.destination);
}

void LoggedBlobDeleteAll::Replay(const BlobHead& head) const { CZulBlobDeleteAllCmd(head.lid).Send(head.destination); }

template <>
void LoggedBlobSetACL::Replay(const BlobHead& head) const {
  const CZulBlob blob = head.Blob();
  CZulBlobSetACLCmd(blob, acl, timestamp, modifier).Send(head.destination);
}

template <>
void LoggedBlobSetOwner::Replay(const BlobHead& head) const {
  const CZulBlob blob = head.Blob();
  CZulBlobSetOwnerCmd(blob, acl, timestamp, modifier).Send(head.destination);
}

void LoggedBlobUpdate::Replay(const BlobHead& head) const {
  CZulBlobUpdateCmd(head.lid, head.did, head.scope, description).Send(head.destination);
}

void LoggedMemoryBlobDataSave::Replay(const BlobHead& head) const {
  CZulMemoryBlobDataSaveCmd(head.lid, head.did, contents, save).Send(head.destination);
}

template <BlobOp kOperation>
void LoggedFileBlobSave<kOperation>::Replay(const BlobHead& head) const {
  SaveCommandFor<kOperation>(FileFieldsOf(head, *this), CZulLogEntry()).Send(head.destination);
}

template struct LoggedFileBlobSave<BlobOp::FileDataSave>;
template struct LoggedFileBlobSave<BlobOp::ResourceForkSave>;

void QueuedBlobInsert::Write(const BlobHead& head, CZulODBCConnection& database) const {
  CZulBlobInsertCmd(head.lid, head.did, head.scope, insert).RunOn(database);
}

void QueuedBlobDelete::Write(const BlobHead& head, CZulODBCConnection& database) const {
  CZulBlobDeleteCmd(head.lid, head.did, head.scope, /*checkRights=*/false).RunOn(database);
}

void QueuedBlobDeleteAll::Write(const BlobHead& head, CZulODBCConnection& database) const {
  CZulBlobDeleteAllCmd(head.lid).RunOn(database);
}

template <>
void QueuedBlobSetACL::Write(const BlobHead& head, CZulODBCConnection& database) const {
  CZulBlobSetACLCmd(head.lid, head.did, head.scope, acl, timestamp, modifier).RunOn(database);
}

template <>
void QueuedBlobSetOwner::Write(const BlobHead& head, CZulODBCConnection& database) const {
  CZulBlobSetOwnerCmd(head.lid, head.did, head.scope, acl, timestamp, modifier).RunOn(database);
}

void QueuedMemoryBlobDataSave::Write(const BlobHead& head, CZulODBCConnection& database) const {
  CZulMemoryBlobDataSaveCmd(head.lid, head.did, contents, save).RunOn(database);
}

template <BlobOp kOperation>
void QueuedFileBlobSave<kOperation>::Write(const BlobHead& head, CZulODBCConnection& database) const {
  SaveCommandFor<kOperation>(FileFieldsOf(head, *this), CZulLogEntry()).RunOn(database);
}

template struct QueuedFileBlobSave<BlobOp::FileDataSave>;
template struct QueuedFileBlobSave<BlobOp::ResourceForkSave>;

void QueuedBlobUpdate::Write(const BlobHead& head, CZulODBCConnection& database) const {
  CZulBlobUpdateCmd(head.lid, head.did, head.scope, description).RunOn(database);
}

}  // namespace zul
