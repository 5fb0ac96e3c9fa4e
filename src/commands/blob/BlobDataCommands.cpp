/*
 * Moves blob contents between the database, transfer files and the shared blobs in memory, as
 * phases of commands. A fetch reads the stored long value in Execute, into memory or into a
 * temporary file that it hands on by name. A save is checked and completed in BeforeExecute, which
 * fills in its fields in place; queueing, AfterExecute and logging then work from those same
 * fields, so that phase has to come first. QueueRequest puts the save into its server's cache as
 * an entry, and AfterExecute brings the shared blob up to date and sends a local update for the
 * row.
 */
#include "commands/blob/BlobDataCommands.h"

#include <algorithm>
#include <span>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulODBCException.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/blob/BlobRecordCommands.h"
#include "commands/file/FileTransferCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/Failure.h"
#include "database/statements/BlobStatements.h"
#include "objects/FileBlobRep.h"
#include "objects/MemoryBlobRep.h"
#include "platform/File.h"
#include "platform/TransferFiles.h"
#include "types/ValueRows.h"

using namespace zul;

namespace {

// Since it does not return, callers may use a row right after the check that throws for a missing
// one.
[[noreturn]] void ThrowODBC(std::string_view why) { throw CZulODBCException(Error::ODBC, sqlstate::kGeneral, why); }

// A failed removal is swallowed, so a caller in a catch block can still rethrow the error that
// brought it there.
void RemoveQuietly(const std::string& path) {
  try {
    RemoveFile(path);
  } catch (const std::system_error&) {
    // Its name cannot be guessed, so a file that stays harms nobody.
  }
}

uint8_t LocalityOf(LID lid) { return lid == CZulServer::GetLocalLID() ? 1 : 0; }

/// The checks and defaults of a save at the blob's server, under the blob's write lock: the rights, the clock, the
/// modifier and the list, which a save never changes.
template <class Accessor>
void PrepareSave(const Accessor& data, LID lid, BlobSaveFields& save) {
  const CZulUser user = CZulSession::GetEffectiveUser(lid);
  if (save.checkRights && (!user.CanModifyObject() || !data->m_ACL.CanModify(user))) {
    throw CZulSecurityException(Error::NoModifyAccess);
  }
  // Time and modifier are settled once, here, so that the queued entry, the shared blob and the
  // log entry built from this save all carry the same ones.
  if (save.timestamp == CZulDateTime::NoDate) save.timestamp = CZulDateTime();
  if (save.modifier == 0) save.modifier = user.GetDataID();
  save.acl = data->m_ACL;
}

void CheckSize(LID lid, uint64_t size) {
  // The limit itself still passes: with a limit of 1000 bytes, 1000 are accepted and 1001 are
  // refused.
  if (size > CZulServer::FindServer(lid).GetMaxBlobSize()) throw CZulException(Error::BlobTooLarge);
}

/// The shared handle on a blob that its server holds; InvalidObject when it holds none.
template <class Blob>
Blob HeldBlob(LID lid, DID did, Scope scope) {
  Blob blob(CZulOID::FindOID(lid, did, scope, /*mustExist=*/true));
  if (blob.IsNull()) throw CZulException(Error::InvalidObject);
  return blob;
}

/// Brings the row's description, and the copy that the first server keeps, up to date.
void Refresh(LID destination, LID lid, DID did, Scope scope, const BlobDescription& description) {
  CZulBlobUpdateCmd(
      lid, did, scope, description,
      CZulBlobLogEntryRep::Queued(BlobHead::For(destination, lid, did, scope), QueuedBlobUpdate{description}))
      .SendLocal();
}

}  // namespace

void CZulMemoryBlobDataFetchCmdRep::Execute(CZulODBCConnection& database) {
  const StoredKey key{m_Blob.GetLocationID(), m_Blob.GetDataID()};
  if (!database.Borrow<CZulODBCBlobDataFetchStatement>().ReadLong(key, m_Data)) ThrowODBC("The blob has no row");
  // The check below is for copies alone; at the blob's own server the contents count as they were
  // read.
  if (m_Blob.GetLocationID() == CZulServer::GetLocalLID()) return;
  // A copy that only a description reached: its owner has the contents, and the description stays as it is.
  const auto row = database.Borrow<CZulODBCBlobFetchStatement>().Fetch(key);
  // If the description says 500 bytes and the row holds 0, the fetch fails rather than pass an
  // empty blob off as the real one. Contents longer than described are accepted, and AfterExecute
  // then corrects the size.
  if (row && m_Data.GetSize() < row->size) throw CZulException(Error::NotWhileOffLine);
}

bool CZulMemoryBlobDataFetchCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool direct) {
  if (!done) return false;
  // On the way back the reply's blob has brought the contents.
  if (!direct) return true;
  // Contents, size and CRC change under one write access, so that they stay in step with each
  // other.
  const CZulMemoryBlobOIDRepWriteAccessor data(m_Blob);
  // What the row holds is what the copy says of itself, whatever the description said.
  data->m_Contents = m_Data;
  data->m_Size = m_Data.GetSize();
  data->m_CRC = m_Data.GetCRC();
  data->m_Valid = true;
  return true;
}

// Writes the long value to a temporary file. The derived commands decide through StoredSize and
// ReadStream whether that is the data or the resource fork. A copy whose contents are incomplete
// ends without an exception and without a file name, so callers must be ready for a name that was
// not set.
void CZulFileBlobFetchCmdRep::Execute(CZulODBCConnection& database) {
  const uint32_t size = StoredSize(database);
  const std::string path = WithFileErrors([] { return MakeTempFileName(); });
  try {
    File file = WithFileErrors([&] { return File(path, File::Mode::Update); });
    uint64_t written = 0;
    const auto write = [&](std::span<const std::byte> piece) {
      // Takes no more than the described size. With a size of 10 and two pieces of 8 bytes, the
      // first gives 8 and the second 2; whatever follows gives 0 and is dropped.
      const size_t take = std::min<uint64_t>(piece.size(), size - written);
      if (take != 0) WithFileErrors([&] { file.Write(piece.data(), take); });
      written += take;
    };
    if (!ReadStream(database, write)) ThrowODBC("The blob has no row");
    if (written < size && !IsCopy()) ThrowODBC("The stored contents are shorter than their description");
    // Closed inside the try, so that a failure to close also removes the file, and before the path
    // is removed or handed on.
    WithFileErrors([&] { file.Close(); });
    if (written < size) {
      // A copy that only a description reached: its owner has the contents.
      RemoveQuietly(path);
      return;
    }
  } catch (...) {
    // The file object was declared inside the try and is closed by now, so only the path is left
    // to clean up.
    RemoveQuietly(path);
    throw;
  }
  // Set last, so that the name stands for a file that is complete and closed.
  m_TempFileName = CZulString(path);
}

bool CZulFileBlobFetchCmdRep::IsCopy() const { return m_Blob.GetLocationID() != CZulServer::GetLocalLID(); }

bool CZulFileBlobDataFetchCmdRep::BeforeExecute(bool /*firstHop*/, bool /*direct*/) {
  // For an unknown server the command ends here without an error, and no file is made.
  return CZulServer::FindServer(m_Blob.GetLocationID()) != CZulServer::NoServer;
}

uint32_t CZulFileBlobDataFetchCmdRep::StoredSize(CZulODBCConnection& database) const {
  const auto row = database.Borrow<CZulODBCBlobFetchStatement>().Fetch(Key());
  if (!row) ThrowODBC("The blob has no row");
  return row->size;
}

// False means that there is no row, which Execute turns into an exception.
bool CZulFileBlobDataFetchCmdRep::ReadStream(CZulODBCConnection& database, const LongValue::Sink& sink) const {
  return database.Borrow<CZulODBCBlobDataFetchStatement>().ReadLong(Key(), sink);
}

// The fork has a size of its own in the row. Execute cuts and checks the stream by it, so the
// data's size here would truncate the fork or make it look too short.
uint32_t CZulFileBlobResourceForkFetchCmdRep::StoredSize(CZulODBCConnection& database) const {
  const auto row = database.Borrow<CZulODBCBlobFetchStatement>().Fetch(Key());
  if (!row) ThrowODBC("The blob has no row");
  return row->forkSize;
}

bool CZulFileBlobResourceForkFetchCmdRep::ReadStream(CZulODBCConnection& database, const LongValue::Sink& sink) const {
  return database.Borrow<CZulODBCBlobResourceForkFetchStatement>().ReadLong(Key(), sink);
}

CZulMemoryBlobDataSaveCmdRep::CZulMemoryBlobDataSaveCmdRep(LID lid, DID did, const CZulMemoryBlock& data,
                                                           const BlobSaveFields& save, const CZulLogEntry& entry)
    : m_LID(lid), m_DID(did), m_Data(data), m_Save(save), m_Entry(entry) {}

bool CZulMemoryBlobDataSaveCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  // Another server does not ask us to skip its user's rights.
  if (IsFromPeer()) m_Save.checkRights = true;
  const auto blob = HeldBlob<CZulMemoryBlob>(m_LID, m_DID, Scope::MemoryBlob);
  CheckSize(m_LID, m_Data.GetSize());
  // This access ends with the method, so the blob is not held locked while the save is queued.
  // AfterExecute takes access again for the change itself.
  const CZulMemoryBlobOIDRepWriteAccessor data(blob);
  PrepareSave(data, m_LID, m_Save);
  return true;
}

