/*
 * Creates, deletes, describes, protects, checks and caches blobs, keeping a blob's row, its cached
 * description and the per-server blob table in step. BeforeExecute, on the server where `direct`
 * is true, checks rights and fills in what the sender left open; QueueRequest and Execute build
 * the queue entry and the row from those same members, so they must be complete by then.
 * AfterExecute carries the result into the cache and the table. Where another server has acted,
 * insert, delete and the protection commands repeat the change on the local copy through Refresh.
 * The lock of the table is taken before that of a blob, which sets the order of several steps
 * below.
 */
#include "commands/blob/BlobRecordCommands.h"

#include <memory>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulODBCException.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "database/CZulODBCConnection.h"
#include "objects/BlobRep.h"
#include "objects/FileBlobRep.h"
#include "objects/MemoryBlobRep.h"
#include "servers/CZulBlobTable.h"
#include "servers/CommandQueue.h"

using namespace zul;

namespace {

StoredKey KeyOf(LID lid, DID did) { return {lid, did}; }

// Makes the handle from the key and, unlike HeldBlob, raises nothing here when no such blob is
// held.
CZulBlob BlobOf(LID lid, DID did, Scope scope) { return CZulBlob(CZulOID::MakeOID(lid, did, scope)); }

/// The shared handle, or InvalidObject.
CZulBlob HeldBlob(LID lid, DID did, Scope scope) {
  CZulBlob blob(CZulOID::FindOID(lid, did, scope, /*mustExist=*/false));
  if (blob.IsNull()) throw CZulException(Error::InvalidObject);
  return blob;
}

// Data ID 0 stands for nobody. Any other ID is a user of server `lid`, so an owner or modifier ID
// means something only together with the blob's location.
CZulUser UserOf(LID lid, DID did) { return did == 0 ? CZulUser::Nobody : CZulUser(lid, did); }

// The way back from UserOf: no user becomes 0, which the commands below also read as a modifier
// that was not given.
DID DIDOf(const CZulUser& user) { return user.IsNull() ? 0 : user.GetDataID(); }

/// The owner lives on the blob's own server, whatever the list says.
CZulACL ListOf(LID lid, DID owner, const std::string& bytes) {
  // The entries and the owner are stored apart, as `acl` and `ownerDID`; here they become one list
  // again. The Execute methods split them the same way.
  return CZulACL::MakeACL(UserOf(lid, owner), bytes, /*intern=*/true);
}

/// How each kind of blob keeps the fields of its own.
struct BlobKind {
  // Returns a new object that the caller owns, with only the kind's own fields set;
  // ReadBlobDescription adds those common to both kinds.
  CZulBlobRep* (*read)(const StoredBlob& row);
  // Changes only the kind's own fields. The caller holds the blob's write accessor and sets the
  // common ones itself.
  void (*update)(CZulBlobRep& data, const BlobDescription& description);
};

// A memory blob has no fields beyond the common ones, so the row is not looked at and an update
// has nothing to do.
CZulBlobRep* ReadMemoryBlob(const StoredBlob& /*row*/) { return new CZulMemoryBlobRep; }
void UpdateMemoryBlob(CZulBlobRep& /*data*/, const BlobDescription& /*description*/) {}

// The fork's size and checksum become m_Size2 and m_CRC2. The data stream's are common fields and
// are set by ReadBlobDescription.
CZulBlobRep* ReadFileBlob(const StoredBlob& row) {
  auto* data = new CZulFileBlobRep;
  data->m_FileName = row.fileName;
  data->m_Size2 = row.forkSize;
  data->m_CRC2 = row.forkCRC;
  data->m_FileType = row.fileType;
  data->m_Creator = row.creator;
  data->m_Attributes = row.attributes;
  data->m_CreateTime = row.createTime;
  data->m_LastModifiedTime = row.lastModifiedTime;
  data->m_LastAccessTime = row.lastAccessTime;
  return data;
}

// Covers the same fields as ReadFileBlob. A field added to one belongs in the other too, or a
// cached description would differ after an update from one read afresh. The cast relies on KindOf
// having chosen this function by the blob's scope.
void UpdateFileBlob(CZulBlobRep& data, const BlobDescription& description) {
  auto& file = CheckedCast<CZulFileBlobRep>(data);
  file.m_FileName = description.fileName;
  file.m_Size2 = description.size2;
  file.m_CRC2 = description.crc2;
  file.m_FileType = description.fileType;
  file.m_Creator = description.creator;
  file.m_Attributes = description.attributes;
  file.m_CreateTime = description.createTime;
  file.m_LastModifiedTime = description.lastModifiedTime;
  file.m_LastAccessTime = description.lastAccessTime;
}

// The tables are static, so the returned reference stays valid after the call. A scope that is
// neither kind raises InvalidObject, which callers looping over rows must filter out beforehand.
const BlobKind& KindOf(Scope scope) {
  static constexpr BlobKind kMemoryBlob{&ReadMemoryBlob, &UpdateMemoryBlob};
  static constexpr BlobKind kFileBlob{&ReadFileBlob, &UpdateFileBlob};
  if (scope == Scope::MemoryBlob) return kMemoryBlob;
  if (scope == Scope::FileBlob) return kFileBlob;
  throw CZulException(Error::InvalidObject);
}

/// Installs a description read from the database, unless `keep` and one is cached already. Takes the blob's lock.
void Install(const CZulBlob& blob, const StoredBlob& row, bool keep) {
  // With fetch=false the accessor does not load the description, which is just what this function
  // is about to supply.
  CZulBlobOIDRepWriteAccessor data(blob, /*fetch=*/false);
  // The cached description may already hold a change made after the row was read, so with `keep`
  // it wins, and its time stamp is left alone as well.
  if (keep && data.GetDataRep()) return;
  // The new description is complete before SetDataRep is called; if reading the row raises, the
  // cached one stays as it was.
  data.SetDataRep(ReadBlobDescription(blob.GetLocationID(), blob.GetScope(), row));
  blob.SetLastModified(row.timestamp);
}

/// Whatever the executing thread's user may do.
bool Unchecked() { return CZulSystemUserScope::IsSystemUser(); }

/// The list of a blob of this server as it is now.
CZulACL CurrentList(const CZulBlob& blob) { return CZulBlobOIDRepReadAccessor(blob)->m_ACL; }

/// A change of the list takes the right to protect objects, and the list's leave to change access or being its owner.
void RequireProtection(const CZulUser& user, const CZulACL& current, Error refusal) {
  // Both tests must pass. Ownership replaces the list's leave but not the general right: an owner
  // for whom CanProtectObject is false is still refused. `refusal` lets each command raise its own
  // error.
  if (!user.CanProtectObject()) throw CZulSecurityException(refusal);
  if (!current.CanModifyAccess(user) && !(current.GetOwner() == user)) throw CZulSecurityException(refusal);
}

/// Changes the local copy of another server's blob as its server has changed the blob.
template <class Command, class... Argument>
void Refresh(Argument&&... arguments) {
  // The scope must last until the command has run: it makes Unchecked() true in that command's
  // BeforeExecute, so the local copy follows a decision already taken even where this user's
  // rights would not allow it here.
  const CZulSystemUserScope systemUser;
  CZulCmdT<Command>(std::forward<Argument>(arguments)...).WithoutRecursion().SendLocal();
}

// A blob without a data ID is left out, since entries are taken from the table by that ID and this
// one could not be found again.
void AddToTable(const CZulBlob& blob) {
  if (!blob.IsNull() && blob.GetDataID() != 0) CZulBlobTable::AddBlob(blob);
}

}  // namespace

