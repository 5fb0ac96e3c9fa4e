/*
 * Turns the stored records of blob changes back into commands. A logged record sends its command
 * to the head's destination, while a queued one runs it on the database connection it is given.
 * The head mostly supplies the blob's IDs and scope, and the record the rest. The file saves are
 * templates with their bodies here, so they are instantiated here for both operations.
 */
#include "objects/BlobLogEntries.h"

#include <type_traits>

#include <zul/servers/CZulServer.h>

#include "commands/blob/BlobDataCommands.h"
#include "commands/blob/BlobRecordCommands.h"

using namespace zul;

// For(0, 7, 12, scope) makes 7 the destination as well as the blob's location. The cast fills only
// the LogHead part; op and form keep their defaults.
BlobHead BlobHead::For(LID destination, LID lid, DID did, Scope scope) {
  BlobHead head;
  static_cast<LogHead&>(head) = LogHead::For(destination != 0 ? destination : lid, lid);
  head.lid = lid;
  head.did = did;
  head.scope = scope;
  return head;
}

BlobHead BlobHead::For(LID destination, const CZulBlob& blob) {
  return For(destination, blob.GetLocationID(), blob.GetDataID(), blob.GetScope());
}

CZulBlob BlobHead::Blob() const { return CZulBlob(CZulOID::MakeOID(lid, did, scope)); }

template <BlobOp kOperation>
std::string FileBlobSaveRecord<kOperation>::FileToRemove() const {
  return transferFile.ToUtf8();
}

template struct zul::FileBlobSaveRecord<BlobOp::FileDataSave>;
template struct zul::FileBlobSaveRecord<BlobOp::ResourceForkSave>;

CZulBlobLogEntryRep::~CZulBlobLogEntryRep() = default;

namespace zul {

namespace {

// Only FileDataSave and ResourceForkSave are instantiated, so whatever is not the first is the
// second.
template <BlobOp kOperation>
using SaveCommandFor =
    std::conditional_t<kOperation == BlobOp::FileDataSave, CZulFileBlobDataSaveCmd, CZulFileBlobResourceForkSaveCmd>;

// Replay and Write both fill their command from this, so a field added to the record has to be
// copied here too. The record's transferFile becomes the command's tempFileName.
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

// The blob comes from the record, and the head gives only the destination.
void LoggedBlobInsert::Replay(const BlobHead& head) const {
  CZulBlobInsertCmd(blob, insert.local, insert.timestamp, insert.modifier, insert.acl, insert.checkRights)
      .Send(head.destination);
}

void LoggedBlobDelete::Replay(const BlobHead& head) const {
  CZulBlobDeleteCmd(head.Blob(), checkRights).Send(head.destination);
}

// The LID says whose blobs go and the destination where the command is sent; the two can differ.
void LoggedBlobDeleteAll::Replay(const BlobHead& head) const { CZulBlobDeleteAllCmd(head.lid).Send(head.destination); }

void LoggedBlobUpdate::Replay(const BlobHead& head) const {
  CZulBlobUpdateCmd(head.lid, head.did, head.scope, description).Send(head.destination);
}

// MemoryDataSave and FileDataSave are both 5; Takes keeps heads with the FileBlob scope away from
// this record.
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

// OfServer makes a head with data ID 0 and no scope, so the LID is the one part that names
// anything.
void QueuedBlobDeleteAll::Write(const BlobHead& head, CZulODBCConnection& database) const {
  CZulBlobDeleteAllCmd(head.lid).RunOn(database);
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

// The description holds whole values and no differences, so a second run writes the same again.
void QueuedBlobUpdate::Write(const BlobHead& head, CZulODBCConnection& database) const {
  CZulBlobUpdateCmd(head.lid, head.did, head.scope, description).RunOn(database);
}

}  // namespace zul
