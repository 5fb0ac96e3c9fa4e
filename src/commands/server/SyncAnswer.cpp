// The owner's side of a synchronisation run.

#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>

#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulDIDMap.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "calendar/EventRepeatSpecRep.h"
#include "commands/server/SyncCommand.h"
#include "foundation/Text.h"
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

/// The time stamps of what the requester holds, by DID.
using Stamps = std::unordered_map<DID, CZulDateTime>;

void RequireStamps(const CZulList<DID>& dids, const CZulList<CZulDateTime>& times) {
  if (times.size() < dids.size()) throw CZulException(Error::StreamRead);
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

/// The DIDs of `held` that `kept` lacks.
CZulList<DID> Missing(const CZulList<DID>& held, const CZulDIDMap& kept) {
  CZulList<DID> missing;
  for (const DID did : held) {
    if (!kept.FindDID(did)) missing.push_back(did);
  }
  return missing;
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

}  // namespace

/// Fills the reply lists of a run with what this server has that the request does not list with the same stamp.
class CZulRemoteQueryCmdRep::Answer {
 public:
  explicit Answer(CZulRemoteQueryCmdRep& run) : m_Run(run) {}

  void Make();

 private:
  Stamps ReadStamps() const;
  /// Fills the reply anew.
  void MakeAnew(const Stamps& stamps);
  /// Notes the stamp of a thing that the reply sends.
  void Sending(const CZulDateTime& stamp);
  /// The last answer still sends objects stamped in its own second: they go stamped a second earlier.
  void StampObjectsOfThisSecondEarlier() const;
  void FindRepeatSpecs(const Stamps& stamps);
  CZulDIDMap ChooseObjects() const;
  void FindObjects(CZulDIDMap& chosen, const Stamps& stamps);
  void FindBlobs();

  CZulRemoteQueryCmdRep& m_Run;
  /// When the answer began, and whether it sends a thing stamped in that second.
  CZulDateTime m_Started = CZulDateTime::NoDate;
  bool m_SendsThisSecond = false;
};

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
  Answer(*this).Make();
}

void CZulRemoteQueryCmdRep::Answer::Make() {
  const Stamps stamps = ReadStamps();
  // A thing sent in the second of its stamp might change again within that second, under the same stamp, and the copy
  // would never learn of it. So the answer is made again once that second is over.
  for (int answer = 1;; ++answer) {
    m_Started = CZulDateTime();
    MakeAnew(stamps);
    if (!m_SendsThisSecond) return;
    if (answer == kAnswers) break;
    WaitForTheNextSecond(m_Started);
  }
  StampObjectsOfThisSecondEarlier();
}

// As a fetch does, so that the next run brings them again. Series and blobs keep their stamps: a change made through a
// copy of a series names the copy's stamp as the state that it was made against, and an earlier one would refuse it.
// A stamp that lies ahead of our clock stays as it is: no change can share it yet, and an earlier one would make every
// later run send the object again.
void CZulRemoteQueryCmdRep::Answer::StampObjectsOfThisSecondEarlier() const {
  const CZulDateTimeSpan second(0, 0, 0, 0, 0, 0, 1);
  const CZulDateTime now;
  ForEachSent(m_Run.m_NewObjects, m_Run.m_ModifiedObjects, [&](const CZulObject& copy) {
    const CZulDateTime stamp = copy.GetLastModified(/*fetch=*/false);
    if (!(stamp < m_Started) && !(now < stamp)) copy.SetLastModified(stamp - second);
  });
}

void CZulRemoteQueryCmdRep::Answer::MakeAnew(const Stamps& stamps) {
  m_SendsThisSecond = false;
  m_Run.m_NewObjects.remove_all();
  m_Run.m_ModifiedObjects.remove_all();
  m_Run.m_NewRepeatSpecs.remove_all();
  m_Run.m_ModifiedRepeatSpecs.remove_all();
  m_Run.m_NewBlobs.remove_all();
  m_Run.m_ModifiedBlobs.remove_all();
  FindRepeatSpecs(stamps);
  CZulDIDMap chosen = ChooseObjects();
  chosen -= MapOf(m_Run.m_ExcludedDIDs);
  FindObjects(chosen, stamps);
  FindBlobs();
}

void CZulRemoteQueryCmdRep::Answer::Sending(const CZulDateTime& stamp) {
  if (!(stamp < m_Started)) m_SendsThisSecond = true;
}

