// The index of a server's objects that are cached here: a DID map for each scope and for each event type, and one for
// the repeat specifications.

#include <utility>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulEntity.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulBlob.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/values/CZulDIDMap.h>

#include "commands/object/SecurityCommands.h"
#include "commands/server/CacheObjectsCommand.h"
#include "objects/BlobRequests.h"
#include "servers/CZulBlobTable.h"
#include "servers/CZulServerOIDRep.h"

using namespace zul;

namespace {

// Number 0 has no map in use: IsIndexed rejects it and ForEachMap starts after it.
constexpr int kFirstScope = 1;

// Must hold before a scope is used as an index into m_ScopeDIDs. The upper bound is exclusive:
// kScopeCount itself is already out of range.
bool IsIndexed(Scope scope) {
  const auto number = static_cast<int>(scope);
  return number >= kFirstScope && number < kScopeCount;
}

/// Each map of the scope, or for NoScope each of them in the order of their scopes.
void ForEachMap(CZulServerOIDRep& rep, Scope scope, auto visit) {
  // A scope that is neither NoScope nor indexed visits no map, so the getters return an empty
  // result for it rather than raising.
  if (scope == Scope::NoScope) {
    for (int number = kFirstScope; number < kScopeCount; ++number)
      visit(static_cast<Scope>(number), rep.m_ScopeDIDs[number]);
  } else if (IsIndexed(scope)) {
    visit(scope, rep.m_ScopeDIDs[static_cast<int>(scope)]);
  }
}

using IndexedDIDs = std::vector<std::pair<Scope, CZulList<DID>>>;

/// The DIDs of each map of the scope with the scope of the map, so that no lock need be held while their objects are
/// found: one whose data is not loaded is found by its scope.
IndexedDIDs CopyMaps(CZulServerOIDRep& rep, Scope scope) {
  IndexedDIDs indexed;
  ForEachMap(rep, scope,
             [&indexed](Scope mapScope, const CZulDIDMap& map) { indexed.emplace_back(mapScope, map.GetDIDs()); });
  return indexed;
}

// Adds to both lists or, when the identifier is not found, to neither, so that the time at an
// index belongs to the DID at the same index. It asks for the time with fetch on, and none of its
// callers holds the server's lock here.
void AppendExisting(LID lid, DID did, Scope scope, CZulList<DID>& dids, CZulList<CZulDateTime>& times) {
  const CZulOID found = CZulOID::FindOID(lid, did, scope, /*mustExist=*/false);
  if (found.IsNull()) return;
  dids.push_back(did);
  times.push_back(found.GetLastModified(/*fetch=*/true));
}

}  // namespace

void CZulServer::AddObject(const CZulObject& object) const {
  if (object.IsNull() || !IsIndexed(object.GetScope())) return;
  const CZulWriteLock lock(*this);
  Rep().m_ScopeDIDs[static_cast<int>(object.GetScope())].AddDID(object.GetDataID());
}

void CZulServer::RemoveObject(const CZulObject& object) const {
  if (object.IsNull() || !IsIndexed(object.GetScope())) return;
  const CZulWriteLock lock(*this);
  Rep().m_ScopeDIDs[static_cast<int>(object.GetScope())].RemoveDID(object.GetOriginalDataID());
}

// Only the DID is known here, not the scope, so each scope's map is tried. The maps of event types
// and of repeat specifications are left alone; RemoveEvent and RemoveEventRepeatSpec serve those.
void CZulServer::RemoveObject(DID did) const {
  if (did == 0) return;
  const CZulWriteLock lock(*this);
  ForEachMap(Rep(), Scope::NoScope, [did](Scope /*scope*/, CZulDIDMap& map) { map.RemoveDID(did); });
}

// Fills only the map of the event type, which is created for the first event of that type; the map
// of the scope is filled by AddObject.
void CZulServer::AddEvent(const CZulObject& event, int32_t eventType) const {
  if (event.IsNull() || event.GetScope() != Scope::Event) return;
  const CZulWriteLock lock(*this);
  Rep().m_EventTypeDIDs[eventType].AddDID(event.GetDataID());
}

