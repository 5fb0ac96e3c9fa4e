// The requester's side of a synchronisation run.

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulDIDMap.h>
#include <zul/values/CZulOIDException.h>

#include "commands/blob/BlobDataCommands.h"
#include "commands/blob/BlobRecordCommands.h"
#include "commands/blob/FileBlobDownloads.h"
#include "commands/object/DeleteCommands.h"
#include "commands/object/FetchCommands.h"
#include "commands/object/InsertCommands.h"
#include "commands/object/ObjectWriters.h"
#include "commands/repeat/RepeatCommands.h"
#include "commands/server/SyncCommand.h"
#include "objects/BlobLogEntries.h"
#include "objects/BlobRep.h"
#include "objects/CZulObjectRep.h"
#include "objects/FileBlobRep.h"
#include "objects/MemoryBlobRep.h"
#include "servers/CZulCommandLog.h"
#include "servers/CZulServerOIDRep.h"
#include "types/CZulTypeTable.h"

using namespace zul;

namespace {

/// The owner answers for each listed thing at most once, as changed or as gone; a longer answer is no owner's.
void RequireAtMostListed(const CZulList<DID>& listed, int changed, const CZulList<DID>& gone) {
  if (static_cast<int64_t>(changed) + gone.size() > listed.size()) throw CZulException(Error::StreamRead);
}

/// The DIDs of `named` that `listed` holds too: a peer that names what we did not send drops nothing of ours.
CZulList<DID> Listed(const CZulList<DID>& named, const CZulList<DID>& listed) {
  const std::unordered_set<DID> sent(listed.begin(), listed.end());
  CZulList<DID> dids;
  for (const DID did : named) {
    if (sent.contains(did)) dids.push_back(did);
  }
  return dids;
}

/// Without asking the owner, which might end the conflict.
bool InConflict(const CZulOID& object) {
  return CZulConflictTable::HasConflict(object.GetLocationID(), object.GetOriginalDataID());
}

using IndexedScopes = CZulRemoteQueryCmdRep::IndexedScopes;

/// Where the index of copies files each of `dids`, so that a copy is found by its scope also when nobody holds it.
IndexedScopes ScopesOf(const CZulServer& server, const CZulList<DID>& dids) {
  IndexedScopes scopes;
  if (dids.empty()) return scopes;
  const std::unordered_set<DID> wanted(dids.begin(), dids.end());
  for (int number = 1; number < kScopeCount; ++number) {
    const auto scope = static_cast<Scope>(number);
    for (const DID did : server.GetObjectDIDs(scope)) {
      if (wanted.contains(did)) scopes.emplace(did, scope);
    }
  }
  return scopes;
}

/// The copy here of an object that the index files, found without asking its owner: a copy whose data is not loaded
/// would be verified with the owner, which may just have deleted it.
CZulOID HeldCopy(const CZulServer& server, DID did, const IndexedScopes& scopes) {
  const CZulOID held = server.Rep().m_Identifiers.Find(did).oid;
  if (!held.IsNull()) return held.IsObject() && !held.IsDeleted() ? held : CZulOID::NoOID;
  const auto indexed = scopes.find(did);
  return indexed == scopes.end() ? CZulOID::NoOID : server.MakeOID(did, indexed->second);
}

/// A copy is replaced whole or not at all: each of its values must name a type that our table holds, or its insert
/// would refuse it once the old copy had gone, or store a value that no type here can read.
void RequireKnownTypes(const CZulObject& object) {
  const auto require = [](const CZulKeyword& value) {
    const CZulType type = value.GetType();
    if (type.IsNull() || CZulTypeTable::FindByOID(type.GetLocationID(), type.GetDataID()).IsNull()) {
      throw CZulOIDException(Error::InvalidType, type);
    }
  };
  const CZulObjectOIDRepReadAccessor data(object, /*fetch=*/false);
  if (!data.GetDataRep()) return;
  for (const CZulKeyword& keyword : data->m_Keywords) require(keyword);
  for (const CZulAttribute& attribute : data->m_Attributes) require(attribute);
}

/// A copy that is about to be replaced has its data read from our database first, so that the values that our own
/// types add to it are known, and its owner's old values can be taken off their types' indexes. A copy without a row
/// here has nothing of ours.
void LoadHere(const CZulOID& copy) {
  if (copy.IsNull() || copy.GetOIDRep().HasData()) return;
  try {
    CZulObjectFetchCmd(CZulObject(copy), /*returnData=*/false, /*noLocalRead=*/false).SendLocal();
  } catch (const CZulException& failure) {
    if (failure.GetType() != Error::InvalidObject) throw;
  }
}

/// What the local copy of an object has of the local server's types, which its owner does not hold.
struct LocalValues {
  CZulKeywordList keywords;
  CZulAttributeList attributes;
};

bool IsLocalValue(const CZulKeyword& value) { return value.GetType().GetLocationID() == CZulServer::GetLocalLID(); }

/// Takes the local values of a copy that is about to be replaced, and takes the copy off the indexes of its owner's
/// types, where its old values filed it.
LocalValues Unfile(const CZulOID& held) {
  LocalValues kept;
  if (held.IsNull()) return kept;
  const CZulObject object(held);
  const CZulObjectOIDRepReadAccessor data(object, /*fetch=*/false);
  if (!data.GetDataRep()) return kept;
  const LID owner = object.GetLocationID();
  const auto unfile = [&](const CZulKeyword& value) {
    if (value.GetType().GetLocationID() == owner) UnfileValue(object, value, /*lastOfType=*/true);
  };
  for (const CZulAttribute& attribute : data->m_Attributes) {
    unfile(attribute);
    if (IsLocalValue(attribute)) kept.attributes.push_back(attribute);
  }
  for (const CZulKeyword& keyword : data->m_Keywords) {
    unfile(keyword);
    if (IsLocalValue(keyword)) kept.keywords.push_back(keyword);
  }
  for (const CZulKeyword& keyword : data->m_NativeValues) unfile(keyword);
  return kept;
}

/// The copy takes what its owner sent, and keeps what the local server's types add to it.
void Store(const CZulObject& object, const LocalValues& local) {
  const CZulWriteLock lock(object);
  CZulObjectDeleteLocalCmd(object).SendLocal();
  CZulObjectInsertCmd(object, Locality::RemoteCopy, object.GetLastModified(/*fetch=*/false))
      .WithoutRecursion()
      .SendLocal();
  // Their rows stayed when the copy's went.
  const CZulObjectOIDRepWriteAccessor data(object);
  for (const CZulKeyword& keyword : local.keywords) {
    data->m_Keywords.push_back(keyword);
    FileValue(object, keyword);
  }
  for (const CZulAttribute& attribute : local.attributes) {
    data->m_Attributes.push_back(attribute);
    FileValue(object, attribute);
  }
}

/// Whether a change that was made on our copy while the server was away may still be on its way there. Its copy must
/// then stay, or the change could neither be read nor changed again until the log had reached the server; the run after
/// the replay decides. Asked under the copy's lock, which a change holds until it is logged, since the answer may
/// arrive after the server has been found off line.
bool AwaitsTheLog(const CZulServer& server) { return CZulCommandLog::HoldsEntries(server.GetServerLID()); }

void Drop(const CZulServer& server, const CZulOID& copy) {
  if (copy.IsNull()) return;
  const CZulObject object(copy);
  if (InConflict(object)) return;
  {
    const CZulWriteLock lock(object);
    if (AwaitsTheLog(server)) return;
    CZulObjectDeleteLocalCmd(object).SendLocal();
    // Without its data the copy's scope may be only that of any object, which files it nowhere.
    server.RemoveObject(object.GetDataID());
    server.RemoveEvent(object);
  }
  object.Unshare();
}

BlobDescription DescriptionOf(const CZulBlob& blob) {
  BlobDescription description;
  const CZulBlobOIDRepReadAccessor data(blob, /*fetch=*/false);
  description.local = 0;
  description.timestamp = blob.GetLastModified(/*fetch=*/false);
  description.modifier = data->m_LastModifier;
  description.crc = data->m_CRC;
  description.size = data->m_Size;
  description.acl = data->m_ACL;
  if (blob.GetScope() == Scope::FileBlob) {
    const auto& file = CheckedCast<CZulFileBlobRep>(*data);
    description.fileName = file.m_FileName;
    description.crc2 = file.m_CRC2;
    description.size2 = file.m_Size2;
    description.fileType = file.m_FileType;
    description.creator = file.m_Creator;
    description.attributes = file.m_Attributes;
    description.createTime = file.m_CreateTime;
    description.lastModifiedTime = file.m_LastModifiedTime;
    description.lastAccessTime = file.m_LastAccessTime;
  }
  return description;
}

/// The contents of a memory blob travel with its description when the owner has them, and are kept here too, so that
/// the copy can be read while the owner is away.
void StoreContents(const CZulBlob& blob, const BlobDescription& description) {
  if (blob.GetScope() != Scope::MemoryBlob) return;
  const CZulMemoryBlob memory(blob);
  CZulMemoryBlock contents;
  {
    const CZulMemoryBlobOIDRepReadAccessor data(memory, /*fetch=*/false);
    if (!data->m_Valid) return;
    contents = data->m_Contents;
  }
  const BlobSaveFields save{.local = 0,
                            .timestamp = description.timestamp,
                            .acl = description.acl,
                            .modifier = description.modifier,
                            .checkRights = false};
  CZulMemoryBlobDataSaveCmd(blob.GetLocationID(), blob.GetDataID(), contents, save).SendLocal();
}

/// Stores a file blob's stream as its owner holds it. The save takes over the file, also when it fails, since it may
/// have been queued.
template <class SaveCmd>
void SaveStream(const CZulBlob& blob, const BlobDescription& description, std::string& file) {
  if (file.empty()) return;
  const FileSaveFields fields{.lid = blob.GetLocationID(),
                              .did = blob.GetDataID(),
                              .tempFileName = CZulString(std::exchange(file, {})),
                              .fileName = description.fileName,
                              .save = {.local = 0,
                                       .timestamp = description.timestamp,
                                       .acl = description.acl,
                                       .modifier = description.modifier,
                                       .checkRights = false},
                              .attributes = description.attributes,
                              .fileType = description.fileType,
                              .creator = description.creator,
                              .createTime = description.createTime,
                              .lastModifiedTime = description.lastModifiedTime,
                              .lastAccessTime = description.lastAccessTime};
  SaveCmd(fields, CZulLogEntry()).SendLocal();
}

/// A row that is there already stays, and the description and contents rewrite it.
void StoreBlob(const CZulBlob& blob, FileBlobDownloads::Files& files) {
  const BlobDescription description = DescriptionOf(blob);
  const CZulWriteLock lock(blob);
  CZulBlobInsertCmd(blob, uint8_t{0}, description.timestamp, description.modifier, description.acl,
                    /*checkRights=*/false)
      .WithoutRecursion()
      .SendLocal();
  StoreContents(blob, description);
  SaveStream<CZulFileBlobDataSaveCmd>(blob, description, files.data);
  SaveStream<CZulFileBlobResourceForkSaveCmd>(blob, description, files.fork);
  CZulBlobUpdateCmd(blob.GetLocationID(), blob.GetDataID(), blob.GetScope(), description).SendLocal();
}

void DropBlob(const CZulServer& server, DID did) {
  const CZulBlob blob = server.FindBlob(did);
  if (blob.IsNull()) return;
  {
    const CZulWriteLock lock(blob);
    if (AwaitsTheLog(server)) return;
    CZulBlobDeleteCmd(blob.GetLocationID(), did, blob.GetScope(), /*checkRights=*/false).SendLocal();
    server.RemoveBlob(did);
  }
  blob.Unshare();
}

void DropRepeatSpec(const CZulServer& server, DID did) {
  const CZulEventRepeatSpec spec =
      CZulEventRepeatSpec::FindEventRepeatSpec(server.GetServerLID(), did, /*mustExist=*/false);
  if (spec == CZulEventRepeatSpec::NonRepeating) return;
  {
    const CZulWriteLock lock(spec);
    if (AwaitsTheLog(server)) return;
    CZulEventRepeatDeleteLocalCmd(spec).SendLocal();
    server.RemoveEventRepeatSpec(did);
  }
  spec.Unshare();
}

/// Reading the reply has made an identifier for a new one already, so only the server's set tells what is stored.
void StoreRepeatSpec(const CZulEventRepeatSpec& spec, const CZulDIDMap& stored) {
  const CZulWriteLock lock(spec);
  if (stored.FindDID(spec.GetDataID())) CZulEventRepeatDeleteLocalCmd(spec).SendLocal();
  CZulEventRepeatInsertCmd(spec, spec.GetLastModified(/*fetch=*/false)).SendLocal();
}

}  // namespace

