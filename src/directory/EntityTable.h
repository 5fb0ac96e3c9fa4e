#pragma once

#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>

namespace zul {

/// The users, or the groups, of all known servers, by name and by identifier. All processes share it. A look-up first
/// has the table loaded from the local database, which also keeps the copies of other servers' users and groups. Its
/// lock is never held while anything else is waited for.
template <class Entity>
class EntityTable {
 public:
  EntityTable() = delete;

  /// False when the entity or its name is there already. One that is not stored raises InvalidUser or InvalidGroup.
  static bool Add(const Entity& entity);
  /// Adds the entity, or moves it to the name that it has now. Nobody misses it meanwhile. False, changing nothing,
  /// when another entity of the server has that name.
  static bool Update(const Entity& entity);
  static void Remove(const Entity& entity);
  static void RemoveServer(LID lid);

  /// Empty when there is none, or the server is unknown. Case is ignored.
  static Entity FindByName(const CZulString& name, LID lid);
  static Entity FindByOID(LID lid, DID did);
  /// By name, and then by LID.
  static CZulOIDListT<Entity> GetAll();
  static CZulOIDListT<Entity> GetAll(const CZulServer& server);
  static CZulList<DID> GetDIDs(const CZulServer& server);

  /// Fills the table from the local database, unless that has been done for the instance. The server program does it
  /// at its start; a look-up does it when it must.
  static void Load();

  /// Ends this process's use of the table.
  static void Destroy();
};

extern template class EntityTable<CZulUser>;
extern template class EntityTable<CZulGroup>;

}  // namespace zul

/// Every user of every known server.
class CZulUserTable : private zul::EntityTable<CZulUser> {
 public:
  static bool AddUser(const CZulUser& user) { return Add(user); }
  using EntityTable::Update;
  static void RemoveUser(const CZulUser& user) { Remove(user); }
  static void RemoveServerUsers(zul::LID lid) { RemoveServer(lid); }

  using EntityTable::FindByName;
  using EntityTable::FindByOID;
  static CZulOIDListT<CZulUser> GetUsers() { return GetAll(); }
  static CZulOIDListT<CZulUser> GetUsers(const CZulServer& server) { return GetAll(server); }
  static CZulList<zul::DID> GetUserDIDs(const CZulServer& server) { return GetDIDs(server); }

  /// Takes `gone` from the cached proxy sets of the other users of its server, and returns those who had it. The
  /// stored rows are the deleting command's.
  static CZulOIDListT<CZulUser> RemoveProxyFromAllUsers(const CZulUser& gone);
  /// Takes the entry of `gone` from the cached default lists of the other users of its server, and returns those
  /// whose list had one. The stored rows are the deleting command's.
  static CZulOIDListT<CZulUser> RemoveFromAllDefaultACLs(const CZulUser& gone);

  static void LoadUsers() { Load(); }
  using EntityTable::Destroy;
};

/// Every group of every known server.
class CZulGroupTable : private zul::EntityTable<CZulGroup> {
 public:
  static bool AddGroup(const CZulGroup& group) { return Add(group); }
  using EntityTable::Update;
  static void RemoveGroup(const CZulGroup& group) { Remove(group); }
  static void RemoveServerGroups(zul::LID lid) { RemoveServer(lid); }

  using EntityTable::FindByName;
  using EntityTable::FindByOID;
  static CZulOIDListT<CZulGroup> GetGroups() { return GetAll(); }
  static CZulOIDListT<CZulGroup> GetGroups(const CZulServer& server) { return GetAll(server); }
  static CZulList<zul::DID> GetGroupDIDs(const CZulServer& server) { return GetDIDs(server); }

  static void LoadGroups() { Load(); }
  using EntityTable::Destroy;
};