/// Objects and repeat specifications share the DIDs of their server.
Stamps CZulRemoteQueryCmdRep::Answer::ReadStamps() const {
  Stamps stamps;
  AddStamps(stamps, m_Run.m_RepeatDIDs, m_Run.m_RepeatTimes);
  AddStamps(stamps, m_Run.m_ObjectDIDs, m_Run.m_ObjectTimes);
  return stamps;
}

void CZulRemoteQueryCmdRep::Answer::FindRepeatSpecs(const Stamps& stamps) {
  CZulDIDMap own;
  for (const CZulEventRepeatSpec& spec : CZulServer::LocalServer.GetEventRepeatSpecs()) {
    own.AddDID(spec.GetDataID());
    const CZulDateTime stamp = spec.GetLastModified(/*fetch=*/true);
    switch (StandingOf(stamps, spec.GetDataID(), stamp)) {
      case Standing::Current: continue;
      case Standing::Missing: m_Run.m_NewRepeatSpecs.push_back(spec); break;
      case Standing::Changed: m_Run.m_ModifiedRepeatSpecs.push_back(spec); break;
    }
    Sending(stamp);
    // Only what is loaded travels in full.
    CZulEventRepeatOIDRepReadAccessor{spec};
  }
  m_Run.m_DeletedRepeatDIDs = Missing(m_Run.m_RepeatDIDs, own);
}

CZulDIDMap CZulRemoteQueryCmdRep::Answer::ChooseObjects() const {
  const CZulServer& server = CZulServer::LocalServer;
  if (m_Run.m_SyncEverything) {
    if (Logging()) LogLine("Syncing everything.");
    return server.GetDIDMap(Scope::NoScope);
  }
  CZulOIDListT<CZulType> types;
  const LID lid = server.GetServerLID();
  for (const DID did : m_Run.m_QueryTypeDIDs) {
    const CZulType type = CZulTypeTable::FindByOID(lid, did);
    if (type.IsNull()) continue;
    if (Logging()) LogLine(Format("Syncing objects matching: %s.", type.GetInternalName().ToUtf8().c_str()));
    types.push_back(type);
  }
  CZulDIDMap chosen = CZulType::FindObjectsWithAny(server, types);
  chosen |= server.GetDIDMap(Scope::Resource);
  chosen |= MapOf(m_Run.m_IncludedDIDs);
  return chosen;
}

void CZulRemoteQueryCmdRep::Answer::FindObjects(CZulDIDMap& chosen, const Stamps& stamps) {
  const LID lid = CZulServer::LocalServer.GetServerLID();
  for (const DID did : chosen.GetDIDs()) {
    const CZulOID found = CZulOID::FindOID(lid, did, /*mustExist=*/false);
    if (found.IsNull() || !found.IsObject() || found.IsDeleted()) {
      chosen.RemoveDID(did);
      continue;
    }
    const CZulObject object(found);
    const Standing standing = StandingOf(stamps, did, object.GetLastModified(/*fetch=*/true));
    if (standing == Standing::Current) {
      LogObject("Not syncing object: %s %ld %ld.", object);
      continue;
    }
    const CZulObject copy = ShareableCopy(object);
    Sending(copy.GetLastModified(/*fetch=*/false));
    if (standing == Standing::Missing) {
      m_Run.m_NewObjects.push_back(copy);
      LogObject("Syncing new object: %s %ld %ld.", object);
    } else {
      m_Run.m_ModifiedObjects.push_back(copy);
      LogObject("Syncing modified object: %s %ld %ld.", object);
    }
  }
  m_Run.m_DeletedObjectDIDs = Missing(m_Run.m_ObjectDIDs, chosen);
}

void CZulRemoteQueryCmdRep::Answer::FindBlobs() {
  // The blob table holds only what has been asked for since the start.
  CZulServer::LocalServer.CacheBlobs();
  Stamps stamps;
  AddStamps(stamps, m_Run.m_BlobDIDs, m_Run.m_BlobTimes);
  CZulDIDMap own;
  for (const CZulBlob& blob : CZulServer::LocalServer.GetBlobs()) {
    own.AddDID(blob.GetDataID());
    const CZulDateTime stamp = blob.GetLastModified(/*fetch=*/true);
    const Standing standing = StandingOf(stamps, blob.GetDataID(), stamp);
    if (standing == Standing::Current) continue;
    Sending(stamp);
    // The contents travel with the description.
    if (blob.GetScope() == Scope::MemoryBlob) CZulMemoryBlob(blob).GetData();
    (standing == Standing::Missing ? m_Run.m_NewBlobs : m_Run.m_ModifiedBlobs).push_back(blob);
  }
  m_Run.m_DeletedBlobDIDs = Missing(m_Run.m_BlobDIDs, own);
}