/// Takes a reply into the local copy of the server that was asked, once all of it has passed the checks. Each kind in
/// turn, series first, since events name them: what has gone is dropped, then what is new or changed is stored.
class CZulRemoteQueryCmdRep::CopyUpdate {
 public:
  /// Raises InvalidServer for a server that we do not know.
  CopyUpdate(CZulRemoteQueryCmdRep& run, const CZulServer& server);

  /// Refuses a reply that is not the owner's answer to our request, or that cannot be applied whole.
  void Check();
  void Apply();

 private:
  void RequireAnswerable() const;
  void RequireOwnedBy() const;
  /// Whether the log for the server holds entries now, which it may have gained while the owner answered.
  bool LogHoldsEntries() const;
  /// Takes the changed objects, series and blobs out of the answer, which then brings only what the copy lacks.
  void SpareHeldCopies();
  void RequireApplicable() const;

  /// The streams of file blobs are fetched first: a copy that cannot have them is not taken.
  void DownloadStreams();
  /// Takes the copies that the reply replaces off the indexes of their owner's types, and keeps their local values.
  void UnfileReplaced();
  void UpdateRepeatSpecs() const;
  void UpdateObjects();
  void UpdateBlobs();
  /// Runs `drop` on each DID that the owner says has gone, of those that the request listed. While held copies are
  /// kept nothing goes.
  void DropGone(const CZulList<DID>& gone, const CZulList<DID>& listed, auto drop) const;

