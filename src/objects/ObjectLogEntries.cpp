#include "objects/ObjectLogEntries.h"

#include <zul/servers/CZulServer.h>

#include "commands/object/DeleteCommands.h"
#include "commands/object/InsertCommands.h"
#include "commands/object/KeywordCommands.h"
#include "commands/object/ListCommands.h"
#include "commands/object/SecurityCommands.h"
#include "database/statements/ObjectStatements.h"

using namespace zul;

namespace {

using Rep = CZulObjectLogEntryRep;

ObjectHead HeadFor(LID destination, LID lid, DID did, Scope scope, int32_t mode) {
  return ObjectHead::For(destination, lid, lid, did, scope, mode);
}

/// A command that makes its record before it is sent does not know its destination yet: that is the object's server.
ObjectHead HeadFor(LID destination, const CZulObject& object, int32_t mode) {
  const LID lid = object.GetLocationID();
  return HeadFor(destination != 0 ? destination : lid, lid, object.GetDataID(), object.GetScope(), mode);
}

/// The object's times as this process knows them.
struct Times {
  CZulDateTime lastModified;
  CZulDateTime conflictTime;
};

Times TimesOf(const CZulObject& object) { return {object.GetLastModified(/*fetch=*/true), object.GetConflictTime()}; }

Times TimesOf(LID lid, DID did) { return TimesOf(CZulObject::FindObject(lid, did, /*mustExist=*/true)); }

template <class Record>
CZulObjectLogEntry Logged(const ObjectHead& head, const Record& record) {
  return CZulObjectLogEntry(Rep::Logged(head, record));
}

template <class Record>
CZulObjectLogEntry Queued(const ObjectHead& head, const Record& record) {
  return CZulObjectLogEntry(Rep::Queued(head, record));
}

template <class Record>
CZulObjectLogEntry LogSecurity(LID destination, const CZulObject& object, const auto& value, const CZulDateTime& time) {
  const Times times = TimesOf(object);
  return Logged(HeadFor(destination, object, ObjectHead::kLoggedMode),
                Record{{value, times.lastModified, time, times.conflictTime}});
}

template <class Record>
CZulObjectLogEntry LogValue(LID destination, const CZulObject& object, const auto& value, const CZulDateTime& time,
                            int32_t mode) {
  const Times times = TimesOf(object);
  return Logged(HeadFor(destination, object, mode), Record{{value, times.lastModified, times.conflictTime}, time});
}

template <class Record>
CZulObjectLogEntry QueueSecurity(LID destination, LID lid, DID did, Scope scope, const auto& value,
                                 const CZulDateTime& time) {
  const Times times = TimesOf(lid, did);
  return Queued(HeadFor(destination, lid, did, scope, ObjectHead::kQueuedMode),
                Record{{value, times.lastModified, time, times.conflictTime}});
}

template <class Record>
CZulObjectLogEntry QueueValue(LID destination, LID lid, DID did, Scope scope, const auto& value, int32_t mode) {
  const Times times = TimesOf(lid, did);
  return Queued(HeadFor(destination, lid, did, scope, mode), Record{{value, times.lastModified, times.conflictTime}});
}

OIDKey KeyOf(const CZulUser& user) { return {user.GetLocationID(), user.GetDataID()}; }

}  // namespace

std::string_view zul::OperationName(ObjectOp op) {
  switch (op) {
    case ObjectOp::SetACL: return "SetACL";
    case ObjectOp::SetOwner: return "SetOwner";
    case ObjectOp::SetTimestamp: return "SetTimestamp";
    case ObjectOp::SetAttributes: return "SetAttributes";
    case ObjectOp::AddAttribute: return "AddAttribute";
    case ObjectOp::RemoveAttribute: return "RemoveAttribute";
    case ObjectOp::SetKeywords: return "SetKeywords";
    case ObjectOp::AddKeyword: return "AddKeyword";
    case ObjectOp::RemoveKeyword: return "RemoveKeyword";
    case ObjectOp::RemoveKeywords: return "RemoveKeywords";
    case ObjectOp::ReplaceKeyword: return "ReplaceKeyword";
    case ObjectOp::DeleteLocal: return "DeleteLocal";
    case ObjectOp::SetConflict: return "SetConflict";
    case ObjectOp::RemoveConflict: return "RemoveConflict";
    case ObjectOp::Delete: return "Delete";
    case ObjectOp::Insert: return "Insert";
  }
  return "Unknown";
}

ObjectHead ObjectHead::For(LID destination, LID server, LID lid, DID did, Scope scope, int32_t mode) {
  ObjectHead head;
  static_cast<LogHead&>(head) = LogHead::For(destination, server);
  head.mode = mode;
  head.lid = lid;
  head.did = did;
  head.scope = scope;
  return head;
}

CZulObject ObjectHead::Object() const { return CZulObject(CZulOID::MakeOID(lid, did, scope)); }

