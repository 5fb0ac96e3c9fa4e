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

/// A new access list or owner, with the object's times and the change's own between them.
template <ObjectOp kOperation, class Value>
struct ObjectSecurityRecord {
  static constexpr ObjectOp kOp = kOperation;

  Value value{};
  CZulDateTime lastModified;
  CZulDateTime time;
  CZulDateTime conflictTime;

  void Fields(auto& wire) { wire(value, lastModified, time, conflictTime); }
};

/// A value or a list of them. The logged form also has the time of the change, after the object's times.
template <ObjectOp kOperation, class Value>
struct ObjectValueRecord {
  static constexpr ObjectOp kOp = kOperation;

  Value value{};
  CZulDateTime lastModified;
  CZulDateTime conflictTime;
};

template <ObjectOp kOperation, class Value>
struct LoggedObjectSecurity : ObjectSecurityRecord<kOperation, Value> {
  void Replay(const ObjectHead& head) const;
};

template <ObjectOp kOperation, class Value>
struct QueuedObjectSecurity : ObjectSecurityRecord<kOperation, Value> {
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

template <ObjectOp kOperation, class Value>
struct LoggedObjectValue : ObjectValueRecord<kOperation, Value> {
  CZulDateTime time;

  void Fields(auto& wire) { wire(this->value, this->lastModified, this->conflictTime, time); }
  void Replay(const ObjectHead& head) const;
};

template <ObjectOp kOperation, class Value>
struct QueuedObjectValue : ObjectValueRecord<kOperation, Value> {
  void Fields(auto& wire) { wire(this->value, this->lastModified, this->conflictTime); }
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

/// An operation that needs nothing but the object's identifiers.
template <ObjectOp kOperation>
struct LoggedObjectBare {
  static constexpr ObjectOp kOp = kOperation;

  void Fields(auto& /*wire*/) {}
  void Replay(const ObjectHead& head) const;
};

template <ObjectOp kOperation>
struct QueuedObjectBare {
  static constexpr ObjectOp kOp = kOperation;

  void Fields(auto& /*wire*/) {}
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

using LoggedObjectSetACL = LoggedObjectSecurity<ObjectOp::SetACL, CZulACL>;
using LoggedObjectSetOwner = LoggedObjectSecurity<ObjectOp::SetOwner, OIDKey>;
using LoggedObjectSetAttributes = LoggedObjectValue<ObjectOp::SetAttributes, CZulAttributeList>;
using LoggedObjectSetKeywords = LoggedObjectValue<ObjectOp::SetKeywords, CZulKeywordList>;
using LoggedObjectDelete = LoggedObjectBare<ObjectOp::Delete>;

/// The records of a change of one value, which the command `Command` makes, and which name it: the logged one sends
/// the change again, the queued one writes its rows (commands/object/KeywordCommands.h).
template <class Command>
struct LoggedObjectValueChange;
template <class Command>
struct QueuedObjectValueChange;

/// The object in its full form, so that the insert can be repeated from nothing. It is read as a detached copy: the
/// object here has had the changes that were logged after it, and reading the log must not undo them.
struct LoggedObjectInsert {
  static constexpr ObjectOp kOp = ObjectOp::Insert;

  CZulObject object;

  void Fields(auto& wire) { wire(AsCopy(object)); }
  void Replay(const ObjectHead& head) const;
};

using QueuedObjectSetACL = QueuedObjectSecurity<ObjectOp::SetACL, CZulACL>;
using QueuedObjectSetOwner = QueuedObjectSecurity<ObjectOp::SetOwner, OIDKey>;
using QueuedObjectSetAttributes = QueuedObjectValue<ObjectOp::SetAttributes, CZulAttributeList>;
using QueuedObjectSetKeywords = QueuedObjectValue<ObjectOp::SetKeywords, CZulKeywordList>;
using QueuedObjectDeleteLocal = QueuedObjectBare<ObjectOp::DeleteLocal>;
using QueuedObjectRemoveConflict = QueuedObjectBare<ObjectOp::RemoveConflict>;
using QueuedObjectDelete = QueuedObjectBare<ObjectOp::Delete>;

/// The user who stamps the object, its last change as it was known, and the two new times.
struct QueuedObjectSetTimestamp {
  static constexpr ObjectOp kOp = ObjectOp::SetTimestamp;

  RecordedOID user{};
  CZulDateTime lastModified;
  CZulDateTime modified;
  CZulDateTime conflictTime;

  void Fields(auto& wire) { wire(user, lastModified, modified, conflictTime); }
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

struct QueuedObjectSetConflict {
  static constexpr ObjectOp kOp = ObjectOp::SetConflict;

  int32_t first = 0;
  int32_t second = 0;

  void Fields(auto& wire) { wire(first, second); }
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

/// A detached copy of the object and what its insert command has split off it.
struct QueuedObjectInsert {
  static constexpr ObjectOp kOp = ObjectOp::Insert;

  CZulObject object;
  CZulDateTime timestamp;
  CZulDateTime conflictTime;
  DID modifier = 0;
  CZulKeywordList firstKeywords;
  CZulKeywordList secondKeywords;
  CZulAttributeList firstAttributes;
  CZulAttributeList secondAttributes;

