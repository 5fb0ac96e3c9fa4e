#include "commands/server/RemoteQueryCommand.h"

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulType.h>
#include <zul/types/Predefined.h>
#include <zul/values/CZulDIDMap.h>
#include <zul/values/CZulDateTimeSpan.h>
#include <zul/values/CZulOIDException.h>

#include "calendar/EventRepeatSpecRep.h"
#include "commands/blob/BlobDataCommands.h"
#include "commands/blob/BlobRecordCommands.h"
#include "commands/file/FileTransferCommands.h"
#include "commands/object/DeleteCommands.h"
#include "commands/object/FetchCommands.h"
#include "commands/object/InsertCommands.h"
#include "commands/object/ObjectWriters.h"
#include "commands/repeat/RepeatCommands.h"
#include "foundation/Text.h"
#include "objects/BlobLogEntries.h"
#include "objects/BlobRep.h"
#include "objects/CZulObjectRep.h"
#include "objects/FileBlobRep.h"
#include "objects/MemoryBlobRep.h"
#include "platform/File.h"
#include "platform/TransferFiles.h"
#include "servers/CZulCommandLog.h"
#include "servers/CZulServerOIDRep.h"
#include "types/CZulTypeTable.h"

using namespace zul;

namespace {

/// The "Message Display Level" at which the owning server says what it sends.
constexpr int32_t kSyncLogLevel = 11;

/// How often the owner makes its answer at most, when things keep changing in the second of the answer.
constexpr int kAnswers = 3;

/// Returns once the clock has left the second of `time`.
void WaitForTheNextSecond(const CZulDateTime& time) {
  while (!(time < CZulDateTime())) {
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now()));
  }
}

using Stamps = std::unordered_map<DID, CZulDateTime>;

void RequireStamps(const CZulList<DID>& dids, const CZulList<CZulDateTime>& times) {
  if (times.size() < dids.size()) throw CZulException(Error::StreamRead);
}

/// The owner answers for each listed thing at most once, as changed or as gone; a longer answer is no owner's.
void RequireAnswerable(const CZulList<DID>& listed, int changed, const CZulList<DID>& gone) {
  if (static_cast<int64_t>(changed) + gone.size() > listed.size()) throw CZulException(Error::StreamRead);
}

/// A DID that is there already keeps its stamp.
void AddStamps(Stamps& stamps, const CZulList<DID>& dids, const CZulList<CZulDateTime>& times) {
  for (int index = 0; index < dids.size(); ++index) stamps.emplace(dids[index], times[index]);
}

enum class Standing { Current, Changed, Missing };

