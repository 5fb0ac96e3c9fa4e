#include "commands/object/KeywordCommands.h"

#include <algorithm>

#include <zul/foundation/CZulConflictFreeZone.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulKeyword.h>
#include <zul/types/Predefined.h>
#include <zul/values/CZulOIDException.h>

#include "commands/object/DeleteCommands.h"
#include "commands/object/ObjectNotices.h"
#include "commands/object/ObjectWriters.h"
#include "commands/object/SecurityCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/ValueStatements.h"
#include "objects/CZulObjectRep.h"
#include "objects/ObjectLocal.h"
#include "servers/CZulCommandLog.h"
#include "types/ValueRows.h"

using namespace zul;

namespace {

StoredKey KeyOfType(const CZulKeyword& value) {
  const CZulType type = value.GetType();
  return {type.GetLocationID(), type.GetDataID()};
}

bool IsNative(const CZulKeyword& value) { return NativeSlotOf(value.GetType().GetDataID()).has_value(); }

/// An event whose "_Repeat" values all go leaves the series that they name; UnfileValue takes care of one value.
void LeaveSeries(const CZulObject& object, const CZulObjectRep& data, const CZulType& type) {
  if (type.GetDataID() != CZulKeyword::GetKeywordDIDFromID(Predefined::Repeat)) return;
  for (const CZulKeyword& held : data.m_Keywords) {
    if (held.GetType() == type) UnfileValue(object, held, /*lastOfType=*/false);
  }
}

}  // namespace

bool zul::HoldsValue(const CZulObjectRep& data, const CZulKeyword& value) {
  if (const std::optional<NativeSlot> slot = NativeSlotOf(value.GetType())) {
    return data.HoldsNative(*slot, value);
  }
  return data.m_Keywords.find(value) != data.m_Keywords.end();
}

bool zul::HoldsType(const CZulObjectRep& data, const CZulType& type) {
  if (const std::optional<NativeSlot> slot = NativeSlotOf(type)) return data.HasNative(*slot);
  return std::ranges::any_of(data.m_Keywords, [&](const CZulKeyword& keyword) { return keyword.GetType() == type; });
}

bool zul::HoldsAttribute(const CZulObjectRep& data, const CZulKeyword& attribute) {
  return std::ranges::find(data.m_Attributes, attribute) != data.m_Attributes.end();
}

Locality zul::RowLocality(LocalFlag flag, LID typeLID) {
  return ValueLocality(typeLID, CZulServer::GetLocalLID(),
                       flag == LocalFlag::Conflict ? Locality::ConflictCopy : Locality::RemoteCopy);
}

CZulObjectChangeCmdRep::CZulObjectChangeCmdRep(const CZulObject& object, LocalFlag flag, const CZulDateTime& time)
    : m_LID(object.GetLocationID()),
      m_DID(object.GetDataID()),
      m_Scope(object.GetScope()),
      m_LocalFlag(flag),
      m_LastModified(object.GetLastModified(true)),
      m_Time(time),
      m_ConflictTime(object.GetConflictTime()) {}

CZulObjectChangeCmdRep::CZulObjectChangeCmdRep(LID lid, DID did, Scope scope, LocalFlag flag)
    : m_LID(lid), m_DID(did), m_Scope(scope), m_LocalFlag(flag) {}

CZulObject CZulObjectChangeCmdRep::Object() const { return CZulObject::FindObject(m_LID, m_DID, /*mustExist=*/true); }

CZulObject CZulObjectChangeCmdRep::CheckedObject() const {
  if (IsFromPeer() && !IsLocal(m_LID)) throw CZulException(Error::InvalidObject);
  return Object();
}

void CZulObjectChangeCmdRep::FollowConflict() {
  // Only this server repeats on its copy what the owner has taken; what another server sends is a change of its user's.
  if (IsFromPeer() && m_LocalFlag == LocalFlag::Copy) m_LocalFlag = LocalFlag::Normal;
  if (m_LocalFlag == LocalFlag::Normal && CZulConflictTable::HasConflict(m_LID, m_DID)) {
    m_LocalFlag = LocalFlag::Conflict;
  }
}

