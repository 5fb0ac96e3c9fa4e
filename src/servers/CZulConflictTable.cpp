#include <atomic>
#include <vector>

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/conflict/ConflictTableCommands.h"
#include "commands/object/FetchCommands.h"
#include "foundation/SharedContainers.h"
#include "foundation/SharedObject.h"
#include "objects/CZulObjectRep.h"

using namespace zul;

namespace {

/// By the LID and the original DID, which a deleted object keeps.
struct ByKey {
  using is_transparent = void;

  bool operator()(const CZulObject& left, const CZulObject& right) const { return left.GetKey() < right.GetKey(); }
  bool operator()(const CZulObject& left, const OIDKey& right) const { return left.GetKey() < right; }
  bool operator()(const OIDKey& left, const CZulObject& right) const { return left < right.GetKey(); }
};

struct Table {
  SharedSet<CZulObject, ByKey> entries;
  std::atomic<bool> loaded = false;
};

constinit SharedObject<Table> table{"ZUL_CONFLICT_TABLE"};

/// The objects of the rows. One that its server does not know, or of a server that is not known, is left out.
std::vector<CZulObject> FindLoaded(const SharedVector<RecordedOID>& rows) {
  std::vector<CZulObject> objects;
  objects.reserve(rows.size());
  for (const RecordedOID& row : rows) {
    try {
      const CZulOID oid = CZulOID::FindOID(row.lid, row.did, row.scope, /*mustExist=*/true);
      if (!oid.IsNull() && oid.IsObject()) {
        objects.emplace_back(oid);
        continue;
      }
    } catch (const CZulException& failure) {
      if (failure.GetType() != Error::InvalidObject) throw;
    }
    CZulManagerClientDump() << brief << "The conflict of the object with the DID " << row.did << " on the server "
                            << row.lid << " names nothing that its server knows, and is left out." << endl;
  }
  return objects;
}

/// Set while this thread loads the table. Finding an object may ask whether it is in conflict, which then counts as
/// not yet.
thread_local bool loading = false;

struct Loading {
  Loading() { loading = true; }
  Loading(const Loading&) = delete;
  ~Loading() { loading = false; }
};

/// Loads the table from the local database, the first time in the instance. The look-ups happen before the table's
/// lock is taken: they may ask other servers.
void Open() {
  if (loading || table->loaded.load(std::memory_order_acquire)) return;
  CZulConflictTableLoadCmd load;
  if (CZulSession::IsServer()) {
    CZulServer::CreateBootConnection().Execute(load);
  } else {
    load.SendLocal();
  }
  std::vector<CZulObject> objects;
  {
    const Loading guard;
    objects = FindLoaded(load->Rows());
  }
  const CZulWriteLock lock(table.Mutex());
  if (table->loaded.load(std::memory_order_relaxed)) return;
  for (const CZulObject& object : objects) table->entries.insert(object);
  table->loaded.store(true, std::memory_order_release);
}

/// The entries, so that no lock need be held while they are used.
std::vector<CZulObject> Entries() {
  Open();
  const CZulReadLock lock(table.Mutex());
  return {table->entries.begin(), table->entries.end()};
}

/// Whether the object's server can be asked now.
bool IsOnLine(const CZulObject& object) {
  const CZulServer server = CZulServer::FindServer(object.GetLocationID());
  return !server.IsNull() && !server.OffLine();
}

/// What an object's server says of it. Only an object that the server no longer has leaves the table; any other
/// failure, a server that went off line among them, leaves the conflict as it is.
enum class Answer { Fetched, Gone, Unanswered };

/// Fetches the server's version of the object. The reply replaces whatever is cached under the object's identifier,
/// which here is our side of the conflict, so ours is put back under the same lock, before anybody can read the other.
/// `theirs` sees the server's version in the meantime.
Answer Ask(const CZulObject& object, auto theirs) {
  Answer answer = Answer::Fetched;
  {
    const CZulObjectOIDRepWriteAccessor ours(object, /*fetch=*/true);
    const CZulDateTime ourTime = object.GetLastModified(/*fetch=*/false);
    try {
      CZulObjectFetchCmd(object, /*returnData=*/true, /*noLocalRead=*/false).Send(object.GetLocationID());
    } catch (const CZulException& failure) {
      answer = failure.GetType() == Error::InvalidObject ? Answer::Gone : Answer::Unanswered;
    }
    CZulObjectOIDRepWriteAccessor now(object, /*fetch=*/false);
    if (const CZulObjectRep* fetched = now.GetDataRep(); fetched != ours.GetDataRep()) {
      if (answer == Answer::Fetched && fetched != nullptr) theirs(*fetched, object.GetLastModified(/*fetch=*/false));
      now.SetDataRep(ours.GetDataRep());
      object.SetLastModified(ourTime);
    }
  }
  if (answer == Answer::Gone) CZulConflictTableRemoveCmd(object, /*writeBack=*/false).SendLocal();
  return answer;
}

Answer Ask(const CZulObject& object) {
  return Ask(object, [](const CZulObjectRep& /*theirs*/, const CZulDateTime& /*time*/) {});
}

/// The entry of the object, if there is one. A copy, so that no lock need be held while it is used.
CZulObject EntryOf(const OIDKey& key) {
  Open();
  const CZulReadLock lock(table.Mutex());
  const auto found = table->entries.find(key);
  return found == table->entries.end() ? CZulObject::NoObject : *found;
}

}  // namespace