// The event's type is not passed in, so the maps are searched until one holds the DID. The search
// stops there, which relies on a DID being filed under one type at most: filed under types 2 and
// 5, it would stay in one of them.
void CZulServer::RemoveEvent(const CZulObject& event) const {
  if (event.IsNull() || event.GetScope() != Scope::Event) return;
  const DID did = event.GetOriginalDataID();
  const CZulWriteLock lock(*this);
  for (auto& [type, map] : Rep().m_EventTypeDIDs) {
    if (!map.FindDID(did)) continue;
    map.RemoveDID(did);
    return;
  }
}

void CZulServer::AddEventRepeatSpec(DID did) const {
  if (did == 0) return;
  const CZulWriteLock lock(*this);
  Rep().m_RepeatDIDs.AddDID(did);
}

void CZulServer::RemoveEventRepeatSpec(DID did) const {
  if (did == 0) return;
  const CZulWriteLock lock(*this);
  Rep().m_RepeatDIDs.RemoveDID(did);
}

// Copies the lists under one read lock, so all scopes are seen at the same moment; NoScope joins
// them in scope order.
CZulList<DID> CZulServer::GetObjectDIDs(Scope scope) const {
  CZulList<DID> dids;
  const CZulReadLock lock(*this);
  ForEachMap(Rep(), scope, [&dids](Scope /*scope*/, const CZulDIDMap& map) { dids += map.GetDIDs(); });
  return dids;
}

CZulDIDMap CZulServer::GetDIDMap(Scope scope) const {
  CZulDIDMap all;
  const CZulReadLock lock(*this);
  ForEachMap(Rep(), scope, [&all](Scope /*scope*/, const CZulDIDMap& map) { all |= map; });
  return all;
}

CZulDIDMap CZulServer::GetEventTypeDIDMap(int32_t eventType) const {
  const CZulReadLock lock(*this);
  const auto& maps = Rep().m_EventTypeDIDs;
  // Looked up with find, not with [] as in AddEvent: that would insert a map for an unknown type
  // while only the read lock is held.
  const auto found = maps.find(eventType);
  return found == maps.end() ? CZulDIDMap() : found->second;
}

void CZulServer::GetObjectDIDsAndTimes(CZulList<DID>& dids, CZulList<CZulDateTime>& times, Scope scope) const {
  dids.remove_all();
  times.remove_all();
  const LID lid = GetServerLID();
  IndexedDIDs indexed;
  {
    const CZulReadLock lock(*this);
    indexed = CopyMaps(Rep(), scope);
  }
  for (const auto& [mapScope, mapDIDs] : indexed) {
    for (const DID did : mapDIDs) AppendExisting(lid, did, mapScope, dids, times);
  }
}

CZulObjectListT<CZulObject> CZulServer::GetObjects(Scope scope, bool checkRead) const {
  const LID lid = GetServerLID(/*fetch=*/false);
  if (lid == 0) return {};
  // With no user logged in on this server and no system user scope, the list is empty even when
  // checkRead is false.
  if (CZulSession::GetEffectiveUser(lid).IsNull() && !CZulSystemUserScope::IsSystemUser()) return {};
  IndexedDIDs indexed;
  {
    const CZulReadLock lock(*this);
    indexed = CopyMaps(Rep(), scope);
  }
  CZulObjectListT<CZulObject> objects;
  for (const auto& [mapScope, mapDIDs] : indexed) {
    for (const DID did : mapDIDs) {
      const CZulOID found = CZulOID::FindOID(lid, did, mapScope, /*mustExist=*/false);
      if (found.IsNull() || !found.IsObject()) continue;
      const CZulObject object(found);
      if (!checkRead || object.CanRead()) objects.push_back(object);
    }
  }
  return objects;
}

