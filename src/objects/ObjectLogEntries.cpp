/*
 * Names the operations of object change records, fills the heads of those records and limits what
 * a `CZulObjectLogEntry` can hold.
 */
#include "objects/ObjectLogEntries.h"

#include "commands/object/ObjectRecords.h"

using namespace zul;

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
  // Reached only by a number outside the enum, such as one cast from stored bytes.
  return "Unknown";
}

ObjectHead ObjectHead::For(LID destination, LID server, LID lid, DID did, Scope scope, int32_t mode) {
  ObjectHead head;
  // Assigning through the base reference fills only the `LogHead` part. `localUsers`, `op` and
  // `form` keep their defaults here, so whoever makes the record must set them.
  static_cast<LogHead&>(head) = LogHead::For(destination, server);
  head.mode = mode;
  head.lid = lid;
  head.did = did;
  head.scope = scope;
  return head;
}

CZulObject ObjectHead::Object() const { return CZulObject(CZulOID::MakeOID(lid, did, scope)); }

// Defined here, after `ObjectRecords.h`, because the class's header only declares the record
// types.
CZulObjectLogEntryRep::~CZulObjectLogEntryRep() = default;

CZulObjectLogEntry::CZulObjectLogEntry(const CZulLogEntry& entry) : CZulLogEntry(entry) {}

bool CZulObjectLogEntry::CanHold(const CZulRep& rep) const {
  // The test goes by the dynamic type, so a rep of another log entry class is refused.
  return dynamic_cast<const CZulObjectLogEntryRep*>(&rep) != nullptr;
}