CZulObjectLogEntryRep::~CZulObjectLogEntryRep() = default;

CZulObjectLogEntry::CZulObjectLogEntry(const CZulLogEntry& entry) : CZulLogEntry(entry) {}

bool CZulObjectLogEntry::CanHold(const CZulRep& rep) const {
  return dynamic_cast<const CZulObjectLogEntryRep*>(&rep) != nullptr;
}

CZulObjectLogEntry CZulObjectLogEntry::MakeSetACL(LID destination, const CZulObject& object, const CZulACL& acl,
                                                  const CZulDateTime& time) {
  return LogSecurity<LoggedObjectSetACL>(destination, object, acl, time);
}

CZulObjectLogEntry CZulObjectLogEntry::MakeSetOwner(LID destination, const CZulObject& object, const CZulUser& owner,
                                                    const CZulDateTime& time) {
  return LogSecurity<LoggedObjectSetOwner>(destination, object, KeyOf(owner), time);
}

CZulObjectLogEntry CZulObjectLogEntry::MakeSetAttributes(LID destination, const CZulObject& object,
                                                         const CZulAttributeList& attributes, const CZulDateTime& time,
                                                         int32_t mode) {
  return LogValue<LoggedObjectSetAttributes>(destination, object, attributes, time, mode);
}

CZulObjectLogEntry CZulObjectLogEntry::MakeSetKeywords(LID destination, const CZulObject& object,
                                                       const CZulKeywordList& keywords, const CZulDateTime& time,
                                                       int32_t mode) {
  return LogValue<LoggedObjectSetKeywords>(destination, object, keywords, time, mode);
}

CZulObjectLogEntry CZulObjectLogEntry::MakeDelete(LID destination, const CZulObject& object) {
  return Logged(HeadFor(destination, object, ObjectHead::kLoggedMode), LoggedObjectDelete{});
}

CZulObjectLogEntry CZulObjectLogEntry::MakeDelete(LID destination, LID lid, DID did, Scope scope) {
  return Logged(HeadFor(destination != 0 ? destination : lid, lid, did, scope, ObjectHead::kLoggedMode),
                LoggedObjectDelete{});
}

CZulObjectLogEntry CZulObjectLogEntry::MakeInsert(LID destination, const CZulObject& object, int32_t value) {
  return Logged(HeadFor(destination, object, value), LoggedObjectInsert{object});
}

CZulObjectLogEntry CZulObjectLogEntry::MakeSetACLRequest(LID destination, LID lid, DID did, Scope scope,
                                                         const CZulACL& acl, const CZulDateTime& time) {
  return QueueSecurity<QueuedObjectSetACL>(destination, lid, did, scope, acl, time);
}

CZulObjectLogEntry CZulObjectLogEntry::MakeSetOwnerRequest(LID destination, LID lid, DID did, Scope scope,
                                                           const CZulUser& owner, const CZulDateTime& time) {
  return QueueSecurity<QueuedObjectSetOwner>(destination, lid, did, scope, KeyOf(owner), time);
}

CZulObjectLogEntry CZulObjectLogEntry::MakeSetTimestampRequest(LID destination, LID lid, DID did, Scope scope,
                                                               const CZulUser& user, const CZulDateTime& modified,
                                                               const CZulDateTime& conflictTime) {
  const Times times = TimesOf(lid, did);
  return Queued(HeadFor(destination, lid, did, scope, ObjectHead::kQueuedMode),
                QueuedObjectSetTimestamp{RecordedOID::Of(user), times.lastModified, modified, conflictTime});
}

CZulObjectLogEntry CZulObjectLogEntry::MakeSetAttributesRequest(LID destination, LID lid, DID did, Scope scope,
                                                                const CZulAttributeList& attributes, int32_t mode) {
  return QueueValue<QueuedObjectSetAttributes>(destination, lid, did, scope, attributes, mode);
}

CZulObjectLogEntry CZulObjectLogEntry::MakeSetKeywordsRequest(LID destination, LID lid, DID did, Scope scope,
                                                              const CZulKeywordList& keywords, int32_t mode) {
  return QueueValue<QueuedObjectSetKeywords>(destination, lid, did, scope, keywords, mode);
}

CZulObjectLogEntry CZulObjectLogEntry::MakeDeleteLocalRequest(LID destination, LID lid, DID did, Scope scope) {
  return Queued(HeadFor(destination, lid, did, scope, ObjectHead::kQueuedMode), QueuedObjectDeleteLocal{});
}

CZulObjectLogEntry CZulObjectLogEntry::MakeSetConflictRequest(LID destination, LID lid, DID did, int32_t first,
                                                              int32_t second) {
  return Queued(
      ObjectHead::For(destination, CZulServer::GetLocalLID(), lid, did, Scope::NoScope, ObjectHead::kQueuedMode),
      QueuedObjectSetConflict{first, second});
}