// Unlike the server's GetObjects, it starts from the DIDs of this map, which carry no scope: each
// identifier is found by DID alone and its scope is compared afterwards. No login is asked for;
// only checkRead filters by rights.
CZulObjectListT<CZulObject> CZulDIDMap::GetObjects(const CZulServer& server, Scope scope, bool checkRead) const {
  CZulObjectListT<CZulObject> objects;
  const LID lid = server.GetServerLID(/*fetch=*/false);
  if (lid == 0) return objects;
  for (const DID did : GetDIDs()) {
    const CZulOID found = CZulOID::FindOID(lid, did, /*mustExist=*/false);
    if (found.IsNull() || !found.IsObject() || !ScopeMatches(scope, found.GetScope())) continue;
    const CZulObject object(found);
    if (!checkRead || object.CanRead()) objects.push_back(object);
  }
  return objects;
}

CZulOID CZulServer::FindObject(DID did) const {
  const LID lid = GetServerLID(/*fetch=*/false);
  if (lid == 0) return CZulOID::NoOID;
  const CZulOID found = CZulOID::FindOID(lid, did, Scope::Object, /*mustExist=*/false);
  return found.IsObject() ? found : CZulOID::NoOID;
}

CZulList<DID> CZulServer::GetEventRepeatSpecDIDs() const {
  if (GetServerLID(/*fetch=*/false) == 0) return {};
  const CZulReadLock lock(*this);
  return Rep().m_RepeatDIDs.GetDIDs();
}

void CZulServer::GetEventRepeatSpecDIDsAndTimes(CZulList<DID>& dids, CZulList<CZulDateTime>& times) const {
  dids.remove_all();
  times.remove_all();
  const LID lid = GetServerLID(/*fetch=*/false);
  // Without a LID, GetEventRepeatSpecDIDs returns nothing, so the loop never looks up with LID 0.
  // It returns a copy, so its lock is gone before the first lookup.
  for (const DID did : GetEventRepeatSpecDIDs()) AppendExisting(lid, did, Scope::EventRepeat, dids, times);
}

void CZulServer::CacheObjects() const { CZulServerCacheObjectsCmd(*this).Send(LocalServer.GetServerLID()); }

// Drops the entity's entries from the ACLs of the server's objects whose data is loaded here, and
// passes the objects that a user owns to newOwner. Objects without data are skipped, not fetched.
// Each change goes out as a command of its own, and if one raises, the earlier ones are not undone
// here.
void CZulServer::RemoveFromACLs(const CZulEntity& entity, const CZulUser& newOwner) const {
  if (entity.IsNull()) return;
  const LID lid = GetServerLID();
  const CZulSystemUserScope systemUser;
  for (const CZulOID& oid : Rep().m_Identifiers.Snapshot()) {
    if (!oid.IsObject() || oid.IsDeleted() || !oid.GetOIDRep().HasData()) continue;
    const CZulObject object(oid);
    if (CZulACL acl = object.GetACL(); acl.RemoveACE(entity.GetDataID())) CZulObjectSetACLCmd(object, acl).Send(lid);
    // Only a user is replaced as owner. The ACL is read again, since the command above may have
    // set a new one.
    if (entity.GetScope() == Scope::User && object.GetACL().GetOwner() == entity) {
      CZulObjectSetOwnerCmd(object, newOwner).Send(lid);
    }
  }
}

// The server's blobs are filed in the blob table.

bool CZulServer::AddBlob(const CZulBlob& blob) const { return CZulBlobTable::AddBlob(blob); }

void CZulServer::RemoveBlob(DID did) const { CZulBlobTable::RemoveBlob(*this, did); }

CZulBlob CZulServer::FindBlob(DID did) const { return CZulBlobTable::FindBlob(*this, did); }

CZulOIDListT<CZulBlob> CZulServer::GetBlobs() const { return CZulBlobTable::GetBlobs(*this); }

CZulList<DID> CZulServer::GetBlobDIDs() const { return CZulBlobTable::GetBlobDIDs(*this); }

void CZulServer::GetBlobDIDsAndTimes(CZulList<DID>& dids, CZulList<CZulDateTime>& times) const {
  const LID lid = GetServerLID();
  // Each blob brings its own scope, so the maps of this server are not used; one whose identifier
  // is no longer found is left out of both lists.
  for (const CZulBlob& blob : GetBlobs()) AppendExisting(lid, blob.GetDataID(), blob.GetScope(), dids, times);
}

void CZulServer::CacheBlobs() const { SendCacheBlobs(*this); }