CZulBlobRep* zul::ReadBlobDescription(LID lid, Scope scope, const StoredBlob& row) {
  // What may raise comes first, so that nothing is left half made.
  const CZulACL acl = ListOf(lid, row.ownerDID, row.acl);
  // The unique_ptr owns the object while the common fields are set; release() then hands it to the
  // caller, who must pass it on or delete it.
  std::unique_ptr<CZulBlobRep> data(KindOf(scope).read(row));
  data->m_ACL = acl;
  data->m_Size = row.size;
  data->m_CRC = row.crc;
  // Only the data ID is cached, because the modifier is written as a user of the blob's own
  // server. Modifier 42 of a blob on server 7 is stored as the key {7, 42} and read back as 42.
  data->m_LastModifier = row.lastModifier.did;
  data->m_Local = static_cast<uint8_t>(row.local);
  return data.release();
}

// Fetch.

CZulBlobFetchCmdRep::CZulBlobFetchCmdRep(const CZulBlob& blob) : m_Blob(blob) {}

// False means that no row has to be read. A null blob gets through and is refused by Execute,
// while data ID 0 is refused here because it names no row.
bool CZulBlobFetchCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct || m_Blob.IsNull()) return true;
  if (m_Blob.GetDataID() == 0) throw CZulException(Error::InvalidObject);
  // The reply carries what is cached here.
  return CZulBlobOIDRepAccessor(m_Blob, /*fetch=*/false).GetDataRep() == nullptr;
}