// A change that brings its own time and finds it as the conflict time was made here already: a log that is sent again
// after a crash repeats the entry that was under way.
void CZulObjectChangeCmdRep::CheckConflictTime(const CZulObject& object) {
  // What the system changes for others, as booking does, comes when it comes.
  if (CZulConflictFreeZone::IsConflictFreeZone()) return;
  const CZulDateTime current = object.GetConflictTime();
  if (current == m_ConflictTime) return;
  if (!(m_Time == CZulDateTime::NoDate) && current == m_Time) return;
  m_Conflict = true;
  throw CZulException(Error::Conflict);
}

void CZulObjectChangeCmdRep::StampNow() {
  if (m_Time == CZulDateTime::NoDate) m_Time = CZulDateTime();
}

void CZulObjectChangeCmdRep::CheckStale(const CZulObject& object) {
  if (!(object.GetLastModified(true) == m_LastModified)) m_Stale = true;
}

bool CZulObjectChangeCmdRep::TakeConflict(bool firstHop, bool direct) {
  if (!firstHop || direct || !m_Conflict) return false;
  CZulConflictTable::NoteConflict(Object());
  CZulCmd(this).ResetException();
  return true;
}

// Our copy made a replayed change when it was logged, and every change logged after it, so the owner's answer leaves
// it as it is: repeating the change, or loading the owner's version, which has only the entries sent so far, would
// take it back to an older version, and a change made here before the log is empty, which joins the log, would carry
// that version's conflict time to the owner and be refused. The run after the replay brings the owner's version. A
// refusal still moves the change to the conflict copy.
void CZulObjectChangeCmdRep::FollowOwner(const CZulObject& object, const std::function<void()>& mirror) const {
  if (!m_Conflict && CZulCommandLog::IsReplaying(GetDestinationLID())) return;
  FollowOwnersAnswer(object, {.stale = m_Stale, .conflict = m_Conflict}, [&] {
    if (Recurses()) mirror();
  });
}

void CZulObjectChangeCmdRep::HoldObject(const CZulObject& object) {
  ReleaseObject();
  m_Held = object;
  SetLock(new CZulWriteLock(m_Held));
}

void CZulObjectChangeCmdRep::ReleaseObject() {
  Unlock();
  m_Held = CZulObject::NoObject;
}

CZulObjectValueChangeCmdRep::CZulObjectValueChangeCmdRep(const CZulObject& object, const CZulKeyword& value,
                                                         LocalFlag flag, const CZulDateTime& time)
    : CZulObjectChangeCmdRep(object, flag, time), m_Value(value) {}

CZulObjectValueChangeCmdRep::CZulObjectValueChangeCmdRep(LID lid, DID did, Scope scope, const CZulKeyword& value,
                                                         LocalFlag flag)
    : CZulObjectChangeCmdRep(lid, did, scope, flag), m_Value(value) {}

CZulObjectValueChangeCmdRep::CZulObjectValueChangeCmdRep(const CZulObject& object, const CZulKeyword& value,
                                                         LocalFlag flag, const CZulDateTime& time,
                                                         const CZulDateTime& lastModified,
                                                         const CZulDateTime& conflictTime)
    : CZulObjectChangeCmdRep(object, flag, time), m_Value(value) {
  m_LastModified = lastModified;
  m_ConflictTime = conflictTime;
}

LID CZulObjectValueChangeCmdRep::TypeLID() const { return m_Value.GetType().GetLocationID(); }

Locality CZulObjectValueChangeCmdRep::Row() const { return RowLocality(m_LocalFlag, TypeLID()); }