  CZulRemoteQueryCmdRep& m_Run;
  const CZulServer m_Server;
  IndexedScopes m_Scopes;
  /// Whether what the copy holds stays as it is.
  bool m_KeepHeld = false;
  FileBlobDownloads m_Streams;
  /// Of each object that the reply brings, in the order of ForEachSent.
  std::vector<LocalValues> m_Kept;
};

bool CZulRemoteQueryCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (!firstHop || direct) return true;
  CopyUpdate update(*this, CZulServer::FindServer(GetDestinationLID()));
  update.Check();
  update.Apply();
  return true;
}

CZulRemoteQueryCmdRep::CopyUpdate::CopyUpdate(CZulRemoteQueryCmdRep& run, const CZulServer& server)
    : m_Run(run), m_Server(server) {
  if (m_Server.IsNull()) throw CZulException(Error::InvalidServer);
}

void CZulRemoteQueryCmdRep::CopyUpdate::Check() {
  RequireAnswerable();
  m_Scopes = ScopesOf(m_Server, m_Run.m_ObjectDIDs);
  RequireOwnedBy();
  m_KeepHeld = m_Run.m_KeepMissing || LogHoldsEntries();
  if (m_KeepHeld) SpareHeldCopies();
  RequireApplicable();
}

void CZulRemoteQueryCmdRep::CopyUpdate::Apply() {
  const CZulSystemUserScope systemUser;
  DownloadStreams();
  UnfileReplaced();
  m_Run.m_Arrived.Install();
  UpdateRepeatSpecs();
  UpdateObjects();
  UpdateBlobs();
}

