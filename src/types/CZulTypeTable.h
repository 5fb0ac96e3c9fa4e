#pragma once

#include <cstdint>

#include <zul/types/CZulType.h>

class CZulACL;
class CZulEntity;
class CZulTypeOIDRep;
class CZulUser;

/// The types of all known servers, shared by all processes: by name, by identifier and by index. The index is how a
/// keyword names its type, and it stays the type's for the life of the table, also after the type has left it.
///
/// The local server's database fills the table once per heap: the server loads it as it starts, after the saved
/// commands are written, and a look-up that finds it empty loads it. Look-ups never raise, except for what that load
/// raises.
class CZulTypeTable {
 public:
  CZulTypeTable() = delete;

  /// Loads the types of every server from the local database, unless that has been done. The loaded flag is set only
  /// after a load that succeeded.
  static void LoadTypes();
  /// Ends this process's use of the table; the last process frees it.
  static void Destroy();

  /// False, and no index, when the server has another type of that internal name, in any case, or has this one
  /// already. A type that is not stored raises InvalidType.
  static bool AddType(const CZulType& type);
  /// The type keeps its index.
  static void RemoveType(const CZulType& type);
  /// Has the type hold a name while it is being stored or renamed under it, beside any name it has, so that no other
  /// type takes it meanwhile. A name that another type holds raises DuplicateField or DuplicateCategory. True when the
  /// type did not hold it yet; the change ends with DropName of the name that it leaves, or of this one if it fails.
  static bool ReserveName(const CZulType& type, const CZulString& internalName);
  static void DropName(const CZulType& type, const CZulString& internalName);
  /// The type keeps only the name of its internal name, and is added if it was not.
  static void SettleName(const CZulType& type);
  static void RemoveServerTypes(zul::LID lid);

  /// Null when the server or the type is unknown. Case is ignored.
  static CZulTypeOIDRep* FindByName(const CZulString& internalName, zul::LID lid);
  /// NoType when the server or the type is unknown. Loads the server's types first.
  static CZulType FindByOID(zul::LID lid, zul::DID did);
  /// By internal name.
  static CZulOIDListT<CZulType> GetTypes(const CZulServer& server);
  static CZulList<zul::DID> GetTypeDIDs(const CZulServer& server);

  /// NoType for 0 and for an index that was never given. Takes no lock and loads nothing.
  static CZulType FindByIndex(zul::TypeIndex index);
  /// The type's index, which it is given now if it has none, even before it is added; 0 for NoType. Takes no lock for a
  /// type that has one, and otherwise none that is ever held across a command: the queue's writer comes here too.
  static zul::TypeIndex ReserveIndex(const CZulType& type);

  /// Takes a user or group that is being deleted out of the types' access lists, and gives the types that a user owned
  /// to the successor. It acts as the system user.
  static void RemoveFromACLs(const CZulEntity& entity, const CZulUser& successor);

  /// The server's type of that internal name, or a new one that is not stored yet; see the constructors of CZulType.
  static CZulType MakeType(const CZulString& name, const CZulString& internalName, zul::Scope scope,
                           const CZulServer& server, const CZulType& parent, const CZulACL& acl, bool isInternal,
                           bool isLocal, bool isPrivate, bool isConflictFree);
  /// What a name that is taken gives.
  enum class Taken : uint8_t { Raises, SameScope, Any };
  /// Creates and stores the type under the table's lock, so that no two callers create one name. A taken name gives
  /// the type found, whatever its scope with Any and of the same scope with SameScope; else it raises DuplicateField or
  /// DuplicateCategory.
  static CZulType MakeNewType(const CZulString& name, const CZulString& internalName, zul::Scope scope,
                              const CZulServer& server, const CZulType& parent, const CZulACL& acl, bool isInternal,
                              bool isLocal, bool isPrivate, bool isConflictFree, Taken taken);
};