void CZulBlobFetchCmdRep::Execute(CZulODBCConnection& database) {
  if (m_Blob.IsNull()) throw CZulException(Error::InvalidObject);
  // Every change that was acknowledged is in the row first.
  if (!database.InTransaction()) CommandQueue::WaitUntilWritten();
  const auto row =
      database.Borrow<CZulODBCBlobFetchStatement>().Fetch(KeyOf(m_Blob.GetLocationID(), m_Blob.GetDataID()));
  if (!row) throw CZulODBCException(Error::ODBC, {}, "The blob has no row.");
  // A fetch lets the row replace whatever is cached, unlike CZulBlobCacheBlobsCmdRep, which keeps
  // it.
  Install(m_Blob, *row, /*keep=*/false);
}

// A failed lookup is not final for another server's blob: the row may simply not have been copied
// here yet, so the first hop asks the owner. For a blob of this server the failure stands.
bool CZulBlobFetchCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (done || !firstHop || !direct || m_Blob.IsNull() || IsLocal(m_Blob.GetLocationID())) return done;
  return CopyFromOwner();
}

bool CZulBlobFetchCmdRep::CopyFromOwner() {
  const LID lid = m_Blob.GetLocationID();
  const CZulServer server = CZulServer::FindServer(lid);
  // Without a reachable owner the result stays false, and so does the failure of the local lookup.
  if (server.IsNull() || server.OffLine()) return false;
  // This comes first because the time stamp, modifier and list used below are those the owner's
  // answer puts into the cache. If it raises, nothing has been stored here.
  CZulBlobFetchCmd(m_Blob).Send(lid);
  server.AddOID(m_Blob);
  // The local lookup's exception is dropped only now that the owner has answered; any earlier and
  // a failed Send would have wiped it out for nothing.
  CZulCmd(this).ResetException();
  const CZulDateTime modified = m_Blob.GetLastModified(/*fetch=*/false);
  DID modifier = 0;
  CZulACL acl;
  {
    // The values are copied out in a block of their own so that the accessor is gone before
    // Refresh, whose insert opens a write accessor on the same blob.
    const CZulBlobOIDRepReadAccessor data(m_Blob, /*fetch=*/false);
    modifier = data->m_LastModifier;
    acl = data->m_ACL;
  }
  // The copy is ours to keep whatever the user may create.
  Refresh<CZulBlobInsertCmdRep>(m_Blob, uint8_t{0}, modified, modifier, acl, /*checkRights=*/false);
  return true;
}

// Insert.

CZulBlobInsertCmdRep::CZulBlobInsertCmdRep(const CZulBlob& blob, uint8_t local, const CZulDateTime& timestamp,
                                           DID lastModifier, const CZulACL& acl, bool checkRights)
    : m_Blob(blob),
      m_LID(blob.GetLocationID()),
      m_DID(blob.GetDataID()),
      m_OriginalDID(blob.GetOriginalDataID()),
      m_Scope(blob.GetScope()),
      m_Insert{local, timestamp, lastModifier, acl, checkRights} {}

// Works from bare IDs and sets no m_Blob. Execute needs only m_LID, m_DID, m_Scope and m_Insert,
// and writes `insert` as it stands, so its fields must be complete already.
CZulBlobInsertCmdRep::CZulBlobInsertCmdRep(LID lid, DID did, Scope scope, const BlobInsertFields& insert)
    : m_LID(lid), m_DID(did), m_Scope(scope), m_Insert(insert) {
  SetRequirements(/*login=*/false, /*logging=*/false);
}

CZulLogEntry CZulBlobInsertCmdRep::MakeLogEntry() const {
  return CZulBlobLogEntryRep::Logged(BlobHead::For(m_Blob.GetLocationID(), m_Blob), LoggedBlobInsert{m_Blob, m_Insert});
}

// An insert of one of this server's own blobs adds nothing; for another server's blob the entry
// goes to that server's object.
void CZulBlobInsertCmdRep::Log() {
  const LID lid = m_Blob.GetLocationID();
  if (lid == CZulServer::GetLocalLID()) return;
  CZulServer::FindServer(lid).AddEntry(MakeLogEntry());
}

void CZulBlobInsertCmdRep::DumpFields(CZulDump& dump) const { dump << "Blob: " << m_Blob << endl; }

// Calling this twice is harmless, since an ID once given is kept; BeforeExecute relies on that
// when both the sending and the executing server call it. A blob with data ID 0 and original ID 57
// becomes 57 again; with both 0 it takes the next new one.
void CZulBlobInsertCmdRep::GiveDID() {
  if (m_Blob.GetDataID() != 0) return;
  if (const DID original = m_Blob.GetOriginalDataID(); original != 0) {
    m_Blob.SetDataID(original);
  } else {
    m_Blob.AssignNextDID();
  }
}