void CZulRemoteQueryCmdRep::CopyUpdate::RequireAnswerable() const {
  RequireAtMostListed(m_Run.m_ObjectDIDs, m_Run.m_ModifiedObjects.size(), m_Run.m_DeletedObjectDIDs);
  RequireAtMostListed(m_Run.m_RepeatDIDs, m_Run.m_ModifiedRepeatSpecs.size(), m_Run.m_DeletedRepeatDIDs);
  RequireAtMostListed(m_Run.m_BlobDIDs, m_Run.m_ModifiedBlobs.size(), m_Run.m_DeletedBlobDIDs);
}

void CZulRemoteQueryCmdRep::CopyUpdate::RequireOwnedBy() const {
  // Each thing once, of the server asked, and whole: it is applied without asking that server again.
  const LID lid = m_Server.GetServerLID();
  CZulDIDMap seen;
  const std::unordered_set<const CZulOIDRep*> whole = m_Run.m_Arrived.Reps();
  const auto require = [&](const auto& list) {
    for (const CZulOID& thing : list) {
      if (thing.IsNull() || thing.GetLocationID() != lid || thing.GetDataID() == 0) {
        throw CZulException(Error::InvalidServer);
      }
      if (seen.FindDID(thing.GetDataID()) || !whole.contains(&thing.GetOIDRep())) {
        throw CZulException(Error::StreamRead);
      }
      seen.AddDID(thing.GetDataID());
    }
  };
  require(m_Run.m_NewObjects);
  require(m_Run.m_ModifiedObjects);
  require(m_Run.m_NewRepeatSpecs);
  require(m_Run.m_ModifiedRepeatSpecs);
  require(m_Run.m_NewBlobs);
  require(m_Run.m_ModifiedBlobs);
  // An event under a contact's DID would take the contact's place, while its row and its index still said contact.
  ForEachSent(m_Run.m_NewObjects, m_Run.m_ModifiedObjects, [&](const CZulObject& object) {
    const auto indexed = m_Scopes.find(object.GetDataID());
    if (indexed == m_Scopes.end() || indexed->second == Scope::Object) return;
    if (indexed->second != object.GetScope()) throw CZulException(Error::StreamRead);
  });
}

