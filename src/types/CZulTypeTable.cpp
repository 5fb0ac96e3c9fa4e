/*
 * Finds types by server and internal name, by server and identifier, and by index, in a table that
 * lies in a shared object. The two maps are guarded by the table's mutex and lose their entries
 * when a type leaves; the indexes have a mutex of their own for writers, are read without a lock
 * and keep what they were given. Look-ups through the maps load the types first if nobody has. A
 * new name or a rename is claimed in the name map before the change is stored, and settled or
 * dropped afterwards.
 */
#include "types/CZulTypeTable.h"

#include <array>
#include <atomic>
#include <memory>
#include <unordered_set>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulEntity.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulIString.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/type/TypeCommands.h"
#include "foundation/SharedObject.h"
#include "servers/CZulGlobalData.h"
#include "servers/CZulServerTable.h"
#include "types/CZulTypeRep.h"

using namespace zul;

namespace {

/// The types by index. Places are only ever filled, never emptied, so a reader needs no lock: what it finds stays
/// alive with the table. A place is filled again only by the same type after it was reloaded under a new
/// representation, and the old one then lives on until the table goes.
class Indexes {
 public:
  Indexes() = default;
  Indexes(const Indexes&) = delete;
  Indexes& operator=(const Indexes&) = delete;
  // Gives back the reference that Put took for each representation, whether it is still in its
  // place or was replaced. The index is cleared before the reference is dropped, since the
  // representation may be gone after that.
  ~Indexes() {
    for (std::atomic<Chunk*>& chunk : m_Chunks) {
      if (Chunk* taken = chunk.load()) {
        for (std::atomic<CZulOIDRep*>& place : taken->reps) {
          CZulOIDRep* rep = place.load();
          if (!rep) continue;
          // A type that outlives the table gets a new index from the next one.
          static_cast<CZulTypeOIDRep*>(rep)->m_Index = 0;
          rep->RemoveReference();
        }
        delete taken;
      }
    }
    for (CZulOIDRep* rep : m_Replaced) rep->RemoveReference();
  }

  // Index 600 is place 88 of chunk 2, as 600 / 256 = 2 and 600 % 256 = 88. Put raises the size
  // last, with release order, so a reader that sees an index as below the size also sees its chunk
  // and place filled.
  CZulType Find(TypeIndex index) const {
    if (index == 0 || index >= m_Size.load(std::memory_order_acquire)) return CZulType::NoType;
    const Chunk* chunk = m_Chunks[index / kChunkSize].load(std::memory_order_acquire);
    CZulOIDRep* rep = chunk ? chunk->reps[index % kChunkSize].load(std::memory_order_acquire) : nullptr;
    return rep ? CZulType(CZulOID(rep)) : CZulType::NoType;
  }

  TypeIndex Reserve(CZulTypeOIDRep& rep) {
    if (const TypeIndex known = rep.m_Index.load(std::memory_order_acquire); known != 0) return known;
    const CZulWriteLock lock(m_Mutex);
    // Looks again under the lock, as another thread may have given the type its index since the
    // first look.
    if (const TypeIndex known = rep.m_Index.load(); known != 0) return known;
    const OIDKey key{rep.GetLocationID(), rep.GetOriginalDataID()};
    TypeIndex index = 0;
    // A type that was reloaded under a new representation gets its former index back, so that
    // keywords that hold the index still name it. DID 0 is neither looked up nor recorded: all
    // types of a server that are not stored yet would share that key.
    if (const auto found = key.did != 0 ? m_ByKey.find(key) : m_ByKey.end(); found != m_ByKey.end()) {
      index = found->second;
    } else {
      const uint32_t size = m_Size.load();
      // A full table gives 0, the index of NoType, and records nothing.
      if (size >= kCapacity) return 0;
      index = static_cast<TypeIndex>(size);
      if (key.did != 0) m_ByKey.emplace(key, index);
    }
    // The place is filled before the index is published in the representation, so whoever reads
    // the index there can already find the type by it.
    Put(index, rep);
    rep.m_Index.store(index, std::memory_order_release);
    return index;
  }

  /// A type that was stored after it got its index is found under its DID from then on.
  void Remember(const CZulTypeOIDRep& rep) {
    const OIDKey key{rep.GetLocationID(), rep.GetOriginalDataID()};
    const CZulWriteLock lock(m_Mutex);
    // Reserve returns early for a type that has an index, so one that got it while its DID was 0
    // has no key until this call. An existing key keeps its index, because emplace does not
    // overwrite.
    if (key.did != 0 && rep.m_Index != 0) m_ByKey.emplace(key, rep.m_Index.load());
  }

 private:
  static constexpr uint32_t kChunkSize = 256;
  // Gives 65536 / 256 = 256 chunk pointers, which exist from the start; the chunks themselves are
  // made when a first index falls into them.
  static constexpr uint32_t kCapacity = 65536;