bool CZulObjectValueChangeCmdRep::BeforeExecute(bool firstHop, bool direct) {
  if (Kind().adds) RequireStorable(m_Value);
  const CZulType type = m_Value.GetType();
  const LID typeLID = TypeLID();
  // Also where the change ends: a peer's request has passed no first hop of ours.
  if ((firstHop || direct) && !IsLocal(typeLID) && typeLID != m_LID) {
    throw CZulOIDException(Error::InvalidType, type);
  }
  if (!direct) return true;
  if (Kind().adds && !type.IsValid()) throw CZulOIDException(Error::InvalidType, type);

  const CZulObject object = CheckedObject();
  HoldObject(object);
  RequireRights(object);
  FollowConflict();
  const Presence presence = Find(*CZulObjectOIDRepAccessor(object));
  if (presence == Presence::Nothing) {
    m_Time = m_LastModified;
    ReleaseObject();
    return false;
  }
  if (Kind().isKeyword && !type.IsConflictFree()) CheckConflictTime(object);
  if (presence == Presence::Late) m_Time = m_LastModified;
  StampNow();
  CheckStale(object);
  if (presence != Presence::Goes) ReleaseObject();
  return presence == Presence::Goes;
}

// Before anything changes, as CanAddKeyword and CanRemoveKeyword answer.
void CZulObjectValueChangeCmdRep::RequireRights(const CZulObject& object) const {
  const CZulType type = m_Value.GetType();
  const Form form = Kind();
  if (form.adds) RequireMayChangeValues(object, type, TypeRight::Create);
  if (form.removes && type.IsValid()) RequireMayChangeValues(object, type, TypeRight::Delete);
  if (form.adds && form.removes && !CanReadType(type)) throw CZulSecurityException(Error::NoReadAccess);
}

bool CZulObjectValueChangeCmdRep::QueueRequest() {
  const CZulObject object = Object();
  Prepare(object, *CZulObjectOIDRepReadAccessor(object));
  CZulServer::FindServer(m_LID).CacheCommand(Queued());
  return true;
}

void CZulObjectValueChangeCmdRep::Execute(CZulODBCConnection& database) { Write(database); }

bool CZulObjectValueChangeCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  const ObjectRelease release(*this);
  if (!firstHop && !direct) return done;
  if (!done && !(Kind().isKeyword && TakeConflict(firstHop, direct))) return false;
  const CZulObject object = Object();
  if (!direct) {
    const LocalFlag flag = m_Conflict ? LocalFlag::Conflict : TypeLID() != m_LID ? LocalFlag::Normal : LocalFlag::Copy;
    FollowOwner(object, [&] { Mirror(object, flag); });
    return true;
  }
  Apply(object, *CZulObjectOIDRepWriteAccessor(object));
  if (StampsHere(firstHop, m_LID, TypeLID())) Stamp(object);
  PostObjectChanged(object, Announced());
  return true;
}

void CZulObjectValueChangeCmdRep::Stamp(const CZulObject& object) const {
  const bool movesConflictTime =
      Kind().isKeyword && !m_Value.GetType().IsConflictFree() && !CZulConflictFreeZone::IsConflictFreeZone();
  CZulObjectSetTimestampCmd(object, StampOf(object, m_Time), movesConflictTime ? m_Time : CZulDateTime::NoDate)
      .SendLocal();
  if (!Kind().isKeyword) FileUnderUnfiled(object);
}

/// "_Unfiled" follows the other categories of the object's server, as a change of its own. It is asked for after the
/// copy has changed, so that it sees the categories as they are now.
void CZulObjectValueChangeCmdRep::FileUnderUnfiled(const CZulObject& object) const {
  const CZulServer server = CZulServer::FindServer(m_LID);
  if (server.IsNull()) return;
  const CZulAttribute unfiled(CZulKeyword::Unfiled, server);
  const CZulAttributeList attributes = CZulObjectOIDRepReadAccessor(object)->m_Attributes;
  switch (attributes.CheckUnfiled(server)) {
    case CZulAttributeList::UnfiledAdd:
      CZulObjectAddAttributeCmd(object, unfiled, m_LocalFlag, m_Time).SendLocal();
      break;
    case CZulAttributeList::UnfiledRemove:
      CZulObjectRemoveAttributeCmd(object, unfiled, m_LocalFlag, m_Time).SendLocal();
      break;
    case CZulAttributeList::UnfiledNoChange: break;
  }
}