bool CZulBlobInsertCmdRep::BeforeExecute(bool firstHop, bool direct) {
  if (m_Blob.IsNull() || !IsBlobScope(m_Blob.GetScope())) throw CZulException(Error::InvalidObject);
  if (!direct) {
    // Taken here, before the owner acts: when its reply is lost, the repetition that follows names the same blob.
    if (firstHop) GiveDID();
    return true;
  }
  // The key that Execute writes is taken from the handle here, so it agrees with the blob that the
  // checks below look at.
  m_LID = m_Blob.GetLocationID();
  m_Scope = m_Blob.GetScope();
  const CZulUser user = CZulSession::GetEffectiveUser(m_LID);
  if (IsFromPeer()) {
    // Another server may not store over what lives here, nor ask us to skip its user's rights. The replay of an
    // insert whose reply was lost meets its own blob so, and drops its entry as refused.
    if (m_Blob.GetDataID() != 0 && !m_Blob.IsDeleted() && CZulBlob::Verify(m_LID, m_Blob.GetDataID())) {
      throw CZulException(Error::InvalidObject);
    }
    m_Insert.checkRights = true;
  }
  if (m_Insert.checkRights && !Unchecked() && (user.IsNull() || !user.CanCreateObject())) {
    throw CZulSecurityException(Error::NoCreateAccess);
  }
  // Only after the checks, so that an insert refused here uses up no new ID.
  GiveDID();
  m_DID = m_Blob.GetDataID();
  // Whether the row is this server's own, which the sender cannot know better.
  m_Insert.local = IsLocal(m_LID) ? 1 : 0;
  // The gaps are closed before anything is queued or written, so queue entry, row and cache agree.
  // NoDate becomes the current time, modifier 0 the effective user and NoACL that user's default
  // list; for user 42 on server 7, modifier 0 becomes 42 and the row gets {7, 42}.
  if (m_Insert.timestamp == CZulDateTime::NoDate) m_Insert.timestamp = CZulDateTime();
  if (m_Insert.modifier == 0) m_Insert.modifier = DIDOf(user);
  if (m_Insert.acl == CZulACL::NoACL) m_Insert.acl = user.GetDefaultACL();
  return true;
}

// The entry holds the completed m_Insert and the key as BeforeExecute left them, so it must not be
// made earlier.
bool CZulBlobInsertCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(CZulBlobLogEntryRep::Queued(
      BlobHead::For(GetDestinationLID(), m_LID, m_DID, m_Scope), QueuedBlobInsert{m_Blob, m_Insert}));
  return true;
}

// Written again after a crash, the row is there already and stays.
void CZulBlobInsertCmdRep::Execute(CZulODBCConnection& database) {
  CZulODBCBlobRecord row;
  row.key = KeyOf(m_LID, m_DID);
  row.type = m_Scope;
  // Only what a new blob has is set. Sizes, checksums and the file fields keep StoredBlob's
  // defaults until something else writes them.
  StoredBlob& description = row.description;
  description.timestamp = m_Insert.timestamp;
  description.lastModifier = KeyOf(m_LID, m_Insert.modifier);
  description.local = static_cast<Locality>(m_Insert.local);
  description.acl = m_Insert.acl.Encode();
  // The owner is handed over beside the encoded list, not read out of it again; ListOf joins the
  // two when the row is read.
  description.ownerDID = DIDOf(m_Insert.acl.GetOwner());
  database.Borrow<CZulODBCBlobInsertStatement>().TryInsert(row);
}

bool CZulBlobInsertCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  // A server that only passes the command on, being neither the first nor the executing one,
  // leaves its cache and table alone.
  if (!firstHop && !direct) return true;
  // The reply names the blob that its server stored.
  if (!direct) m_Blob.SetDataID(m_DID);
  {
    // The block ends before AddToTable, which takes the table's lock and must not do so while this
    // accessor holds the blob's.
    const CZulBlobOIDRepWriteAccessor data(m_Blob, /*fetch=*/false);
    // Without a cached description there is nothing to correct here.
    if (CZulBlobRep* description = data.GetDataRep()) {
      description->m_ACL = m_Insert.acl;
      description->m_LastModifier = m_Insert.modifier;
      description->m_Temporary = false;
    }
  }
  m_Blob.SetLastModified(m_Insert.timestamp);
  if (direct) {
    // The sending server sets its handle from m_DID, so the ID actually stored has to be put
    // there.
    m_DID = m_Blob.GetDataID();
    m_OriginalDID = m_Blob.GetOriginalDataID();
    CZulServer::FindServer(m_LID).AddOID(m_Blob);
  } else {
    // The copy is stored with the values the owner settled on, so that time stamp, modifier and
    // list are the same on both servers.
    Refresh<CZulBlobInsertCmdRep>(m_Blob, uint8_t{0}, m_Insert.timestamp, m_Insert.modifier, m_Insert.acl,
                                  /*checkRights=*/false);
  }
  // The table's lock comes before the blob's.
  AddToTable(m_Blob);
  return true;
}