// Under the same rule as AwaitsTheLog: a change of a copy that the answer would replace, under way while the owner
// answered, has joined the log once that copy's lock is free.
bool CZulRemoteQueryCmdRep::CopyUpdate::LogHoldsEntries() const {
  for (const CZulObject& object : m_Run.m_ModifiedObjects) {
    const CZulOID held = HeldCopy(m_Server, object.GetDataID(), m_Scopes);
    const CZulWriteLock lock(held);
    if (AwaitsTheLog(m_Server)) return true;
  }
  return AwaitsTheLog(m_Server);
}

// The objects, series and blobs that the copy holds stay as they are while the log may still hold changes made on them:
// the owner's version lacks those, and a series' change is replayed against the stamp of the version it was made on. A
// request that kept them named the objects as excluded, so that only series and blobs come changed; one that did not
// brings changed objects too.
void CZulRemoteQueryCmdRep::CopyUpdate::SpareHeldCopies() {
  for (const CZulObject& object : m_Run.m_ModifiedObjects) m_Run.m_Arrived.Leave(object);
  for (const CZulEventRepeatSpec& spec : m_Run.m_ModifiedRepeatSpecs) m_Run.m_Arrived.Leave(spec);
  for (const CZulBlob& blob : m_Run.m_ModifiedBlobs) m_Run.m_Arrived.Leave(blob);
  m_Run.m_ModifiedObjects.remove_all();
  m_Run.m_ModifiedRepeatSpecs.remove_all();
  m_Run.m_ModifiedBlobs.remove_all();
}