ObjectHead CZulObjectValueChangeCmdRep::HeadFor(LID destination) const {
  return ObjectHead::For(destination, m_LID, m_LID, m_DID, m_Scope, ObjectHead::ModeOf(m_LocalFlag));
}

void CZulObjectValueChangeCmdRep::Log() {
  if (GetDestinationLID() == CZulServer::GetLocalLID()) return;
  CZulServer::FindServer(GetDestinationLID()).AddEntry(Logged());
}

// Adding a category.

// Whatever the hop: a second hop that added it again would store it twice.
auto CZulObjectAddAttributeCmdRep::Find(const CZulObjectRep& data) const -> Presence {
  return HoldsAttribute(data, m_Value) ? Presence::Nothing : Presence::Goes;
}

void CZulObjectAddAttributeCmdRep::Write(CZulODBCConnection& database) const {
  InsertObjectValue(database, {m_LID, m_DID}, StoredTypeOf(m_Value), m_Value, Row());
}

void CZulObjectAddAttributeCmdRep::Apply(const CZulObject& object, CZulObjectRep& data) const {
  if (HoldsAttribute(data, m_Value)) return;
  data.m_Attributes.push_back(m_Value);
  FileValue(object, m_Value);
}

// Removing a category.

auto CZulObjectRemoveAttributeCmdRep::Find(const CZulObjectRep& data) const -> Presence {
  return HoldsAttribute(data, m_Value) ? Presence::Goes : Presence::Late;
}

void CZulObjectRemoveAttributeCmdRep::Prepare(const CZulObject& /*object*/, const CZulObjectRep& data) {
  // The row goes by its stored sequence.
  if (const auto stored = std::ranges::find(data.m_Attributes, m_Value); stored != data.m_Attributes.end()) {
    m_Value = *stored;
  }
}

void CZulObjectRemoveAttributeCmdRep::Write(CZulODBCConnection& database) const {
  CZulObjectDeleteValueCmd(m_LID, m_DID, m_Value).RunOn(database);
}

void CZulObjectRemoveAttributeCmdRep::Apply(const CZulObject& object, CZulObjectRep& data) const {
  const auto stored = std::ranges::find(data.m_Attributes, m_Value);
  if (stored == data.m_Attributes.end()) return;
  data.m_Attributes.erase(stored);
  UnfileValue(object, m_Value, /*lastOfType=*/true);
}

// Adding a value.

auto CZulObjectAddKeywordCmdRep::Find(const CZulObjectRep& data) const -> Presence {
  return HoldsValue(data, m_Value) ? Presence::Nothing : Presence::Goes;
}

// A copy takes the sequence that the owner gave.
void CZulObjectAddKeywordCmdRep::Prepare(const CZulObject& object, const CZulObjectRep& data) {
  if (IsNative(m_Value) || m_LocalFlag == LocalFlag::Copy) return;
  m_Value.SetSequence(data.NextSequence(m_Value.GetType()));
  static_cast<void>(object);
}

void CZulObjectAddKeywordCmdRep::Write(CZulODBCConnection& database) const {
  if (IsNative(m_Value)) {
    WriteNativeKeyword(database, {m_LID, m_DID}, m_Value);
  } else {
    InsertObjectValue(database, {m_LID, m_DID}, StoredTypeOf(m_Value), m_Value, Row());
  }
}

void CZulObjectAddKeywordCmdRep::Apply(const CZulObject& object, CZulObjectRep& data) const {
  if (const std::optional<NativeSlot> slot = NativeSlotOf(m_Value.GetType()); slot && data.HasNative(*slot)) {
    UnfileValue(object, data.GetNative(*slot), /*lastOfType=*/false);
  }
  AddKeywordLocally(object, data, m_Value);
  FileValue(object, m_Value);
}