// True tells the dispatch that the save is taken care of, so it does not go on to execute it. The
// contents travel inside the entry.
bool CZulMemoryBlobDataSaveCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(CZulBlobLogEntryRep::Queued(
      BlobHead::For(GetDestinationLID(), m_LID, m_DID, Scope::MemoryBlob), QueuedMemoryBlobDataSave{{m_Save, m_Data}}));
  return true;
}

void CZulMemoryBlobDataSaveCmdRep::Execute(CZulODBCConnection& database) {
  // Stores the contents alone; the size, CRC and other description reach the row through the
  // update that AfterExecute sends.
  database.Borrow<CZulODBCBlobDataSaveStatement>().WriteLong(LongValue(m_Data), StoredKey{m_LID, m_DID});
}

bool CZulMemoryBlobDataSaveCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  // A server in the middle of the way, neither the first hop nor the final one, leaves its own
  // blob as it is.
  if (!firstHop && !direct) return true;
  const auto blob = HeldBlob<CZulMemoryBlob>(m_LID, m_DID, Scope::MemoryBlob);
  BlobDescription description;
  description.local = LocalityOf(m_LID);
  description.timestamp = m_Save.timestamp;
  description.modifier = m_Save.modifier;
  description.crc = m_Data.GetCRC();
  description.size = m_Data.GetSize();
  description.acl = m_Save.acl;
  {
    // The block gives up write access before the time is set and the update command is sent, so
    // neither runs while this method holds the blob.
    const CZulMemoryBlobOIDRepWriteAccessor data(blob);
    data->m_Contents = m_Data;
    data->m_Valid = true;
    data->m_Size = description.size;
    data->m_CRC = description.crc;
    data->m_Local = description.local;
    data->m_LastModifier = description.modifier;
    data->m_ACL = description.acl;
  }
  blob.GetOIDRep().SetLastModified(m_Save.timestamp);
  // Where the save was made directly, the row is always refreshed. A first hop that forwarded it
  // does so only if Recurses says so.
  if (direct || Recurses()) Refresh(GetDestinationLID(), m_LID, m_DID, Scope::MemoryBlob, description);
  return true;
}

CZulLogEntry CZulMemoryBlobDataSaveCmdRep::MakeLogEntry() const {
  // An entry given at construction is logged unchanged; otherwise one is built from the save as
  // BeforeExecute completed it.
  if (!m_Entry.IsNull()) return m_Entry;
  return CZulBlobLogEntryRep::Logged(
      BlobHead::For(GetDestinationLID(), CZulBlob(CZulOID::FindOID(m_LID, m_DID, Scope::MemoryBlob))),
      LoggedMemoryBlobDataSave{{m_Save, m_Data}});
}

bool CZulFileBlobSaveCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  if (IsFromPeer()) m_Fields.save.checkRights = true;
  // The dates come first because they are cheap to refuse, before the whole file is read for its
  // CRC.
  for (const CZulDateTime& time : {m_Fields.createTime, m_Fields.lastModifiedTime, m_Fields.lastAccessTime}) {
    RequireStorableDate(time);
  }
  const std::string path = WithFileErrors([&] { return CheckTransferFile(m_Fields.tempFileName.ToUtf8()); });
  const auto blob = HeldBlob<CZulFileBlob>(m_Fields.lid, m_Fields.did, Scope::FileBlob);
  // Size and CRC are taken from the file itself and replace what the sender put in the fields.
  // This happens before write access is taken, so a large file does not keep the blob locked while
  // it is read.
  const FileCRC file = ComputeFileCRC(path);
  CheckSize(m_Fields.lid, file.size);
  const CZulFileBlobOIDRepWriteAccessor data(blob);
  PrepareSave(data, m_Fields.lid, m_Fields.save);
  // The save describes both parts, though it brings only one. A fork of 300 bytes for a blob with
  // 1000 bytes of data gives size 1000 and size2 300. A data save sets size2 and crc2 to 0, so a
  // fork has to be saved after its data.
  if (IsFork()) {
    m_Fields.size = data->m_Size;
    m_Fields.crc = data->m_CRC;
    m_Fields.size2 = file.size;
    m_Fields.crc2 = file.crc;
  } else {
    m_Fields.size = file.size;
    m_Fields.crc = file.crc;
    m_Fields.size2 = 0;
    m_Fields.crc2 = 0;
  }
  return true;
}

bool CZulFileBlobSaveCmdRep::QueueRequest() {
  // The entry names the file, which must outlast a crash as the entry does.
  WithFileErrors([&] { SyncFile(m_Fields.tempFileName.ToUtf8()); });
  const LID lid = m_Fields.lid;
  const BlobHead head = BlobHead::For(GetDestinationLID(), lid, m_Fields.did, Scope::FileBlob);
  const CZulLogEntry entry =
      IsFork() ? CZulBlobLogEntryRep::Queued(
                     head, QueuedFileBlobResourceForkSave{m_Fields.Record<BlobOp::ResourceForkSave>()})
               : CZulBlobLogEntryRep::Queued(head, QueuedFileBlobDataSave{m_Fields.Record<BlobOp::FileDataSave>()});
  // If the sync above throws, nothing has been queued and the save is refused as a whole.
  CZulServer::FindServer(lid).CacheCommand(entry);
  return true;
}