void CZulConflictTable::NoteConflict(const CZulObject& object) {
  Open();
  CZulConflictTableAddCmd(object).SendLocal();
}

bool CZulConflictTable::Conflicts() {
  Open();
  const CZulReadLock lock(table.Mutex());
  return !table->entries.empty();
}

bool CZulConflictTable::HasConflict(const CZulObject& object) {
  if (object.IsNull()) return false;
  const CZulObject entry = EntryOf(object.GetKey());
  if (entry.IsNull()) return false;
  if (!IsOnLine(entry)) return true;
  return Ask(entry) != Answer::Gone;
}

CZulObjectListT<CZulObject> CZulConflictTable::GetConflictList() {
  CZulObjectListT<CZulObject> conflicts;
  for (const CZulObject& entry : Entries()) {
    try {
      if (entry.IsDeleted()) {
        CZulConflictTableRemoveCmd(entry, /*writeBack=*/false).SendLocal();
      } else if (!IsOnLine(entry) || Ask(entry) != Answer::Gone) {
        conflicts.push_back(entry);
      }
    } catch (const CZulException&) {
      // An entry that cannot be dealt with now is left out of this list.
    }
  }
  return conflicts;
}

CZulTempObjectTemplate<CZulObject> CZulConflictTable::FindRemoteEquivalant(const CZulObject& local, bool& removed) {
  removed = false;
  const CZulTempObjectTemplate<CZulObject> none(CZulObject::NoObject, /*force=*/false);
  if (local.IsNull() || EntryOf(local.GetKey()).IsNull() || local.IsDeleted() || !IsOnLine(local)) return none;
  CZulTempObjectTemplate<CZulObject> remote(local, /*force=*/true);
  const Answer answer = Ask(local, [&remote](const CZulObjectRep& theirs, const CZulDateTime& time) {
    CZulObjectOIDRepWriteAccessor target(remote, /*fetch=*/false);
    target.SetDataRep(static_cast<CZulObjectRep*>(theirs.Clone()));
    remote.SetLastModified(time);
  });
  removed = answer == Answer::Gone;
  if (answer != Answer::Fetched) return none;
  return remote;
}

void CZulConflictTable::RemoveConflict(const CZulTempObjectTemplate<CZulObject>& chosen) {
  if (!chosen.IsTemporary() || !HasConflict(chosen)) throw CZulException(Error::ConflictNotRecorded);
  const CZulObject stored = EntryOf(chosen.GetKey());
  if (stored.IsNull() || !stored.CanModify()) return;
  CZulConflictTableRemoveCmd(chosen, /*writeBack=*/true).SendLocal();
}

bool CZulConflictTable::HasConflict(LID lid, DID did) { return !EntryOf({lid, did}).IsNull(); }

CZulList<DID> CZulConflictTable::GetConflictDIDList(LID lid) {
  Open();
  CZulList<DID> dids;
  const CZulReadLock lock(table.Mutex());
  const auto& entries = table->entries;
  for (auto entry = entries.lower_bound(OIDKey{lid, 0}); entry != entries.end() && entry->GetKey().lid == lid;
       ++entry) {
    dids.push_back(entry->GetDataID());
  }
  return dids;
}

void CZulConflictTable::Destroy() { table.Close(); }

void CZulConflictTable::AddTableEntry(const CZulObject& object) {
  if (object.IsNull()) return;
  Open();
  const CZulWriteLock lock(table.Mutex());
  table->entries.insert(object);
}

void CZulConflictTable::RemoveTableEntry(const CZulObject& object) {
  Open();
  const CZulWriteLock lock(table.Mutex());
  auto& entries = table->entries;
  if (const auto found = entries.find(object.GetKey()); found != entries.end()) entries.erase(found);
}

void CZulConflictTable::RemoveAllTableEntrys(LID lid) {
  Open();
  const CZulWriteLock lock(table.Mutex());
  auto& entries = table->entries;
  for (auto entry = entries.lower_bound(OIDKey{lid, 0}); entry != entries.end() && entry->GetKey().lid == lid;) {
    entry = entries.erase(entry);
  }
}
