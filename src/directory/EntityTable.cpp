#include "directory/EntityTable.h"

#include <atomic>

#include <zul/foundation/CZulIString.h>
#include <zul/foundation/CZulLock.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/entity/TableLoadCommands.h"
#include "foundation/SharedContainers.h"
#include "foundation/SharedObject.h"
#include "servers/CZulGlobalData.h"

namespace zul {

namespace {

/// What differs between the two tables.
template <class Entity>
struct Kind;

template <>
struct Kind<CZulUser> {
  static constexpr const char* kSlot = "ZUL_USER_TABLE";
  static constexpr Error kInvalid = Error::InvalidUser;
  using LoadCommand = CZulUserTableLoadCmd;
  static std::atomic<bool>& Loaded() { return CZulGlobalData::UsersLoaded(); }
  static CZulMutex& Mutex() { return CZulGlobalData::UserMutex(); }
};

template <>
struct Kind<CZulGroup> {
  static constexpr const char* kSlot = "ZUL_GROUP_TABLE";
  static constexpr Error kInvalid = Error::InvalidGroup;
  using LoadCommand = CZulGroupTableLoadCmd;
  static std::atomic<bool>& Loaded() { return CZulGlobalData::GroupsLoaded(); }
  static CZulMutex& Mutex() { return CZulGlobalData::GroupMutex(); }
};

/// Orders by the name, whatever its case, and then by the server.
struct NameKey {
  CZulIString name;
  LID lid = 0;