void CZulFileBlobSaveCmdRep::Execute(CZulODBCConnection& database) {
  // The name is checked again, because this phase starts from the fields and not from the path
  // that BeforeExecute checked.
  const std::string path = WithFileErrors([&] { return CheckTransferFile(m_Fields.tempFileName.ToUtf8()); });
  File file = WithFileErrors([&] { return File(path, File::Mode::Read); });
  const uint64_t size = WithFileErrors([&] { return file.Size(); });
  // The length is fixed before the first block is read, so each read must fill its block. A file
  // measured at 1000 bytes and cut to 600 meanwhile gives a short read, and the save fails.
  const LongValue stream(size, [&](std::span<std::byte> block) {
    if (WithFileErrors([&] { return file.Read(block.data(), block.size()); }) != block.size()) {
      ThrowODBC("The transfer file became shorter");
    }
  });
  const StoredKey key{m_Fields.lid, m_Fields.did};
  if (IsFork()) {
    database.Borrow<CZulODBCBlobResourceForkSaveStatement>().WriteLong(stream, key);
  } else {
    database.Borrow<CZulODBCBlobDataSaveStatement>().WriteLong(stream, key);
  }
}

bool CZulFileBlobSaveCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (!firstHop && !direct) return true;
  const FileSaveFields& f = m_Fields;
  const auto blob = HeldBlob<CZulFileBlob>(f.lid, f.did, Scope::FileBlob);
  // The description is replaced in full, for a fork save too, so its fields must also carry the
  // name, type and times. The shared blob and the row are both filled from this one value,
  // including the name as KeptName returns it.
  const BlobDescription description{.local = LocalityOf(f.lid),
                                    .timestamp = f.save.timestamp,
                                    .modifier = f.save.modifier,
                                    .fileName = CZulFileBlobRep::KeptName(f.fileName),
                                    .crc = f.crc,
                                    .size = f.size,
                                    .crc2 = f.crc2,
                                    .size2 = f.size2,
                                    .attributes = f.attributes,
                                    .fileType = f.fileType,
                                    .creator = f.creator,
                                    .createTime = f.createTime,
                                    .lastModifiedTime = f.lastModifiedTime,
                                    .lastAccessTime = f.lastAccessTime,
                                    .acl = f.save.acl};
  {
    // Unlike a memory blob's save, this one puts no contents into the shared blob, just their
    // description.
    const CZulFileBlobOIDRepWriteAccessor data(blob);
    data->m_Local = description.local;
    data->m_LastModifier = description.modifier;
    data->m_FileName = description.fileName;
    data->m_Size = description.size;
    data->m_CRC = description.crc;
    data->m_Size2 = description.size2;
    data->m_CRC2 = description.crc2;
    data->m_Attributes = description.attributes;
    data->m_FileType = description.fileType;
    data->m_Creator = description.creator;
    data->m_CreateTime = description.createTime;
    data->m_LastModifiedTime = description.lastModifiedTime;
    data->m_LastAccessTime = description.lastAccessTime;
    data->m_ACL = description.acl;
  }
  blob.GetOIDRep().SetLastModified(f.save.timestamp);
  if (direct || Recurses()) Refresh(GetDestinationLID(), f.lid, f.did, Scope::FileBlob, description);
  return true;
}

// The two saves share their phases; this answer picks which sizes are measured, which statement
// writes and which kind of entry is made.
bool CZulFileBlobDataSaveCmdRep::IsFork() const { return false; }

bool CZulFileBlobResourceForkSaveCmdRep::IsFork() const { return true; }

CZulLogEntry CZulFileBlobSaveCmdRep::MakeLogEntry() const {
  if (!m_Entry.IsNull()) return m_Entry;
  const CZulBlob blob(CZulOID::FindOID(m_Fields.lid, m_Fields.did, Scope::FileBlob));
  const BlobHead head = BlobHead::For(GetDestinationLID(), blob);
  // Built from the same record as the queued entry, so it too names the transfer file instead of
  // holding its contents.
  return IsFork() ? CZulBlobLogEntryRep::Logged(
                        head, LoggedFileBlobResourceForkSave{m_Fields.Record<BlobOp::ResourceForkSave>()})
                  : CZulBlobLogEntryRep::Logged(head, LoggedFileBlobDataSave{m_Fields.Record<BlobOp::FileDataSave>()});
}