// Delete.

CZulBlobDeleteCmdRep::CZulBlobDeleteCmdRep(const CZulBlob& blob, bool checkRights)
    : CZulBlobDeleteCmdRep(blob.GetLocationID(), blob.GetDataID(), blob.GetScope(), checkRights) {
  // The constructor delegated to has just switched both requirements off, so they can be switched
  // on only here, in the body.
  SetRequirements(/*login=*/true, /*logging=*/true);
}

// Needs only the key. AfterExecute uses this form to delete the local copy.
CZulBlobDeleteCmdRep::CZulBlobDeleteCmdRep(LID lid, DID did, Scope scope, bool checkRights)
    : m_LID(lid), m_DID(did), m_Scope(scope), m_CheckRights(checkRights) {
  SetRequirements(/*login=*/false, /*logging=*/false);
}

CZulLogEntry CZulBlobDeleteCmdRep::MakeLogEntry() const {
  return CZulBlobLogEntryRep::Logged(BlobHead::For(m_LID, BlobOf(m_LID, m_DID, m_Scope)),
                                     LoggedBlobDelete{m_CheckRights});
}

bool CZulBlobDeleteCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  // Another server does not ask us to skip its user's rights.
  if (IsFromPeer()) m_CheckRights = true;
  if (!m_CheckRights || Unchecked()) return true;
  const CZulUser user = CZulSession::GetEffectiveUser(m_LID);
  // Without the right to delete objects nobody learns whether this one exists.
  if (user.IsNull() || !user.CanDeleteObject()) throw CZulSecurityException(Error::NoDeleteAccess);
  const CZulOID blob = CZulOID::FindOID(m_LID, m_DID, m_Scope, /*mustExist=*/true);
  // A blob that is not found is no error: false ends the command with nothing to delete. Only a
  // user with the general right to delete gets this far.
  if (blob.IsNull()) return false;
  const CZulACL current = CurrentList(CZulBlob(blob));
  // The owner may delete the blob even where the list does not allow it.
  if (!current.CanDelete(user) && !(current.GetOwner() == user)) throw CZulSecurityException(Error::NoDeleteAccess);
  return true;
}

bool CZulBlobDeleteCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(CZulBlobLogEntryRep::Queued(
      BlobHead::For(GetDestinationLID(), m_LID, m_DID, m_Scope), QueuedBlobDelete{m_CheckRights}));
  return true;
}

void CZulBlobDeleteCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCBlobDeleteStatement>().Execute(KeyOf(m_LID, m_DID));
}

bool CZulBlobDeleteCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (!firstHop && !direct) return true;
  if (!direct) {
    try {
      // The blob's server has decided; our copy, whose list may be older, follows it.
      Refresh<CZulBlobDeleteCmdRep>(m_LID, m_DID, m_Scope, /*checkRights=*/false);
    } catch (const CZulException& failure) {
      // InvalidObject says that there is no copy here, which is the state wanted anyway. Other
      // failures go on to the caller, and the table is then left unchanged.
      if (failure.GetType() != Error::InvalidObject) throw;
    }
  }
  const CZulServer server = CZulServer::FindServer(m_LID);
  if (!server.IsNull()) CZulBlobTable::RemoveBlob(server, m_DID);
  if (direct) {
    const CZulOID blob = CZulOID::FindOID(m_LID, m_DID, m_Scope, /*mustExist=*/false);
    // Handles still held now show data ID 0: a fetch here refuses them with InvalidObject, and
    // GiveDID finds them an ID if the blob is inserted again.
    if (!blob.IsNull()) blob.SetDataID(0);
  }
  return true;
}

// Delete all.

CZulBlobDeleteAllCmdRep::CZulBlobDeleteAllCmdRep(LID server) : m_ServerLID(server) {}

CZulLogEntry CZulBlobDeleteAllCmdRep::MakeLogEntry() const {
  return CZulBlobLogEntryRep::Logged(BlobHead::OfServer(m_ServerLID, m_ServerLID), LoggedBlobDeleteAll{});
}

bool CZulBlobDeleteAllCmdRep::QueueRequest() {
  // The server whose blobs go may itself be unknown here. The entry then waits with the local
  // server, while its head still names m_ServerLID as the one to clear.
  const CZulServer server = CZulServer::FindServer(m_ServerLID);
  (server.IsNull() ? CZulServer::FindServer(CZulServer::GetLocalLID()) : server)
      .CacheCommand(
          CZulBlobLogEntryRep::Queued(BlobHead::OfServer(GetDestinationLID(), m_ServerLID), QueuedBlobDeleteAll{}));
  return true;
}

void CZulBlobDeleteAllCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCBlobDeleteAllStatement>().Execute(m_ServerLID);
}

bool CZulBlobDeleteAllCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  // Both the asking and the executing server forget the blobs; one that merely passes the command
  // on does not.
  if (firstHop || direct) CZulBlobTable::RemoveServerBlobs(m_ServerLID);
  return true;
}

// A new list or a new owner.

CZulBlobProtectionCmdRep::CZulBlobProtectionCmdRep(LID lid, DID did, Scope scope, const CZulACL& acl,
                                                   const CZulDateTime& timestamp, DID lastModifier)
    : m_ACL(acl), m_Timestamp(timestamp), m_LastModifier(lastModifier), m_LID(lid), m_DID(did), m_Scope(scope) {}

// The frame shared by SetACL and SetOwner: CheckRight decides who may make the change and Stored
// which list comes of it. A sending server decides nothing and leaves both to the one that
// executes.
bool CZulBlobProtectionCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulBlob blob = HeldBlob(m_LID, m_DID, m_Scope);
  const CZulUser user = CZulSession::GetEffectiveUser(m_LID);
  const CZulACL current = CurrentList(blob);
  if (!Unchecked()) CheckRight(user);
  // From here on m_ACL is the complete list to be stored, no longer the one asked for; queue
  // entry, row and cache all take it as it is.
  m_ACL = Stored(current);
  if (m_Timestamp == CZulDateTime::NoDate) m_Timestamp = CZulDateTime();
  if (m_LastModifier == 0) m_LastModifier = DIDOf(user);
  return true;
}

bool CZulBlobProtectionCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(Queued());
  return true;
}

void CZulBlobProtectionCmdRep::Execute(CZulODBCConnection& database) {
  // Entries and owner are both written although a command changes only one of them; this is right
  // because Stored has merged the other from the current list.
  database.Borrow<CZulODBCBlobSetACLStatement>().Execute(m_ACL.Encode(), DIDOf(m_ACL.GetOwner()), m_Timestamp,
                                                         KeyOf(m_LID, m_LastModifier), KeyOf(m_LID, m_DID));
}

bool CZulBlobProtectionCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (!firstHop && !direct) return true;
  // Raises InvalidObject when the blob is no longer held, even though the row has been written by
  // then.
  const CZulBlob blob = HeldBlob(m_LID, m_DID, m_Scope);
  if (!direct) {
    // This is the virtual method, through which the derived command sends one of its own type to
    // the local copy.
    Refresh(blob);
    return true;
  }
  {
    const CZulBlobOIDRepWriteAccessor data(blob);
    data->m_ACL = m_ACL;
    data->m_LastModifier = m_LastModifier;
  }
  blob.SetLastModified(m_Timestamp);
  return true;
}

CZulLogEntry CZulBlobProtectionCmdRep::MakeLogEntry() const { return Logged(BlobOf(m_LID, m_DID, m_Scope)); }

template <class Derived, BlobOp kOperation>
CZulLogEntry CZulBlobProtectionCmdRepT<Derived, kOperation>::Queued() const {
  return CZulBlobLogEntryRep::Queued(
      BlobHead::For(this->GetDestinationLID(), this->m_LID, this->m_DID, this->m_Scope),
      QueuedBlobProtection<Derived>{{this->m_ACL, this->m_Timestamp, this->m_LastModifier}});
}

template <class Derived, BlobOp kOperation>
CZulLogEntry CZulBlobProtectionCmdRepT<Derived, kOperation>::Logged(const CZulBlob& blob) const {
  return CZulBlobLogEntryRep::Logged(
      BlobHead::For(this->m_LID, blob),
      LoggedBlobProtection<Derived>{{this->m_ACL, this->m_Timestamp, this->m_LastModifier}});
}

// The leading :: is needed: inside the class a plain Refresh finds this method, which hides the
// function template of the same name.
template <class Derived, BlobOp kOperation>
void CZulBlobProtectionCmdRepT<Derived, kOperation>::Refresh(const CZulBlob& blob) const {
  ::Refresh<Derived>(blob, this->m_ACL, this->m_Timestamp, this->m_LastModifier);
}

// The template's members are defined in this source file, so both forms in use are instantiated
// here. A further protection command needs a line of its own, or it will not link.
template class CZulBlobProtectionCmdRepT<CZulBlobSetACLCmdRep, BlobOp::SetACL>;
template class CZulBlobProtectionCmdRepT<CZulBlobSetOwnerCmdRep, BlobOp::SetOwner>;