  bool operator<(const NameKey& other) const {
    const int order = CZulIString::Compare(name, other.name);
    return order != 0 ? order < 0 : lid < other.lid;
  }
};

template <class Entity>
struct Table {
  SharedMap<NameKey, Entity> byName;
  /// The key under which each entity is listed by name.
  SharedHashMap<OIDKey, NameKey> byOID;
};

template <class Entity>
constinit SharedObject<Table<Entity>> table{Kind<Entity>::kSlot};

bool IsKnown(LID lid) { return lid != 0 && !CZulServer::FindServer(lid).IsNull(); }

/// Once for the whole instance.
template <class Entity>
void LoadOnce() {
  using K = Kind<Entity>;
  if (K::Loaded().load(std::memory_order_acquire)) return;
  const CZulWriteLock lock(K::Mutex());
  if (K::Loaded().load(std::memory_order_acquire)) return;
  if (CZulSession::IsServer()) {
    CZulServer::CreateBootConnection().Execute(typename K::LoadCommand());
  } else {
    typename K::LoadCommand().SendLocal();
  }
  K::Loaded().store(true, std::memory_order_release);
}

/// Those of one server, or with 0 of all.
template <class Entity>
CZulOIDListT<Entity> Listed(LID lid) {
  CZulOIDListT<Entity> found;
  const CZulReadLock lock(table<Entity>.Mutex());
  for (const auto& [key, entity] : table<Entity>->byName) {
    if (lid == 0 || key.lid == lid) found.push_back(entity);
  }
  return found;
}

template <class Entity>
void Erase(Table<Entity>& data, OIDKey oid) {
  const auto found = data.byOID.find(oid);
  if (found == data.byOID.end()) return;
  data.byName.erase(found->second);
  data.byOID.erase(found);
}

}  // namespace

template <class Entity>
bool EntityTable<Entity>::Add(const Entity& entity) {
  if (entity.IsNull() || entity.GetDataID() == 0) throw CZulException(Kind<Entity>::kInvalid);
  // The name is read first: the table's lock is never held while an entity's is taken.
  NameKey key{entity.GetName(), entity.GetLocationID()};
  const OIDKey oid{entity.GetLocationID(), entity.GetDataID()};
  const CZulWriteLock lock(table<Entity>.Mutex());
  Table<Entity>& data = table<Entity>.Get();
  if (data.byOID.contains(oid) || data.byName.contains(key)) return false;
  data.byName.emplace(key, entity);
  data.byOID.emplace(oid, key);
  return true;
}

template <class Entity>
bool EntityTable<Entity>::Update(const Entity& entity) {
  if (entity.IsNull() || entity.GetDataID() == 0) throw CZulException(Kind<Entity>::kInvalid);
  NameKey key{entity.GetName(), entity.GetLocationID()};
  const OIDKey oid{entity.GetLocationID(), entity.GetDataID()};
  const CZulWriteLock lock(table<Entity>.Mutex());
  Table<Entity>& data = table<Entity>.Get();
  if (const auto holder = data.byName.find(key); holder != data.byName.end() && holder->second.GetKey() != oid) {
    return false;
  }
  Erase(data, oid);
  data.byName.insert_or_assign(key, entity);
  data.byOID.insert_or_assign(oid, key);
  return true;
}

template <class Entity>
void EntityTable<Entity>::Remove(const Entity& entity) {
  if (entity.IsNull()) return;
  const OIDKey oid = entity.GetKey();
  const CZulWriteLock lock(table<Entity>.Mutex());
  Erase(table<Entity>.Get(), oid);
}

template <class Entity>
void EntityTable<Entity>::RemoveServer(LID lid) {
  const CZulWriteLock lock(table<Entity>.Mutex());
  Table<Entity>& data = table<Entity>.Get();
  std::erase_if(data.byName, [lid](const auto& entry) { return entry.first.lid == lid; });
  std::erase_if(data.byOID, [lid](const auto& entry) { return entry.first.lid == lid; });
}

template <class Entity>
Entity EntityTable<Entity>::FindByName(const CZulString& name, LID lid) {
  if (!IsKnown(lid)) return Entity();
  Load();
  const CZulReadLock lock(table<Entity>.Mutex());
  const auto& byName = table<Entity>->byName;
  const auto found = byName.find(NameKey{name, lid});
  return found == byName.end() ? Entity() : found->second;
}

template <class Entity>
Entity EntityTable<Entity>::FindByOID(LID lid, DID did) {
  if (did == 0 || !IsKnown(lid)) return Entity();
  Load();
  const CZulReadLock lock(table<Entity>.Mutex());
  Table<Entity>& data = table<Entity>.Get();
  const auto found = data.byOID.find(OIDKey{lid, did});
  return found == data.byOID.end() ? Entity() : data.byName.at(found->second);
}

template <class Entity>
CZulOIDListT<Entity> EntityTable<Entity>::GetAll() {
  Load();
  return Listed<Entity>(0);
}

template <class Entity>
CZulOIDListT<Entity> EntityTable<Entity>::GetAll(const CZulServer& server) {
  const LID lid = server.IsNull() ? 0 : server.GetServerLID(/*fetch=*/false);
  if (lid == 0) return {};
  Load();
  return Listed<Entity>(lid);
}

template <class Entity>
CZulList<DID> EntityTable<Entity>::GetDIDs(const CZulServer& server) {
  CZulList<DID> dids;
  for (const Entity& entity : GetAll(server)) dids.push_back(entity.GetDataID());
  return dids;
}

template <class Entity>
void EntityTable<Entity>::Load() {
  LoadOnce<Entity>();
}

template <class Entity>
void EntityTable<Entity>::Destroy() {
  table<Entity>.Close();
}

template class EntityTable<CZulUser>;
template class EntityTable<CZulGroup>;

}  // namespace zul

namespace {

/// The other users of the server of `gone` for whom `remove` did something.
template <class Remove>
CZulOIDListT<CZulUser> RemoveFromOthers(const CZulUser& gone, Remove remove) {
  CZulOIDListT<CZulUser> changed;
  if (gone.IsNull()) return changed;
  for (const CZulUser& other : CZulUserTable::GetUsers(CZulServer::FindServer(gone.GetLocationID()))) {
    if (other != gone && remove(other)) changed.push_back(other);
  }
  return changed;
}

}  // namespace

CZulOIDListT<CZulUser> CZulUserTable::RemoveProxyFromAllUsers(const CZulUser& gone) {
  return RemoveFromOthers(gone, [&](const CZulUser& other) { return other.RemoveProxyInternal(gone); });
}

CZulOIDListT<CZulUser> CZulUserTable::RemoveFromAllDefaultACLs(const CZulUser& gone) {
  return RemoveFromOthers(gone, [&](const CZulUser& other) { return other.RemoveFromDefaultACL(gone); });
}
