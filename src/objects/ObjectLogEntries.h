#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/objects/CZulObject.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeyword.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/values/CZulDateTime.h>

#include "database/Records.h"
#include "servers/CZulLogEntryRepT.h"
#include "servers/LogHead.h"
#include "values/OIDWire.h"

// The records of changes to objects. A *logged* record (form 0) was made for a server that is off line, and replaying
// it sends the change there again; a *queued* one (form 1) waits in our command cache, and writing it runs the
// command's database part. docs/formats.md has their bytes.

class CZulODBCConnection;
class CZulObjectAddAttributeCmdRep;
class CZulObjectRemoveAttributeCmdRep;
class CZulObjectAddKeywordCmdRep;
class CZulObjectRemoveKeywordCmdRep;
class CZulObjectRemoveKeywordsCmdRep;
class CZulObjectReplaceKeywordCmdRep;
class CZulObjectSetACLCmdRep;
class CZulObjectSetOwnerCmdRep;
class CZulObjectSetAttributesCmdRep;
class CZulObjectSetKeywordsCmdRep;

namespace zul {

enum class ObjectOp : int32_t {
  SetACL = 0,
  SetOwner = 1,
  SetTimestamp = 2,
  SetAttributes = 3,
  AddAttribute = 4,
  RemoveAttribute = 5,
  SetKeywords = 6,
  AddKeyword = 7,
  RemoveKeyword = 8,
  RemoveKeywords = 9,
  ReplaceKeyword = 10,
  DeleteLocal = 11,
  SetConflict = 12,
  RemoveConflict = 13,
  Delete = 14,
  Insert = 15,
};

/// "AddKeyword" for ObjectOp::AddKeyword, as the commands are named.
std::string_view OperationName(ObjectOp op);

/// What a change is to the copy where it ends. A value row of our own server's type is always `Local` 1; the flag
/// decides only about the others.
enum class LocalFlag : int32_t {
  Copy = 0,      ///< repeats on our copy what another server has taken
  Normal = 1,    ///< made by a user; other servers' values are copies
  Conflict = 2,  ///< the object is in conflict: other servers' values are part of the conflict copy
};

/// The head of every record of a change to an object.
///
/// Its `mode` says one of three things, by the record: the local flag of a value or list change (Flag), the locality
/// of an insert (InsertLocality), and in every other record only whether it is logged (kLoggedMode) or queued
/// (kQueuedMode).
struct ObjectHead : LogHead {
  static constexpr int32_t kLoggedMode = 1;
  static constexpr int32_t kQueuedMode = 0;

  RecordedUsers localUsers{};
  ObjectOp op{};
  uint8_t form = 0;
  int32_t mode = 0;
  LID lid = 0;
  DID did = 0;
  /// NoScope in the records of the conflict table.
  Scope scope = Scope::NoScope;

  void Fields(auto& wire) { wire(localUsers, op, form, mode, lid, did, scope); }

  /// The head of a change that the calling thread makes to the object `lid`/`did`, with its users on `server`.
  static ObjectHead For(LID destination, LID server, LID lid, DID did, Scope scope, int32_t mode);
  static int32_t ModeOf(LocalFlag flag) { return static_cast<int32_t>(flag); }
  static int32_t ModeOf(Locality locality) { return static_cast<int32_t>(locality); }

  CZulObject Object() const;
  LocalFlag Flag() const { return static_cast<LocalFlag>(mode); }
  Locality InsertLocality() const { return static_cast<Locality>(mode); }
};

/// A value or a list of them. The logged form also has the time of the change, after the object's times.
template <ObjectOp kOperation, class Value>
struct ObjectValueRecord {
  static constexpr ObjectOp kOp = kOperation;