CZulBlobSetACLCmdRep::CZulBlobSetACLCmdRep(const CZulBlob& blob, const CZulACL& acl, const CZulDateTime& timestamp,
                                           DID lastModifier)
    : CZulBlobProtectionCmdRepT(blob.GetLocationID(), blob.GetDataID(), blob.GetScope(), acl, timestamp, lastModifier) {
}

CZulBlobSetACLCmdRep::CZulBlobSetACLCmdRep(LID lid, DID did, Scope scope, const CZulACL& acl,
                                           const CZulDateTime& timestamp, DID lastModifier)
    : CZulBlobProtectionCmdRepT(lid, did, scope, acl, timestamp, lastModifier) {}

void CZulBlobSetACLCmdRep::CheckRight(const CZulUser& user) const {
  RequireProtection(user, CurrentList(HeldBlob(m_LID, m_DID, m_Scope)), Error::NoModifyAccess);
}

// Takes the entries from the new list and the owner from the current one. With owner 5 now and a
// new list that names 9, the new entries are stored and the owner stays 5. NoACL asks for the
// effective user's default list.
CZulACL CZulBlobSetACLCmdRep::Stored(const CZulACL& current) const {
  CZulACL acl = m_ACL == CZulACL::NoACL ? CZulSession::GetEffectiveUser(m_LID).GetDefaultACL() : m_ACL;
  // The owner has a change of its own.
  acl.SetOwner(current.GetOwner());
  return acl;
}

CZulBlobSetOwnerCmdRep::CZulBlobSetOwnerCmdRep(const CZulBlob& blob, const CZulACL& acl, const CZulDateTime& timestamp,
                                               DID lastModifier)
    : CZulBlobProtectionCmdRepT(blob.GetLocationID(), blob.GetDataID(), blob.GetScope(), acl, timestamp, lastModifier) {
}

CZulBlobSetOwnerCmdRep::CZulBlobSetOwnerCmdRep(LID lid, DID did, Scope scope, const CZulACL& acl,
                                               const CZulDateTime& timestamp, DID lastModifier)
    : CZulBlobProtectionCmdRepT(lid, did, scope, acl, timestamp, lastModifier) {}

void CZulBlobSetOwnerCmdRep::CheckRight(const CZulUser& user) const {
  const CZulACL current = CurrentList(HeldBlob(m_LID, m_DID, m_Scope));
  // Either the user's own right or the list's leave is enough for this step, but the test that
  // follows must pass too: a user who may take ownership and may not protect objects is refused
  // with CannotChangePermissions.
  if (!user.CanTakeOwnership() && !current.CanTakeOwnership(user)) {
    throw CZulSecurityException(Error::CannotTakeOwnership);
  }
  RequireProtection(user, current, Error::CannotChangePermissions);
}

CZulACL CZulBlobSetOwnerCmdRep::Stored(const CZulACL& current) const {
  // The entries change only with a new list.
  CZulACL acl = current;
  // Only the owner of the list that was sent counts; its entries are dropped.
  acl.SetOwner(m_ACL.GetOwner());
  return acl;
}

// Update.

CZulBlobUpdateCmdRep::CZulBlobUpdateCmdRep(LID lid, DID did, Scope scope, const BlobDescription& description)
    : m_LID(lid), m_DID(did), m_Scope(scope), m_Description(description) {}

// Brings the entry to be logged and sets m_AfterSave, with which BeforeExecute leaves out the test
// of the right to modify. A change of the list is still tested.
CZulBlobUpdateCmdRep::CZulBlobUpdateCmdRep(LID lid, DID did, Scope scope, const BlobDescription& description,
                                           const CZulLogEntry& entry)
    : m_LID(lid), m_DID(did), m_Scope(scope), m_Description(description), m_Entry(entry), m_AfterSave(true) {
  SetRequirements(/*login=*/true, /*logging=*/true);
}

CZulLogEntry CZulBlobUpdateCmdRep::MakeLogEntry() const { return m_Entry; }

bool CZulBlobUpdateCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulBlob blob = HeldBlob(m_LID, m_DID, m_Scope);
  const CZulACL current = CurrentList(blob);
  if (!m_AfterSave && !Unchecked()) {
    // A description on its own rewrites what the contents are said to be, which takes the leave to change them.
    const CZulUser user = CZulSession::GetEffectiveUser(m_LID);
    if (user.IsNull() || !user.CanModifyObject() || !current.CanModify(user)) {
      throw CZulSecurityException(Error::NoModifyAccess);
    }
  }
  // NoACL and a list equal to the current one both leave the protection alone. Any other list is a
  // change of it and takes the right to protect, even with m_AfterSave.
  if (m_Description.acl == CZulACL::NoACL) {
    m_Description.acl = current;
  } else if (!(m_Description.acl == current) && !Unchecked()) {
    RequireProtection(CZulSession::GetEffectiveUser(m_LID), current, Error::NoModifyAccess);
  }
  // Only an owner change moves the owner.
  m_Description.acl.SetOwner(current.GetOwner());
  // Worked out here whatever the sender put in, since it says whether the row is this server's
  // own.
  m_Description.local = IsLocal(m_LID) ? 1 : 0;
  if (m_Description.timestamp == CZulDateTime::NoDate) m_Description.timestamp = CZulDateTime();
  if (m_Description.modifier == 0) m_Description.modifier = DIDOf(CZulSession::GetEffectiveUser(m_LID));
  return true;
}