void CZulRemoteQueryCmdRep::CopyUpdate::RequireApplicable() const {
  // Before anything here changes: a thing that is known here as another kind refuses the whole reply.
  m_Run.m_Arrived.Check();
  // Taking it in would replace our version; the next run leaves it out.
  ForEachSent(m_Run.m_NewObjects, m_Run.m_ModifiedObjects, [](const CZulObject& object) {
    if (InConflict(object)) throw CZulException(Error::Conflict);
  });
  // The refusal loads the server's tables again, so that the next run takes the copy.
  ForEachSent(m_Run.m_NewObjects, m_Run.m_ModifiedObjects, RequireKnownTypes);
}

void CZulRemoteQueryCmdRep::CopyUpdate::DownloadStreams() {
  ForEachSent(m_Run.m_NewBlobs, m_Run.m_ModifiedBlobs,
              [this](const CZulBlob& blob) { m_Streams.Download(m_Server, blob, DescriptionOf(blob)); });
}

void CZulRemoteQueryCmdRep::CopyUpdate::UnfileReplaced() {
  std::vector<CZulOID> replaced;
  for (const CZulObject& object : m_Run.m_NewObjects) {
    replaced.push_back(HeldCopy(m_Server, object.GetDataID(), m_Scopes));
  }
  for (const CZulObject& object : m_Run.m_ModifiedObjects) {
    replaced.push_back(HeldCopy(m_Server, object.GetDataID(), m_Scopes));
    LoadHere(replaced.back());
  }
  m_Kept.reserve(replaced.size());
  for (const CZulOID& copy : replaced) m_Kept.push_back(Unfile(copy));
}

void CZulRemoteQueryCmdRep::CopyUpdate::DropGone(const CZulList<DID>& gone, const CZulList<DID>& listed,
                                                 auto drop) const {
  if (m_KeepHeld) return;
  for (const DID did : Listed(gone, listed)) drop(did);
}

void CZulRemoteQueryCmdRep::CopyUpdate::UpdateRepeatSpecs() const {
  DropGone(m_Run.m_DeletedRepeatDIDs, m_Run.m_RepeatDIDs, [this](DID did) { DropRepeatSpec(m_Server, did); });
  const CZulDIDMap stored = MapOf(m_Server.GetEventRepeatSpecDIDs());
  ForEachSent(m_Run.m_NewRepeatSpecs, m_Run.m_ModifiedRepeatSpecs,
              [&](const CZulEventRepeatSpec& spec) { StoreRepeatSpec(spec, stored); });
}

void CZulRemoteQueryCmdRep::CopyUpdate::UpdateObjects() {
  DropGone(m_Run.m_DeletedObjectDIDs, m_Run.m_ObjectDIDs,
           [this](DID did) { Drop(m_Server, HeldCopy(m_Server, did, m_Scopes)); });
  size_t index = 0;
  ForEachSent(m_Run.m_NewObjects, m_Run.m_ModifiedObjects,
              [&](const CZulObject& object) { Store(object, m_Kept[index++]); });
}

void CZulRemoteQueryCmdRep::CopyUpdate::UpdateBlobs() {
  DropGone(m_Run.m_DeletedBlobDIDs, m_Run.m_BlobDIDs, [this](DID did) { DropBlob(m_Server, did); });
  ForEachSent(m_Run.m_NewBlobs, m_Run.m_ModifiedBlobs,
              [this](const CZulBlob& blob) { StoreBlob(blob, m_Streams.Of(blob.GetDataID())); });
}
