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

using CZulUserTable = zul::EntityTable<CZulUser>;
using CZulGroupTable = zul::EntityTable<CZulGroup>;