bool CZulBlobUpdateCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(CZulBlobLogEntryRep::Queued(
      BlobHead::For(GetDestinationLID(), m_LID, m_DID, m_Scope), QueuedBlobUpdate{m_Description}));
  return true;
}

void CZulBlobUpdateCmdRep::Execute(CZulODBCConnection& database) {
  // The row is built from the description alone and not merged with what is stored, so the
  // description must be complete: a size left at 0 is handed on as 0.
  const BlobDescription& from = m_Description;
  StoredBlob row;
  row.crc = from.crc;
  row.size = from.size;
  row.fileName = from.fileName;
  row.timestamp = from.timestamp;
  row.lastModifier = KeyOf(m_LID, from.modifier);
  row.local = static_cast<Locality>(from.local);
  row.attributes = from.attributes;
  row.acl = from.acl.Encode();
  row.ownerDID = DIDOf(from.acl.GetOwner());
  // The description's second checksum and size are those of the resource fork, the same pairing as
  // in ReadFileBlob.
  row.forkCRC = from.crc2;
  row.forkSize = from.size2;
  row.fileType = from.fileType;
  row.creator = from.creator;
  row.createTime = from.createTime;
  row.lastModifiedTime = from.lastModifiedTime;
  row.lastAccessTime = from.lastAccessTime;
  database.Borrow<CZulODBCBlobUpdateStatement>().Execute(row, KeyOf(m_LID, m_DID));
}

bool CZulBlobUpdateCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (!firstHop && !direct) return true;
  const CZulBlob blob = HeldBlob(m_LID, m_DID, m_Scope);
  {
    const CZulBlobOIDRepWriteAccessor data(blob);
    data->m_CRC = m_Description.crc;
    data->m_Size = m_Description.size;
    data->m_Local = m_Description.local;
    data->m_LastModifier = m_Description.modifier;
    // NoACL can be met here only where BeforeExecute has not replaced it; the cached list then
    // stays.
    if (!(m_Description.acl == CZulACL::NoACL)) data->m_ACL = m_Description.acl;
    // Done under the same accessor as the common fields, so that no reader finds a new size beside
    // an old file name.
    KindOf(m_Scope).update(*data, m_Description);
  }
  blob.SetLastModified(m_Description.timestamp);
  return true;
}

// Verify.

bool CZulBlobVerifyCmdRep::IsOfKind(Scope scope) const { return IsBlobScope(scope); }

void CZulBlobVerifyCmdRep::Execute(CZulODBCConnection& database) {
  Answer(database.Borrow<CZulODBCBlobVerifyStatement>().Fetch(KeyOf(m_LID, m_DID)));
}

// The outcome is noted whichever server executed the command, so unlike in the other AfterExecute
// methods here the hop makes no difference.
bool CZulBlobVerifyCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool /*direct*/) { return NoteInIndex(done); }

// Cache blobs.

CZulBlobCacheBlobsCmdRep::CZulBlobCacheBlobsCmdRep(LID server) : m_ServerLID(server) {}

void CZulBlobCacheBlobsCmdRep::Execute(CZulODBCConnection& database) {
  // Changes already acknowledged may still be waiting in the queue, and without the wait the rows
  // read could be older than they.
  if (!database.InTransaction()) CommandQueue::WaitUntilWritten();
  std::vector<CZulBlob> found;
  database.Borrow<CZulODBCBlobCacheBlobsStatement>().ForEachRow(m_ServerLID, [&](const CZulODBCBlobRecord& row) {
    // A row of another type is passed over; KindOf would raise InvalidObject for it and end the
    // whole run.
    if (!IsBlobScope(row.type)) return;
    const CZulBlob blob = BlobOf(row.key.lid, row.key.did, row.type);
    if (blob.IsNull()) return;
    Install(blob, row.description, /*keep=*/true);
    // A blob whose cached description was kept is gathered too, since it may still be missing from
    // the table.
    found.push_back(blob);
  });
  // The table's lock comes before the blobs'.
  for (const CZulBlob& blob : found) AddToTable(blob);
}
