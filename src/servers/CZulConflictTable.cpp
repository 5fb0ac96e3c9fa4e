#include <atomic>
#include <vector>

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/conflict/ConflictTableCommands.h"
#include "foundation/SharedContainers.h"
#include "foundation/SharedObject.h"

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

/// Loads the table from the local database, the first time in the instance. The look-ups happen before the table's
/// lock is taken: they may ask other servers.
void Open() {
  if (table->loaded.load(std::memory_order_acquire)) return;
  CZulConflictTableLoadCmd load;
  if (CZulSession::IsServer()) {
    CZulServer::CreateBootConnection().Execute(load);
  } else {
    load.SendLocal();
  }
  const std::vector<CZulObject> objects = FindLoaded(load->Rows());
  const CZulWriteLock lock(table.Mutex());
  if (table->loaded.load(std::memory_order_relaxed)) return;
  for (const CZulObject& object : objects) table->entries.insert(object);
  table->loaded.store(true, std::memory_order_release);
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