// Removing a value.

auto CZulObjectRemoveKeywordCmdRep::Find(const CZulObjectRep& data) const -> Presence {
  return HoldsValue(data, m_Value) ? Presence::Goes : Presence::Nothing;
}

void CZulObjectRemoveKeywordCmdRep::Prepare(const CZulObject& /*object*/, const CZulObjectRep& data) {
  if (IsNative(m_Value)) return;
  if (const auto stored = data.m_Keywords.find(m_Value); stored != data.m_Keywords.end()) m_Value = *stored;
}

void CZulObjectRemoveKeywordCmdRep::Write(CZulODBCConnection& database) const {
  if (IsNative(m_Value)) {
    ClearNativeKeyword(database, {m_LID, m_DID}, m_Value.GetType().GetDataID());
  } else {
    CZulObjectDeleteValueCmd(m_LID, m_DID, m_Value).RunOn(database);
  }
}

void CZulObjectRemoveKeywordCmdRep::Apply(const CZulObject& object, CZulObjectRep& data) const {
  if (!RemoveKeywordLocally(data, m_Value)) return;
  UnfileValue(object, m_Value, /*lastOfType=*/!HoldsType(data, m_Value.GetType()));
}

// Removing every value of a type.

auto CZulObjectRemoveKeywordsCmdRep::Find(const CZulObjectRep& data) const -> Presence {
  return HoldsType(data, m_Value.GetType()) ? Presence::Goes : Presence::Late;
}

void CZulObjectRemoveKeywordsCmdRep::Write(CZulODBCConnection& database) const {
  if (IsNative(m_Value)) {
    ClearNativeKeyword(database, {m_LID, m_DID}, m_Value.GetType().GetDataID());
  } else {
    database.Borrow<CZulODBCObjectDeleteValuesOfTypeStatement>().Execute({m_LID, m_DID}, KeyOfType(m_Value));
  }
}

void CZulObjectRemoveKeywordsCmdRep::Apply(const CZulObject& object, CZulObjectRep& data) const {
  if (const std::optional<NativeSlot> slot = NativeSlotOf(m_Value.GetType()); slot && data.HasNative(*slot)) {
    UnfileValue(object, data.GetNative(*slot), /*lastOfType=*/true);
  } else {
    UnfileValue(object, m_Value, /*lastOfType=*/true);
  }
  LeaveSeries(object, data, m_Value.GetType());
  RemoveKeywordsLocally(data, m_Value);
}

// Replacing the values of a type by one.

// The value is the only one of its type, so it starts the numbering again. A copy takes the owner's sequence.
void CZulObjectReplaceKeywordCmdRep::Prepare(const CZulObject& /*object*/, const CZulObjectRep& /*data*/) {
  if (IsNative(m_Value) || m_LocalFlag == LocalFlag::Copy) return;
  m_Value.SetSequence(0);
}

void CZulObjectReplaceKeywordCmdRep::Write(CZulODBCConnection& database) const {
  if (IsNative(m_Value)) {
    WriteNativeKeyword(database, {m_LID, m_DID}, m_Value);
    return;
  }
  Transaction transaction(database);
  database.Borrow<CZulODBCObjectDeleteValuesOfTypeStatement>().Execute({m_LID, m_DID}, KeyOfType(m_Value));
  InsertObjectValue(database, {m_LID, m_DID}, StoredTypeOf(m_Value), m_Value, Row());
  transaction.Commit();
}

void CZulObjectReplaceKeywordCmdRep::Apply(const CZulObject& object, CZulObjectRep& data) const {
  if (const std::optional<NativeSlot> slot = NativeSlotOf(m_Value.GetType()); slot && data.HasNative(*slot)) {
    UnfileValue(object, data.GetNative(*slot), /*lastOfType=*/false);
  }
  LeaveSeries(object, data, m_Value.GetType());
  RemoveKeywordsLocally(data, m_Value);
  AddKeywordLocally(object, data, m_Value);
  FileValue(object, m_Value);
}