  struct Chunk : InSharedHeap {
    std::array<std::atomic<CZulOIDRep*>, kChunkSize> reps{};
  };

  // Runs under m_Mutex, which Reserve holds, so a plain check is enough before a chunk is made.
  void Put(TypeIndex index, CZulTypeOIDRep& rep) {
    std::atomic<Chunk*>& chunk = m_Chunks[index / kChunkSize];
    if (!chunk.load()) chunk.store(new Chunk, std::memory_order_release);
    std::atomic<CZulOIDRep*>& place = chunk.load()->reps[index % kChunkSize];
    // The reference is taken before the pointer can be seen, so a reader never finds a
    // representation that the table does not hold.
    rep.AddReference();
    // The old representation is kept and not released: a reader without a lock may have loaded its
    // pointer and not yet made a handle of it.
    if (CZulOIDRep* old = place.exchange(&rep, std::memory_order_acq_rel)) m_Replaced.push_back(old);
    if (index >= m_Size.load()) m_Size.store(index + 1u, std::memory_order_release);
  }

  std::array<std::atomic<Chunk*>, kCapacity / kChunkSize> m_Chunks{};
  /// Place 0 stands for NoType.
  std::atomic<uint32_t> m_Size = 1;
  // AddType takes this mutex while it holds the table's, so nothing that holds this one may wait
  // for the table's.
  CZulMutex m_Mutex;
  // RemoveType and RemoveServerTypes leave this map alone, so a type that is added again gets the
  // index it had.
  SharedHashMap<OIDKey, TypeIndex> m_ByKey;
  SharedVector<CZulOIDRep*> m_Replaced;
};

struct Table {
  /// Keyed by the LID in hexadecimal, a colon, and the internal name.
  SharedMap<CZulIString, CZulType, std::less<>> byName;
  SharedMap<OIDKey, CZulType> byOID;
  Indexes indexes;
};

// Initialised at compile time, so it does not depend on the order in which static objects are
// constructed.
constinit SharedObject<Table> table{"ZUL_TYPE_TABLE"};

// LID 26 and the name Color give "1A:Color". The colon ends the number, so the digits of a LID
// cannot run into a name that starts with hexadecimal digits.
CZulIString NameKey(LID lid, const CZulString& internalName) {
  CZulString key;
  key.sprintf("%X:", lid);
  key += internalName;
  return key;
}

bool ServerIsKnown(LID lid) { return !CZulServerTable::FindServer(lid).IsNull(); }

/// NoACL is the effective user's list for new things, which names the user as its owner.
CZulACL AccessListFor(const CZulACL& given, const CZulServer& server) {
  const CZulUser user = CZulSession::GetEffectiveUser(server.GetServerLID());
  if (given == CZulACL::NoACL) {
    if (user.IsNull()) throw CZulException(Error::InvalidUser);
    CZulACL acl = user.GetDefaultACL();
    // A user without a default list starts from an empty one, to which the owner is then added.
    if (acl == CZulACL::NoACL) acl = CZulACL();
    acl.SetOwner(user);
    return acl;
  }
  CZulACL acl = given;
  if (acl.GetOwner().IsNull()) acl.SetOwner(user);
  return acl;
}

void StoreNew(const CZulType& type) { CZulTypeInsertCmd(type).Send(type.GetLocationID()); }

}  // namespace

void CZulTypeTable::LoadTypes() {
  if (CZulGlobalData::TypesLoaded().load(std::memory_order_acquire)) return;
  // The flag is read again under the mutex, so that callers who arrive together load once and the
  // others wait for the result.
  const CZulWriteLock lock(CZulGlobalData::TypeMutex());
  if (CZulGlobalData::TypesLoaded()) return;
  // The server runs the load on a connection of its own and enters the result into the table
  // itself; any other process asks the local server to do it.
  if (CZulSession::IsServer()) {
    CZulTypeTableLoadCmd load;
    CZulServer::CreateBootConnection().Execute(load);
    load->EnterLoaded();
  } else {
    CZulTypeTableLoadCmd().Send(CZulServer::GetLocalLID());
  }
  CZulGlobalData::TypesLoaded().store(true, std::memory_order_release);
}

void CZulTypeTable::Destroy() { table.Close(); }

bool CZulTypeTable::AddType(const CZulType& type) {
  if (type.IsNull() || type.GetDataID() == 0) throw CZulException(Error::InvalidType);
  CZulTypeOIDRep& rep = TypeRepOf(type);
  const CZulIString key = NameKey(type.GetLocationID(), type.GetInternalName());
  const CZulWriteLock lock(table.Mutex());
  // A free name is taken. A name that this type holds already is accepted only while its
  // identifier is not in the table, which is the case after ReserveName for a new type. In the
  // other cases nothing changes and the result is false.
  const OIDKey oid{type.GetLocationID(), type.GetDataID()};
  // A name that was reserved for the type while it was being stored is its own.
  if (const auto [entry, added] = table->byName.emplace(key, type);
      !added && (entry->second != type || table->byOID.contains(oid))) {
    return false;
  }
  table->byOID.emplace(oid, type);
  // Reserve comes first, because Remember records only an index that the type already has.
  table->indexes.Reserve(rep);
  table->indexes.Remember(rep);
  return true;
}