  Value value{};
  CZulDateTime lastModified;
  CZulDateTime conflictTime;
};

// The records of each family of changes are templates over their command, and those of a single command are its own;
// each is declared beside its command (commands/object/). The logged record sends the change again, the queued one
// writes its rows.

/// A change of one value (KeywordCommands.h).
template <class Command>
struct LoggedObjectValueChange;
template <class Command>
struct QueuedObjectValueChange;
/// A new access list or owner (SecurityCommands.h).
template <class Command>
struct LoggedObjectProtection;
template <class Command>
struct QueuedObjectProtection;
/// A whole new list of categories or values (ListCommands.h).
template <class Command>
struct LoggedObjectListChange;
template <class Command>
struct QueuedObjectListChange;

struct QueuedObjectSetTimestamp;
struct QueuedObjectSetConflict;
struct QueuedObjectRemoveConflict;
struct LoggedObjectDelete;
struct QueuedObjectDelete;
struct QueuedObjectDeleteLocal;
struct LoggedObjectInsert;
struct QueuedObjectInsert;

}  // namespace zul

class CZulObjectLogEntryRep final
    : public CZulLogEntryRepT<CZulObjectLogEntryRep, zul::ObjectHead,
                              zul::LoggedObjectProtection<CZulObjectSetACLCmdRep>,
                              zul::LoggedObjectProtection<CZulObjectSetOwnerCmdRep>,
                              zul::LoggedObjectListChange<CZulObjectSetAttributesCmdRep>,
                              zul::LoggedObjectValueChange<CZulObjectAddAttributeCmdRep>,
                              zul::LoggedObjectValueChange<CZulObjectRemoveAttributeCmdRep>,
                              zul::LoggedObjectListChange<CZulObjectSetKeywordsCmdRep>,
                              zul::LoggedObjectValueChange<CZulObjectAddKeywordCmdRep>,
                              zul::LoggedObjectValueChange<CZulObjectRemoveKeywordCmdRep>,
                              zul::LoggedObjectValueChange<CZulObjectRemoveKeywordsCmdRep>,
                              zul::LoggedObjectValueChange<CZulObjectReplaceKeywordCmdRep>, zul::LoggedObjectDelete,
                              zul::LoggedObjectInsert, zul::QueuedObjectProtection<CZulObjectSetACLCmdRep>,
                              zul::QueuedObjectProtection<CZulObjectSetOwnerCmdRep>, zul::QueuedObjectSetTimestamp,
                              zul::QueuedObjectListChange<CZulObjectSetAttributesCmdRep>,
                              zul::QueuedObjectValueChange<CZulObjectAddAttributeCmdRep>,
                              zul::QueuedObjectValueChange<CZulObjectRemoveAttributeCmdRep>,
                              zul::QueuedObjectListChange<CZulObjectSetKeywordsCmdRep>,
                              zul::QueuedObjectValueChange<CZulObjectAddKeywordCmdRep>,
                              zul::QueuedObjectValueChange<CZulObjectRemoveKeywordCmdRep>,
                              zul::QueuedObjectValueChange<CZulObjectRemoveKeywordsCmdRep>,
                              zul::QueuedObjectValueChange<CZulObjectReplaceKeywordCmdRep>,
                              zul::QueuedObjectDeleteLocal, zul::QueuedObjectSetConflict,
                              zul::QueuedObjectRemoveConflict, zul::QueuedObjectDelete, zul::QueuedObjectInsert> {
 public:
  static constexpr const char* kClassName = "CZulObjectLogEntryRep";
  ~CZulObjectLogEntryRep() override;
};

/// A record of a change to an object, as the command log and the queue hold it. The commands make them
/// (commands/object/), each for the server `destination` that its change is for. A record keeps the object's last
/// change and conflict time as this process knows them: the logged forms read them from the object, or keep those
/// that the command read of it, and the queued forms of value, list and protection changes look it up by its
/// identifiers, so that an object that this process does not know raises InvalidObject. The other queued forms look
/// nothing up. Either form may run twice after a crash, to the same end; what the rows become is the command's.
class CZulObjectLogEntry : public CZulLogEntry {
 public:
  CZulObjectLogEntry() = default;
  explicit CZulObjectLogEntry(const CZulLogEntry& entry);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};