Standing StandingOf(const Stamps& stamps, DID did, const CZulDateTime& time) {
  const auto found = stamps.find(did);
  if (found == stamps.end()) return Standing::Missing;
  return found->second == time ? Standing::Current : Standing::Changed;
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

/// The DIDs of `held` that `kept` lacks.
CZulList<DID> Missing(const CZulList<DID>& held, const CZulDIDMap& kept) {
  CZulList<DID> missing;
  for (const DID did : held) {
    if (!kept.FindDID(did)) missing.push_back(did);
  }
  return missing;
}

CZulDIDMap MapOf(const CZulList<DID>& dids) {
  CZulDIDMap map;
  map.AddDIDs(dids);
  return map;
}

/// Without asking the owner, which might end the conflict.
bool InConflict(const CZulOID& object) {
  return CZulConflictTable::HasConflict(object.GetLocationID(), object.GetOriginalDataID());
}

bool Logging() { return CZulRegistry::Get(CZulRegistry::MessageDisplayLevel) == kSyncLogLevel; }

void LogLine(const std::string& line) { CZulManagerClientDump() << brief << line << endl; }

/// Ten characters wide.
std::string TagOf(Scope scope) {
  switch (scope) {
    case Scope::Contact: return "Contact   ";
    case Scope::Event: return "Event     ";
    case Scope::Invitation: return "Invitation";
    default: return std::to_string(static_cast<int>(scope));
  }
}

void LogObject(const char* format, const CZulOID& object) {
  if (!Logging()) return;
  LogLine(Format(format, TagOf(object.GetScope()).c_str(), static_cast<long>(object.GetLocationID()),
                 static_cast<long>(object.GetDataID())));
}

/// A copy that the owner may hand out: without the values of private types.
CZulObject ShareableCopy(const CZulObject& object) {
  CZulTempObjectTemplate<CZulObject> copy(object, /*force=*/true);
  copy.RemovePrivateKeywords();
  copy.RemovePrivateAttributes();
  return copy;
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

void RemoveQuietly(const std::string& path) {
  try {
    RemoveFile(path);
  } catch (const std::system_error&) {
    // Its name cannot be guessed, so a file that stays harms nobody.
  }
}

/// The streams of the file blobs of a reply, fetched from their owner into files of our transfer directory, so that
/// the copy can be read while the owner is away. What no save has taken goes with this.
class FetchedStreams {
 public:
  FetchedStreams() = default;
  FetchedStreams(const FetchedStreams&) = delete;
  FetchedStreams& operator=(const FetchedStreams&) = delete;
  ~FetchedStreams() {
    for (const auto& [did, files] : m_Files) {
      for (const std::string& file : {files.data, files.fork}) {
        if (!file.empty()) RemoveQuietly(file);
      }
    }
  }

  struct Files {
    std::string data;
    std::string fork;
  };

  /// Asks the owner for the streams that the description says it holds. A failure raises, so that nothing of the
  /// reply is applied and the next run asks again.
  void Fetch(const CZulServer& owner, const CZulBlob& blob, const BlobDescription& description) {
    if (blob.GetScope() != Scope::FileBlob) return;
    Files& files = m_Files[blob.GetDataID()];
    const CZulFileBlob file(blob);
    if (description.size != 0) files.data = Download<CZulFileBlobDataFetchCmd>(owner, file);
    if (description.size2 != 0) files.fork = Download<CZulFileBlobResourceForkFetchCmd>(owner, file);
  }

  /// The files of one blob that no save has taken yet.
  Files& Of(zul::DID did) { return m_Files[did]; }

 private:
  template <class FetchCmd>
  static std::string Download(const CZulServer& owner, const CZulFileBlob& blob) {
    FetchCmd fetch(blob);
    fetch.Send(owner.GetServerLID());
    const CZulString remote = fetch->GetTempFileName();
    if (remote.empty()) throw CZulException(Error::ServerUnreachable);
    if (owner.OffLine()) {
      // Our own copy answered, since the owner has gone meanwhile.
      RemoveQuietly(remote.ToUtf8());
      throw CZulException(Error::ServerUnreachable);
    }
    std::string local = WithFileErrors([] { return MakeTempFileName(); });
    bool fetched = false;
    try {
      fetched = CZulFileDownloader(owner, CZulString(local), remote).Download();
    } catch (const CZulException&) {
      RemoveQuietly(local);
      RemoveFromOwner(owner, remote);
      throw;
    }
    RemoveFromOwner(owner, remote);
    if (!fetched) {
      RemoveQuietly(local);
      throw CZulException(Error::ServerUnreachable);
    }
    return local;
  }

  static void RemoveFromOwner(const CZulServer& owner, const CZulString& remote) {
    try {
      CZulDeleteFileCmd(remote).Send(owner.GetServerLID());
    } catch (const CZulException&) {
      // Nobody can guess its name either.
    }
  }

  std::map<zul::DID, Files> m_Files;
};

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
void StoreBlob(const CZulBlob& blob, FetchedStreams::Files& files) {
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

CZulRemoteQueryCmdRep::CZulRemoteQueryCmdRep(const CZulServer& server, const CZulList<DID>& included,
                                             const CZulList<DID>& excluded, bool keepMissing)
    : m_QueryTypeDIDs(server.GetQueryTypeDIDs()),
      m_ExcludedDIDs(excluded),
      m_IncludedDIDs(included),
      m_SyncEverything(server.GetSyncEverything()),
      m_KeepMissing(keepMissing) {
  server.GetObjectDIDsAndTimes(m_ObjectDIDs, m_ObjectTimes, Scope::NoScope);
  server.GetEventRepeatSpecDIDsAndTimes(m_RepeatDIDs, m_RepeatTimes);
  server.GetBlobDIDsAndTimes(m_BlobDIDs, m_BlobTimes);
  // Before a replay the copies that we hold stay as they are, since the log may still hold changes of theirs; the run
  // after the replay brings them up to date.
  if (m_KeepMissing) m_ExcludedDIDs += m_ObjectDIDs;
}

bool CZulRemoteQueryCmdRep::BeforeExecute(bool firstHop, bool direct) { return !(firstHop && direct); }

void CZulRemoteQueryCmdRep::Execute() {
  // Everything is sent without a read check below, so somebody must ask: a server's run asks as the system user.
  if (!CZulSystemUserScope::IsSystemUser() && CZulSession::GetEffectiveUser(CZulServer::GetLocalLID()).IsNull()) {
    throw CZulException(Error::InvalidUser);
  }
  RequireStamps(m_RepeatDIDs, m_RepeatTimes);
  RequireStamps(m_ObjectDIDs, m_ObjectTimes);
  RequireStamps(m_BlobDIDs, m_BlobTimes);
  // Readers of the copy filter by their rights; here everything is seen.
  const CZulSystemUserScope systemUser;
  const Stamps stamps = ReadStamps();
  // A thing sent in the second of its stamp might change again within that second, under the same stamp, and the copy
  // would never learn of it. So the answer is made again once that second is over.
  for (int answer = 1;; ++answer) {
    const CZulDateTime started;
    Answer(stamps, started);
    if (!m_SendsThisSecond) return;
    if (answer == kAnswers) break;
    WaitForTheNextSecond(started);
  }
  StampObjectsOfThisSecondEarlier();
}

// As a fetch does, so that the next run brings them again. Series and blobs keep their stamps: a change made through a
// copy of a series names the copy's stamp as the state that it was made against, and an earlier one would refuse it.
// A stamp that lies ahead of our clock stays as it is: no change can share it yet, and an earlier one would make every
// later run send the object again.
void CZulRemoteQueryCmdRep::StampObjectsOfThisSecondEarlier() const {
  const CZulDateTimeSpan second(0, 0, 0, 0, 0, 0, 1);
  const CZulDateTime now;
  for (const auto* list : {&m_NewObjects, &m_ModifiedObjects}) {
    for (const CZulObject& copy : *list) {
      const CZulDateTime stamp = copy.GetLastModified(/*fetch=*/false);
      if (!(stamp < m_Answering) && !(now < stamp)) copy.SetLastModified(stamp - second);
    }
  }
}

void CZulRemoteQueryCmdRep::Answer(const Stamps& stamps, const CZulDateTime& started) {
  m_Answering = started;
  m_SendsThisSecond = false;
  m_NewObjects.remove_all();
  m_ModifiedObjects.remove_all();
  m_NewRepeatSpecs.remove_all();
  m_ModifiedRepeatSpecs.remove_all();
  m_NewBlobs.remove_all();
  m_ModifiedBlobs.remove_all();
  FindRepeatSpecs(stamps);
  CZulDIDMap chosen = ChooseObjects();
  chosen -= MapOf(m_ExcludedDIDs);
  FindObjects(chosen, stamps);
  FindBlobs();
}

void CZulRemoteQueryCmdRep::Sending(const CZulDateTime& stamp) {
  if (!(stamp < m_Answering)) m_SendsThisSecond = true;
}

/// Objects and repeat specifications share the DIDs of their server.
CZulRemoteQueryCmdRep::Stamps CZulRemoteQueryCmdRep::ReadStamps() const {
  Stamps stamps;
  AddStamps(stamps, m_RepeatDIDs, m_RepeatTimes);
  AddStamps(stamps, m_ObjectDIDs, m_ObjectTimes);
  return stamps;
}

void CZulRemoteQueryCmdRep::FindRepeatSpecs(const Stamps& stamps) {
  CZulDIDMap own;
  for (const CZulEventRepeatSpec& spec : CZulServer::LocalServer.GetEventRepeatSpecs()) {
    own.AddDID(spec.GetDataID());
    const CZulDateTime stamp = spec.GetLastModified(/*fetch=*/true);
    switch (StandingOf(stamps, spec.GetDataID(), stamp)) {
      case Standing::Current: continue;
      case Standing::Missing: m_NewRepeatSpecs.push_back(spec); break;
      case Standing::Changed: m_ModifiedRepeatSpecs.push_back(spec); break;
    }
    Sending(stamp);
    // Only what is loaded travels in full.
    CZulEventRepeatOIDRepReadAccessor{spec};
  }
  m_DeletedRepeatDIDs = Missing(m_RepeatDIDs, own);
}

CZulDIDMap CZulRemoteQueryCmdRep::ChooseObjects() const {
  const CZulServer& server = CZulServer::LocalServer;
  if (m_SyncEverything) {
    if (Logging()) LogLine("Syncing everything.");
    return server.GetDIDMap(Scope::NoScope);
  }
  CZulOIDListT<CZulType> types;
  const LID lid = server.GetServerLID();
  for (const DID did : m_QueryTypeDIDs) {
    const CZulType type = CZulTypeTable::FindByOID(lid, did);
    if (type.IsNull()) continue;
    if (Logging()) LogLine(Format("Syncing objects matching: %s.", type.GetInternalName().ToUtf8().c_str()));
    types.push_back(type);
  }
  CZulDIDMap chosen = CZulType::FindObjectsWithAny(server, types);
  chosen |= server.GetDIDMap(Scope::Resource);
  chosen |= MapOf(m_IncludedDIDs);
  return chosen;
}

void CZulRemoteQueryCmdRep::FindObjects(CZulDIDMap& chosen, const Stamps& stamps) {
  const LID lid = CZulServer::LocalServer.GetServerLID();
  for (const DID did : chosen.GetDIDs()) {
    const CZulOID found = CZulOID::FindOID(lid, did, /*mustExist=*/false);
    if (found.IsNull() || !found.IsObject() || found.IsDeleted()) {
      chosen.RemoveDID(did);
      continue;
    }
    const CZulObject object(found);
    switch (StandingOf(stamps, did, object.GetLastModified(/*fetch=*/true))) {
      case Standing::Current: LogObject("Not syncing object: %s %ld %ld.", object); break;
      case Standing::Missing: {
        const CZulObject copy = ShareableCopy(object);
        Sending(copy.GetLastModified(/*fetch=*/false));
        m_NewObjects.push_back(copy);
        LogObject("Syncing new object: %s %ld %ld.", object);
        break;
      }
      case Standing::Changed: {
        const CZulObject copy = ShareableCopy(object);
        Sending(copy.GetLastModified(/*fetch=*/false));
        m_ModifiedObjects.push_back(copy);
        LogObject("Syncing modified object: %s %ld %ld.", object);
        break;
      }
    }
  }
  m_DeletedObjectDIDs = Missing(m_ObjectDIDs, chosen);
}

void CZulRemoteQueryCmdRep::FindBlobs() {
  // The blob table holds only what has been asked for since the start.
  CZulServer::LocalServer.CacheBlobs();
  Stamps stamps;
  AddStamps(stamps, m_BlobDIDs, m_BlobTimes);
  CZulDIDMap own;
  for (const CZulBlob& blob : CZulServer::LocalServer.GetBlobs()) {
    own.AddDID(blob.GetDataID());
    const CZulDateTime stamp = blob.GetLastModified(/*fetch=*/true);
    const Standing standing = StandingOf(stamps, blob.GetDataID(), stamp);
    if (standing == Standing::Current) continue;
    Sending(stamp);
    // The contents travel with the description.
    if (blob.GetScope() == Scope::MemoryBlob) CZulMemoryBlob(blob).GetData();
    (standing == Standing::Missing ? m_NewBlobs : m_ModifiedBlobs).push_back(blob);
  }
  m_DeletedBlobDIDs = Missing(m_BlobDIDs, own);
}

bool CZulRemoteQueryCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (!firstHop || direct) return true;
  const CZulServer server = CZulServer::FindServer(GetDestinationLID());
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  RequireAnswerable(m_ObjectDIDs, m_ModifiedObjects.size(), m_DeletedObjectDIDs);
  RequireAnswerable(m_RepeatDIDs, m_ModifiedRepeatSpecs.size(), m_DeletedRepeatDIDs);
  RequireAnswerable(m_BlobDIDs, m_ModifiedBlobs.size(), m_DeletedBlobDIDs);
  const IndexedScopes scopes = ScopesOf(server, m_ObjectDIDs);
  RequireOwnedBy(server, scopes);
  if (m_KeepMissing) SpareHeldCopies();
  // Before anything here changes: a thing that is known here as another kind refuses the whole reply.
  m_Arrived.Check();
  // Taking it in would replace our version; the next run leaves it out.
  for (const auto* list : {&m_NewObjects, &m_ModifiedObjects}) {
    for (const CZulObject& object : *list) {
      if (InConflict(object)) throw CZulException(Error::Conflict);
    }
  }
  // The refusal loads the server's tables again, so that the next run takes the copy.
  for (const auto* list : {&m_NewObjects, &m_ModifiedObjects}) {
    for (const CZulObject& object : *list) RequireKnownTypes(object);
  }
  const CZulSystemUserScope systemUser;
  // The streams of file blobs are fetched first: a copy that cannot have them is not taken.
  FetchedStreams streams;
  for (const auto* list : {&m_NewBlobs, &m_ModifiedBlobs}) {
    for (const CZulBlob& blob : *list) streams.Fetch(server, blob, DescriptionOf(blob));
  }
  std::vector<CZulOID> replaced;
  for (const CZulObject& object : m_NewObjects) replaced.push_back(HeldCopy(server, object.GetDataID(), scopes));
  for (const CZulObject& object : m_ModifiedObjects) {
    replaced.push_back(HeldCopy(server, object.GetDataID(), scopes));
    LoadHere(replaced.back());
  }
  std::vector<LocalValues> kept;
  kept.reserve(replaced.size());
  for (const CZulOID& copy : replaced) kept.push_back(Unfile(copy));
  m_Arrived.Install();

  if (!m_KeepMissing) {
    for (const DID did : Listed(m_DeletedRepeatDIDs, m_RepeatDIDs)) DropRepeatSpec(server, did);
  }
  const CZulDIDMap repeats = MapOf(server.GetEventRepeatSpecDIDs());
  for (const auto* list : {&m_NewRepeatSpecs, &m_ModifiedRepeatSpecs}) {
    for (const CZulEventRepeatSpec& spec : *list) StoreRepeatSpec(spec, repeats);
  }

  if (!m_KeepMissing) {
    for (const DID did : Listed(m_DeletedObjectDIDs, m_ObjectDIDs)) Drop(server, HeldCopy(server, did, scopes));
  }
  size_t index = 0;
  for (const auto* list : {&m_NewObjects, &m_ModifiedObjects}) {
    for (const CZulObject& object : *list) Store(object, kept[index++]);
  }

  if (!m_KeepMissing) {
    for (const DID did : Listed(m_DeletedBlobDIDs, m_BlobDIDs)) DropBlob(server, did);
  }
  for (const auto* list : {&m_NewBlobs, &m_ModifiedBlobs}) {
    for (const CZulBlob& blob : *list) StoreBlob(blob, streams.Of(blob.GetDataID()));
  }
  return true;
}

// Before a replay the series and blobs that the copy holds stay as they are, as its objects do: the log may still hold
// changes that were made on them, and a series' change is replayed against the stamp of the version it was made on.
void CZulRemoteQueryCmdRep::SpareHeldCopies() {
  for (const CZulEventRepeatSpec& spec : m_ModifiedRepeatSpecs) m_Arrived.Leave(spec);
  for (const CZulBlob& blob : m_ModifiedBlobs) m_Arrived.Leave(blob);
  m_ModifiedRepeatSpecs.remove_all();
  m_ModifiedBlobs.remove_all();
}

void CZulRemoteQueryCmdRep::RequireOwnedBy(const CZulServer& server, const IndexedScopes& scopes) const {
  // Each thing once, of the server asked, and whole: it is applied without asking that server again.
  const LID lid = server.GetServerLID();
  CZulDIDMap seen;
  const std::unordered_set<const CZulOIDRep*> whole = m_Arrived.Reps();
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
  require(m_NewObjects);
  require(m_ModifiedObjects);
  require(m_NewRepeatSpecs);
  require(m_ModifiedRepeatSpecs);
  require(m_NewBlobs);
  require(m_ModifiedBlobs);
  // An event under a contact's DID would take the contact's place, while its row and its index still said contact.
  for (const auto* list : {&m_NewObjects, &m_ModifiedObjects}) {
    for (const CZulObject& object : *list) {
      const auto indexed = scopes.find(object.GetDataID());
      if (indexed == scopes.end() || indexed->second == Scope::Object) continue;
      if (indexed->second != object.GetScope()) throw CZulException(Error::StreamRead);
    }
  }
}