// Removes every name that the type holds, including a second one reserved for a rename, at the
// cost of a walk through all names. The index stays, so FindByIndex still finds the type.
void CZulTypeTable::RemoveType(const CZulType& type) {
  if (type.IsNull()) return;
  const OIDKey key{type.GetLocationID(), type.GetDataID()};
  const CZulWriteLock lock(table.Mutex());
  // By identity, since the type's name may have changed since it was added.
  std::erase_if(table->byName, [&type](const auto& entry) { return entry.second == type; });
  table->byOID.erase(key);
}

bool CZulTypeTable::ReserveName(const CZulType& type, const CZulString& internalName) {
  const CZulIString key = NameKey(type.GetLocationID(), internalName);
  const CZulWriteLock lock(table.Mutex());
  // If the name was free, the entry now holds this very type, so one comparison covers both a new
  // claim and a repeated one; the result tells them apart. The error depends on the scope of the
  // type that holds the name, not of the one that asks.
  const auto [entry, added] = table->byName.emplace(key, type);
  if (entry->second == type) return added;
  throw CZulException(entry->second.GetScope() == Scope::AttributeType ? Error::DuplicateCategory
                                                                       : Error::DuplicateField);
}

void CZulTypeTable::DropName(const CZulType& type, const CZulString& internalName) {
  const CZulIString key = NameKey(type.GetLocationID(), internalName);
  const CZulWriteLock lock(table.Mutex());
  // The owner is compared too, so a type cannot drop a name that has gone to another.
  if (const auto found = table->byName.find(key); found != table->byName.end() && found->second == type) {
    table->byName.erase(found);
  }
}

// In a rename from Old to New the type holds both names after ReserveName; once its internal name
// is New, this call drops Old. The result of AddType is ignored, since it is false for a type that
// is already in the table.
void CZulTypeTable::SettleName(const CZulType& type) {
  AddType(type);
  const CZulIString key = NameKey(type.GetLocationID(), type.GetInternalName());
  const CZulWriteLock lock(table.Mutex());
  std::erase_if(table->byName, [&](const auto& entry) { return entry.second == type && !(entry.first == key); });
}

// Does nothing for a server that the server table no longer finds, so it has to be called before
// the server is taken out there.
void CZulTypeTable::RemoveServerTypes(LID lid) {
  if (!ServerIsKnown(lid)) return;
  const CZulWriteLock lock(table.Mutex());
  std::erase_if(table->byName, [lid](const auto& entry) { return entry.second.GetLocationID() == lid; });
  std::erase_if(table->byOID, [lid](const auto& entry) { return entry.first.lid == lid; });
}

// Returns a plain pointer with no reference added. A caller that keeps the type makes a CZulType
// of it, as MakeType does.
CZulTypeOIDRep* CZulTypeTable::FindByName(const CZulString& internalName, LID lid) {
  if (!ServerIsKnown(lid)) return nullptr;
  LoadTypes();
  const CZulIString key = NameKey(lid, internalName);
  const CZulReadLock lock(table.Mutex());
  const auto found = table->byName.find(key);
  return found == table->byName.end() ? nullptr : &TypeRepOf(found->second);
}

CZulType CZulTypeTable::FindByOID(LID lid, DID did) {
  if (!ServerIsKnown(lid)) return CZulType::NoType;
  // Comes before the read lock, because a load writes to this same table.
  LoadTypes();
  const CZulReadLock lock(table.Mutex());
  const auto found = table->byOID.find(OIDKey{lid, did});
  return found == table->byOID.end() ? CZulType::NoType : found->second;
}

CZulOIDListT<CZulType> CZulTypeTable::GetTypes(const CZulServer& server) {
  CZulOIDListT<CZulType> types;
  const LID lid = server.IsNull() ? 0 : server.GetServerLID();
  if (lid == 0) return types;
  LoadTypes();
  const CZulReadLock lock(table.Mutex());
  // A type that is being stored or renamed holds a second name for a while.
  std::unordered_set<const CZulOIDRep*> listed;
  for (const auto& [key, type] : table->byName) {
    // A type with DID 0 has only reserved its name and is left out. A type in the middle of a
    // rename stands under two keys, and the set lets it in at the first of them.
    if (type.GetLocationID() == lid && type.GetDataID() != 0 && listed.insert(&type.GetOIDRep()).second) {
      types.push_back(type);
    }
  }
  return types;
}

