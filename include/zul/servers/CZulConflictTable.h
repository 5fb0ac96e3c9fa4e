#pragma once

#include <zul/foundation/CZulList.h>
#include <zul/values/Scope.h>

class CZulObject;
template <class T>
class CZulObjectListT;
template <class T>
class CZulTempObjectTemplate;

/// The objects whose copy here and whose version on their own server disagree. All processes share one table, and the
/// local database keeps it: every change is a command that the local server runs, so that the row and the table change
/// together, and whatever comes after it for the object's server is written after it.
///
/// The first use in the instance loads the table. An object that its server no longer knows is left out of it then.
class CZulConflictTable {
 public:
  CZulConflictTable() = delete;

  /// Records the object as in conflict: its rows here become the conflict copy, which keeps the changes made here.
  static void NoteConflict(const CZulObject& object);
  /// Resolves the conflict with the version that the user chose, which is stored on the object's server. A `chosen`
  /// that is not a temporary of an object in conflict raises ConflictNotRecorded. Without the right to modify the
  /// object nothing happens.
  static void RemoveConflict(const CZulTempObjectTemplate<CZulObject>& chosen);

  static bool Conflicts();
  /// Asks the object's server, unless it is off line; the object here keeps our version meanwhile. An object that its
  /// server no longer has is no longer in conflict, and leaves the table; when the server cannot answer, the conflict
  /// stays.
  static bool HasConflict(const CZulObject& object);
  /// By the LID and the original DID; asks nobody.
  static bool HasConflict(zul::LID lid, zul::DID did);
  /// Fresh from their servers, except those of servers that cannot be asked now. Those that their servers no longer
  /// have leave the table and the list.
  static CZulObjectListT<CZulObject> GetConflictList();
  static CZulList<zul::DID> GetConflictDIDList(zul::LID lid);
  /// The version on the object's server, as a temporary; NoObject when the object is not in conflict, or its server
  /// cannot be asked now. `removed` says that the server no longer has the object, which has left the table.
  static CZulTempObjectTemplate<CZulObject> FindRemoteEquivalant(const CZulObject& local, bool& removed);

  /// Ends this process's use of the table; the last process frees it.
  static void Destroy();

  // The rest is for the commands that the local server runs. They change only the shared table.

  /// An object that is there already stays once.
  static void AddTableEntry(const CZulObject& object);
  static void RemoveTableEntry(const CZulObject& object);
  static void RemoveAllTableEntrys(zul::LID lid);
};