  void Fields(auto& wire) {
    wire(AsCopy(object), timestamp, conflictTime, modifier, firstKeywords, secondKeywords, firstAttributes,
         secondAttributes);
  }
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

}  // namespace zul

class CZulObjectLogEntryRep final
    : public CZulLogEntryRepT<
          CZulObjectLogEntryRep, zul::ObjectHead, zul::LoggedObjectSetACL, zul::LoggedObjectSetOwner,
          zul::LoggedObjectSetAttributes, zul::LoggedObjectValueChange<CZulObjectAddAttributeCmdRep>,
          zul::LoggedObjectValueChange<CZulObjectRemoveAttributeCmdRep>, zul::LoggedObjectSetKeywords,
          zul::LoggedObjectValueChange<CZulObjectAddKeywordCmdRep>,
          zul::LoggedObjectValueChange<CZulObjectRemoveKeywordCmdRep>,
          zul::LoggedObjectValueChange<CZulObjectRemoveKeywordsCmdRep>,
          zul::LoggedObjectValueChange<CZulObjectReplaceKeywordCmdRep>, zul::LoggedObjectDelete,
          zul::LoggedObjectInsert, zul::QueuedObjectSetACL, zul::QueuedObjectSetOwner, zul::QueuedObjectSetTimestamp,
          zul::QueuedObjectSetAttributes, zul::QueuedObjectValueChange<CZulObjectAddAttributeCmdRep>,
          zul::QueuedObjectValueChange<CZulObjectRemoveAttributeCmdRep>, zul::QueuedObjectSetKeywords,
          zul::QueuedObjectValueChange<CZulObjectAddKeywordCmdRep>,
          zul::QueuedObjectValueChange<CZulObjectRemoveKeywordCmdRep>,
          zul::QueuedObjectValueChange<CZulObjectRemoveKeywordsCmdRep>,
          zul::QueuedObjectValueChange<CZulObjectReplaceKeywordCmdRep>, zul::QueuedObjectDeleteLocal,
          zul::QueuedObjectSetConflict, zul::QueuedObjectRemoveConflict, zul::QueuedObjectDelete,
          zul::QueuedObjectInsert> {
 public:
  static constexpr const char* kClassName = "CZulObjectLogEntryRep";
  ~CZulObjectLogEntryRep() override;
};

/// The records of changes to objects, made by the commands that carry them. `destination` is the server that the
/// change is for. A record keeps the object's last change and conflict time as this process knows them: the logged
/// forms read them from the object, and the queued forms of value, list and protection changes look it up by its
/// identifiers, so that an object that this process does not know raises InvalidObject. The other queued forms look
/// nothing up. Either form may run twice after a crash, to the same end; what the rows become is the command's.
class CZulObjectLogEntry : public CZulLogEntry {
 public:
  CZulObjectLogEntry() = default;
  explicit CZulObjectLogEntry(const CZulLogEntry& entry);

  // Logged. A change for a server that is off line; replaying it sends the change there. A `destination` of 0 is the
  // object's server.

  static CZulObjectLogEntry MakeSetACL(zul::LID destination, const CZulObject& object, const CZulACL& acl,
                                       const CZulDateTime& time);
  static CZulObjectLogEntry MakeSetOwner(zul::LID destination, const CZulObject& object, const CZulUser& owner,
                                         const CZulDateTime& time);
  static CZulObjectLogEntry MakeSetAttributes(zul::LID destination, const CZulObject& object,
                                              const CZulAttributeList& attributes, const CZulDateTime& time,
                                              int32_t mode);
  static CZulObjectLogEntry MakeSetKeywords(zul::LID destination, const CZulObject& object,
                                            const CZulKeywordList& keywords, const CZulDateTime& time, int32_t mode);
  static CZulObjectLogEntry MakeDelete(zul::LID destination, const CZulObject& object);
  /// By its key: a handle of an object that was deleted here names none any longer.
  static CZulObjectLogEntry MakeDelete(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope);
  /// `value` is that of the insert command.
  static CZulObjectLogEntry MakeInsert(zul::LID destination, const CZulObject& object, int32_t value);

  // Queued. A change to our database, which the queue's writer makes.

  static CZulObjectLogEntry MakeSetACLRequest(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope,
                                              const CZulACL& acl, const CZulDateTime& time);
  static CZulObjectLogEntry MakeSetOwnerRequest(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope,
                                                const CZulUser& owner, const CZulDateTime& time);
  /// The user stamps the object as modified and, unless NoDate, in conflict from that time.
  static CZulObjectLogEntry MakeSetTimestampRequest(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope,
                                                    const CZulUser& user, const CZulDateTime& modified,
                                                    const CZulDateTime& conflictTime);
  static CZulObjectLogEntry MakeSetAttributesRequest(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope,
                                                     const CZulAttributeList& attributes, int32_t mode);
  static CZulObjectLogEntry MakeSetKeywordsRequest(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope,
                                                   const CZulKeywordList& keywords, int32_t mode);
  static CZulObjectLogEntry MakeDeleteLocalRequest(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope);
  /// These two look nothing up, and are headed with the users on the local server.
  static CZulObjectLogEntry MakeSetConflictRequest(zul::LID destination, zul::LID lid, zul::DID did, int32_t first,
                                                   int32_t second);
  static CZulObjectLogEntry MakeRemoveConflictRequest(zul::LID destination, zul::LID lid, zul::DID did);
  static CZulObjectLogEntry MakeDeleteRequest(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope);
  /// `modifier` is the DID of the user who last changed the object.
  static CZulObjectLogEntry MakeInsertRequest(zul::LID destination, const CZulObject& object,
                                              const CZulKeywordList& firstKeywords,
                                              const CZulKeywordList& secondKeywords,
                                              const CZulAttributeList& firstAttributes,
                                              const CZulAttributeList& secondAttributes, int32_t value,
                                              const CZulDateTime& timestamp, const CZulDateTime& conflictTime,
                                              zul::DID modifier);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};