CZulList<DID> CZulTypeTable::GetTypeDIDs(const CZulServer& server) {
  CZulList<DID> dids;
  for (const CZulType& type : GetTypes(server)) dids.push_back(type.GetDataID());
  return dids;
}

CZulType CZulTypeTable::FindByIndex(TypeIndex index) { return table->indexes.Find(index); }

TypeIndex CZulTypeTable::ReserveIndex(const CZulType& type) {
  if (type.IsNull()) return 0;
  CZulTypeOIDRep& rep = TypeRepOf(type);
  if (const TypeIndex known = rep.m_Index.load(std::memory_order_acquire); known != 0) return known;
  return table->indexes.Reserve(rep);
}

CZulType CZulTypeTable::MakeType(const CZulString& name, const CZulString& internalName, Scope scope,
                                 const CZulServer& server, const CZulType& parent, const CZulACL& given,
                                 bool isInternal, bool isLocal, bool isPrivate, bool isConflictFree) {
  if (server.IsNull() || !IsTypeScope(scope)) throw CZulException(Error::InvalidType);
  if (CZulTypeOIDRep* found = FindByName(internalName, server.GetServerLID())) return CZulType(CZulOID(found));
  // Worked out before the data is allocated, so that InvalidUser leaves nothing behind.
  const CZulACL acl = AccessListFor(given, server);
  auto* data = new CZulTypeRep;
  data->m_Name = TypeNameOf(name);
  data->m_InternalName = internalName;
  data->m_ACL = acl;
  data->m_Parent = parent;
  data->m_IsInternal = isInternal;
  data->m_IsLocal = isLocal;
  data->m_IsPrivate = isPrivate;
  data->m_IsConflictFree = isConflictFree;
  // DID 0 marks the type as not stored; AddType refuses it in this state.
  CZulType type(CZulOID::MakeOID(server.GetServerLID(), 0, scope));
  // There is no stored row yet, so the accessor must not try to fetch one before the data is set.
  CZulTypeOIDRepWriteAccessor(type, /*fetch=*/false).SetDataRep(data);
  return type;
}

CZulType CZulTypeTable::MakeNewType(const CZulString& name, const CZulString& internalName, Scope scope,
                                    const CZulServer& server, const CZulType& parent, const CZulACL& acl,
                                    bool isInternal, bool isLocal, bool isPrivate, bool isConflictFree, Taken taken) {
  if (server.IsNull()) throw CZulException(Error::InvalidType);
  // Loading here, before the table is locked, means that the look-ups below find the flag set and
  // do not wait for the load's mutex while they hold the table's.
  LoadTypes();
  // Held through the insert, so that no two callers create one name.
  const CZulWriteLock creating(table.Mutex());
  // This look-up, and the one in MakeType, lock the table again on the thread that already holds
  // it, so the mutex must allow its holder to enter again.
  if (const CZulTypeOIDRep* found = FindByName(internalName, server.GetServerLID())) {
    CZulType existing{CZulOID(const_cast<CZulTypeOIDRep*>(found))};
    // If Color exists as a string type and an integer type of that name is asked for, Any returns
    // the string type, while SameScope and Raises end in DuplicateField.
    if (taken == Taken::Any || (taken == Taken::SameScope && existing.GetScope() == scope)) return existing;
    throw CZulException(existing.GetScope() == Scope::AttributeType ? Error::DuplicateCategory : Error::DuplicateField);
  }
  CZulType type =
      MakeType(name, internalName, scope, server, parent, acl, isInternal, isLocal, isPrivate, isConflictFree);
  const CZulWriteLock lock(type);
  StoreNew(type);
  return type;
}

void CZulTypeTable::RemoveFromACLs(const CZulEntity& entity, const CZulUser& successor) {
  if (entity.IsNull()) return;
  const CZulServer server = entity.GetServer();
  if (server.IsNull()) return;
  // Lasts until the function returns, so that all the commands below are sent as the system user.
  const CZulSystemUserScope systemUser;
  // GetTypes returns a list of its own and has released the table's lock by now, so the commands
  // run without it and may change the table during the loop.
  for (const CZulType& type : GetTypes(server)) {
    // The entry is taken out of a local list, and a command is sent only if RemoveACE reports a
    // change.
    if (CZulACL acl = type.GetACL(); acl.RemoveACE(entity.GetDataID())) {
      CZulTypeSetACLCmd(type, acl).Send(type.GetLocationID());
    }
    // Ownership is tested apart from the access entry, so one type can need both commands. A group
    // that is removed leaves the owners as they are.
    if (entity.GetScope() == Scope::User && type.GetOwner() == entity) {
      CZulTypeSetOwnerCmd(type, successor).Send(type.GetLocationID());
    }
  }
}