CZulObjectLogEntry CZulObjectLogEntry::MakeRemoveConflictRequest(LID destination, LID lid, DID did) {
  return Queued(
      ObjectHead::For(destination, CZulServer::GetLocalLID(), lid, did, Scope::NoScope, ObjectHead::kQueuedMode),
      QueuedObjectRemoveConflict{});
}

CZulObjectLogEntry CZulObjectLogEntry::MakeDeleteRequest(LID destination, LID lid, DID did, Scope scope) {
  return Queued(HeadFor(destination, lid, did, scope, ObjectHead::kQueuedMode), QueuedObjectDelete{});
}

CZulObjectLogEntry CZulObjectLogEntry::MakeInsertRequest(LID destination, const CZulObject& object,
                                                         const CZulKeywordList& firstKeywords,
                                                         const CZulKeywordList& secondKeywords,
                                                         const CZulAttributeList& firstAttributes,
                                                         const CZulAttributeList& secondAttributes, int32_t value,
                                                         const CZulDateTime& timestamp,
                                                         const CZulDateTime& conflictTime, DID modifier) {
  return Queued(HeadFor(destination, object, value),
                QueuedObjectInsert{object, timestamp, conflictTime, modifier, firstKeywords, secondKeywords,
                                   firstAttributes, secondAttributes});
}

namespace zul {
namespace {

/// Our copy holds the list already, so the object's server takes the differences from its own version.
template <class Command, class Record>
void SendList(const ObjectHead& head, const Record& record) {
  Command(head.Object(), record.value, record.time, record.conflictTime).Send(head.destination);
}

template <class Command, class Record>
void SendProtection(const ObjectHead& head, const Record& record, const auto& value) {
  Command(head.Object(), value, record.time, record.lastModified, record.conflictTime).Send(head.destination);
}

}  // namespace

template <>
void LoggedObjectSetACL::Replay(const ObjectHead& head) const {
  SendProtection<CZulObjectSetACLCmd>(head, *this, value);
}

template <>
void LoggedObjectSetOwner::Replay(const ObjectHead& head) const {
  SendProtection<CZulObjectSetOwnerCmd>(head, *this, CZulUser(CZulOID::MakeOID(value.lid, value.did, Scope::User)));
}

template <>
void LoggedObjectSetAttributes::Replay(const ObjectHead& head) const {
  SendList<CZulObjectSetAttributesCmd>(head, *this);
}

template <>
void LoggedObjectSetKeywords::Replay(const ObjectHead& head) const {
  SendList<CZulObjectSetKeywordsCmd>(head, *this);
}

// By the recorded key: our copy was deleted when the delete was logged, and while a handle of it lives on, a handle
// made from the key is that one, which names no object.
template <>
void LoggedObjectDelete::Replay(const ObjectHead& head) const {
  CZulObjectDeleteCmd(head.lid, head.did, head.scope).Send(head.destination);
}

// Our copy was made when the insert was logged, and has what followed it.
void LoggedObjectInsert::Replay(const ObjectHead& head) const {
  CZulObjectInsertCmd(object, head.InsertLocality(), object.GetLastModified(/*fetch=*/false))
      .WithoutRecursion()
      .Send(head.destination);
}

// The access list and the owner are one column each.

template <>
void QueuedObjectSetACL::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  database.Borrow<CZulODBCObjectSetACLStatement>().Execute(time, value.Encode(), {head.lid, head.did});
}

template <>
void QueuedObjectSetOwner::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  database.Borrow<CZulODBCObjectSetOwnerStatement>().Execute(time, value.did, {head.lid, head.did});
}

void QueuedObjectSetTimestamp::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectSetTimestampCmd(head.lid, head.did, head.scope, StoredKey{user.lid, user.did}, modified, conflictTime)
      .RunOn(database);
}

template <>
void QueuedObjectSetAttributes::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectSetAttributesCmd(head.lid, head.did, head.scope, value, head.Flag()).RunOn(database);
}

template <>
void QueuedObjectSetKeywords::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectSetKeywordsCmd(head.lid, head.did, head.scope, value, head.Flag()).RunOn(database);
}

template <>
void QueuedObjectDeleteLocal::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectDeleteLocalCmd(head.lid, head.did, head.scope).RunOn(database);
}

void QueuedObjectSetConflict::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectSetConflictCmd(head.lid, head.did, static_cast<Locality>(first), static_cast<Locality>(second))
      .RunOn(database);
}

template <>
void QueuedObjectRemoveConflict::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectRemoveConflictCmd(head.lid, head.did).RunOn(database);
}

template <>
void QueuedObjectDelete::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectDeleteCmd(head.lid, head.did, head.scope).RunOn(database);
}

void QueuedObjectInsert::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectInsertCmd(object, firstKeywords, secondKeywords, firstAttributes, secondAttributes, head.InsertLocality(),
                      timestamp, conflictTime, modifier)
      .RunOn(database);
}

}  // namespace zul
