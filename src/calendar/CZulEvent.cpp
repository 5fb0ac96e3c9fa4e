/*
 * Keeps the fields of an event as keywords on its object: the setters replace or remove a keyword,
 * and the getters look it up, by slot or by predefined type, with a default where it is missing.
 * The reminder fields are written and read with the local server, the fields that go through
 * EventServer with the event's own. A change of time reaches beyond the event: SetDateTime
 * recomputes the reminder, and then FollowTheTime frees or books others' calendars. Assigning a
 * temporary event to a stored one ends in the same step, so a draft touches nobody's calendar
 * until then.
 */
#include <zul/calendar/CZulEvent.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulString.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulDateTimeRange.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "calendar/CZulEventOIDRep.h"
#include "calendar/EventFields.h"
#include "commands/object/InsertCommands.h"
#include "objects/ObjectCopy.h"
#include "objects/ObjectListTemplates.h"
#include "objects/ObjectLocal.h"
#include "types/KeywordKinds.h"
#include "values/OIDTemplates.h"

using namespace zul;

// Has to stand before the instantiations below: a static member specialized after its first
// implicit instantiation makes the program ill-formed.
template <>
const CZulClassInfo CZulListRep<CZulEvent>::kClassInfo = Register("CZulListRep_CZulEvent");
template class CZulList<CZulEvent>;
template class CZulOIDListT<CZulEvent>;
template class CZulOIDReferenceT<CZulEvent>;
template class CZulObjectListT<CZulEvent>;

namespace {

const OIDKind kEvents = OIDKind::Of<CZulEventOIDRep>({Scope::Event}, &CZulObject::Verify);

/// What the dump calls each type.
constexpr const char* kTypeNames[] = {"Appointment", "Banner",        "Call",  "Holiday",    "Meeting",
                                      "Note",        "Special event", "To-do", "Sticky note"};

// The table is indexed by the number of the type, so its order must follow the enumeration. There
// are nine names: 0 to 8 find one, while -1 or 9 gives the text for an unknown type instead of a
// read outside the array.
const char* EventTypeName(CZulEvent::EventType type) {
  const int index = static_cast<int>(type);
  return index >= 0 && index < static_cast<int>(std::size(kTypeNames)) ? kTypeNames[index] : "Unknown event type";
}

/// The value in the slot of the event's row, which takes the right to read it.
CZulKeyword ReadNative(const CZulEvent& event, Predefined id, NativeSlot slot) {
  // An event without a server raises InvalidServer here, so the getters built on this function
  // fail for it rather than return their default.
  const CZulType type = TypeOfPredefined(EventServer(event), id);
  const CZulObjectOIDRepReadAccessor data(event);
  // The right is asked for before the slot is looked at, so a refusal does not depend on whether
  // the event has the value.
  RequireReadValue(event, *data, type);
  return data->GetNative(slot);
}

/// What a move of a stored event does to others' calendars. Booking locks the blockable before the event, so the
/// caller holds no lock on the event.
void FollowTheTime(const CZulEvent& event, const CZulDateTimeRange& range) {
  // A range from 10:00 to 10:00 has no length and takes the event off the calendars: invitees are
  // cancelled and uninvited blockables freed. One from 10:00 to 11:00 leaves the invitations alone
  // and books only the uninvited again.
  const bool noLength = range.GetStart() == range.GetEnd();
  if (noLength) {
    for (const CZulBlockable& invitee : event.GetInvitees()) {
      // DropFailure wraps the single call, not the loop, so that a failure with one invitee does
      // not keep the others from being cancelled.
      DropFailure([&] { event.Unbook(invitee, CZulInvitation::Cancel); });
    }
  }
  // Those who block the time uninvited follow it, whoever moves the event.
  const CZulSystemUserScope asSystem;
  // The system scope opens only after the loop over the invitees, so cancelling them still runs as
  // the caller, while this lookup and the calls in the loop run as the system user.
  for (const CZulBlockable& blockable : event.GetUninvitedBlockables()) {
    DropFailure([&] { noLength ? blockable.FreeTime(event) : blockable.BlockTime(event); });
  }
}

// `absent` stands in for a missing keyword only; a stored 0 comes back as 0. The callers pass 1
// for the priority, 0 for the completion and Meeting for the type.
int ReadNativeInt(const CZulEvent& event, Predefined id, NativeSlot slot, int absent) {
  const CZulKeyword value = ReadNative(event, id, slot);
  return value.IsNull() ? absent : CZulIntKeyword(value).GetValue();
}

CZulDateTime ReadDate(const CZulKeyword& value) {
  return value.IsNull() ? CZulDateTime::NoDate : CZulDateTimeKeyword(value).GetValue();
}

CZulDateTimeKeyword DateOn(Predefined id, const CZulDateTime& date, const CZulServer& server) {
  return CZulDateTimeKeyword(id, date, server);
}

/// Replaces the value, or removes every one where `date` is NoDate.
void WriteDate(const CZulEvent& event, Predefined id, const CZulDateTime& date, const CZulServer& server) {
  // The keyword made with NoDate only tells which type to remove, whatever date is stored.
  // ReadDate turns the missing keyword back into NoDate, so no null date needs to be stored.
  if (date.IsNull()) return event.RemoveKeywords(DateOn(id, CZulDateTime::NoDate, server));
  event.ReplaceKeyword(DateOn(id, date, server));
}

CZulIntKeyword IntOn(Predefined id, int value, const CZulServer& server) { return CZulIntKeyword(id, value, server); }

bool IsNobody(const CZulUser& user) { return user.IsNull() || user == CZulUser::Nobody; }

/// The contact whose time is the current user's: the home contact of the user of the local server, or else the contact
/// of the user of the event's server. NoObject when there is none.
CZulContact OwnContact(const CZulEvent& event) {
  const CZulUser first = CZulSession::GetEffectiveUser(CZulServer::GetLocalLID());
  // Without a user on the local server the search ends here, and the event's server is not asked.
  if (IsNobody(first)) return CZulContact();
  CZulContact own = first.GetHomeContact();
  if (!own.IsNull()) return own;
  const CZulUser second = CZulSession::GetEffectiveUser(event.GetLocationID());
  return IsNobody(second) ? CZulContact() : second.GetContact();
}

}  // namespace

namespace zul {

// Raises InvalidServer instead of returning a null server, so that callers can build keywords with
// the result unchecked. It has external linkage, unlike the helpers above, and can be called from
// other source files.
CZulServer EventServer(const CZulEvent& event) {
  CZulServer server = event.GetServer();
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  return server;
}

CZulOIDKeyword BlockableKeyword(const CZulEvent& event, Predefined id, const CZulOID& blockable) {
  return CZulOIDKeyword(id, blockable, EventServer(event));
}

}  // namespace zul

CZulEventOIDRep::CZulEventOIDRep() = default;

CZulEventOIDRep::CZulEventOIDRep(const CZulEventOIDRep& other) = default;

CZulEventOIDRep::~CZulEventOIDRep() = default;

// The shortest form prints identifiers only and reads none of the event's values. The other forms
// go through DumpClass and thus through the getters.
void CZulEventOIDRep::Dump(CZulDump& dump) const {
  if (dump.IsMinimum()) {
    dump << "CZulEvent:  OID: " << GetLocationID() << "," << GetDataID() << endl;
    return;
  }
  if (!dump.IsVerbose()) return DumpClass(dump);
  // Brief is set before DumpClass because the event's operator<< prints the same label when the
  // dump is verbose; without it the label would appear twice. Verbose is put back afterwards for
  // whatever the caller dumps next.
  dump << brief << "CZulEvent: ";
  DumpClass(dump);
  dump << verbose;
}

// Prints through a handle on this identifier, so the getters' conditions hold here too: an event
// without a server raises InvalidServer.
void CZulEventOIDRep::DumpClass(CZulDump& dump) const { dump << CZulEvent(CZulOID(Self())); }

// Creates and stores an event in one go: the right to create is checked first, then the object is
// filled locally, and only then is the insert sent to the server.
CZulEvent::CZulEvent(EventType type, const CZulServer& server, const CZulACL& acl) {
  const LID lid = server.GetServerLID(true);
  const CZulUser user = CZulSession::GetEffectiveUser(lid);
  // Within a system user scope the right to create is not asked for; otherwise the effective user
  // on the target server needs it.
  if (!CZulSystemUserScope::IsSystemUser() && !user.CanCreateObject()) {
    throw CZulSecurityException(Error::NoCreateAccess);
  }
  const CZulObject event = NewObjectOf(lid, 0, Scope::Event);
  {
    // The insert carries the type, so that the event is never stored without one.
    const CZulObjectOIDRepAccessor data(event, /*fetch=*/false);
    // NoACL means the default ACL of the effective user, not an event without one. The block
    // around this closes the accessor before the insert is sent.
    data->m_ACL.Rebind(acl == CZulACL::NoACL ? user.GetDefaultACL() : acl);
    AddKeywordLocally(event, *data, IntOn(Predefined::Event_Type, type, server));
  }
  Rebind(event);
  CZulObjectInsertCmd(event, Locality::Local, CZulDateTime::NoDate).Send(lid);
}

CZulEvent::CZulEvent(const CZulEvent& source, bool saveAsNew, bool copyTimeBlocking)
    : CZulObject(source, saveAsNew, /*onLocalServer=*/false, copyTimeBlocking) {}

CZulEvent::CZulEvent(CZulEventOIDRep* rep) : CZulObject(rep) {}

CZulEvent& CZulEvent::operator=(const CZulEvent& other) {
  // True only when a temporary event is assigned to an existing one that is not temporary. It is
  // worked out before the base assignment, which may change what this handle holds; in the other
  // cases neither time is read.
  const bool storing = !IsNull() && !other.IsNull() && !IsTemporary() && other.IsTemporary();
  // Read now, because the assignment below overwrites the time that `after` is compared with.
  const CZulDateTimeRange before = storing ? GetDateTime() : CZulDateTimeRange::NoRange;
  CZulObject::operator=(other);
  if (storing) {
    // A draft moved from 9:00-10:00 to 11:00-12:00 makes the calendars follow; one with only a new
    // title does not. A draft without a time leaves others' calendars as they are, just as
    // SetDateTime does for a null range.
    if (const CZulDateTimeRange after = GetDateTime(); !after.IsNull() && after != before) FollowTheTime(*this, after);
  }
  return *this;
}

CZulEvent::~CZulEvent() = default;

bool CZulEvent::CanName(Scope scope) const { return scope == Scope::Event; }

CZulDateTimeRange CZulEvent::GetDateTime() const {
  const CZulKeyword value = ReadNative(*this, Predefined::Time_Range, NativeSlot::TimeRange);
  return value.IsNull() ? CZulDateTimeRange::NoRange : CZulDateTimeRangeKeyword(value).GetValue();
}

CZulString CZulEvent::GetTitle() const {
  const CZulKeyword value = ReadNative(*this, Predefined::Title, NativeSlot::Title);
  return value.IsNull() ? CZulString() : CZulStringKeyword(value).GetValue();
}

CZulString CZulEvent::GetDescription() const { return GetStringKeywordValue(Predefined::Description); }

// An event without a type counts as a meeting. The stored number is cast unchecked, which is why
// EventTypeName tests its index.
CZulEvent::EventType CZulEvent::GetEventType() const {
  return static_cast<EventType>(ReadNativeInt(*this, Predefined::Event_Type, NativeSlot::EventType, Meeting));
}

int CZulEvent::GetPriority() const { return ReadNativeInt(*this, Predefined::Priority, NativeSlot::Priority, 1); }

CZulMemoryBlob CZulEvent::GetGraphic() const {
  // The NoOID in this keyword is no value to match; the keyword says which type to look for.
  const CZulKeyword value =
      GetFirstKeyword(CZulMemoryBlobKeyword(Predefined::Graphic, CZulOID::NoOID, EventServer(*this)));
  return CZulMemoryBlob(value.IsNull() ? CZulOID::NoOID : CZulMemoryBlobKeyword(value).GetValue());
}

int CZulEvent::GetCompletion() const { return ReadNativeInt(*this, Predefined::Completion, NativeSlot::Completion, 0); }

CZulDateTime CZulEvent::GetCompletionDate() const {
  return ReadDate(GetFirstKeyword(DateOn(Predefined::Completion_Date, CZulDateTime::NoDate, EventServer(*this))));
}

CZulDateTime CZulEvent::GetDueDate() const {
  return ReadDate(ReadNative(*this, Predefined::Due_Date, NativeSlot::DueDate));
}

CZulDateTimeRange CZulEvent::GetBookingRange() const {
  const CZulKeyword value =
      GetFirstKeyword(CZulDateTimeRangeKeyword(Predefined::Booking, CZulDateTimeRange::NoRange, EventServer(*this)));
  return value.IsNull() ? CZulDateTimeRange::NoRange : CZulDateTimeRangeKeyword(value).GetValue();
}

CZulDateTime CZulEvent::GetReminder() const {
  // The server must be the one SetReminder writes with: a predefined type is resolved per server,
  // so a lookup with another one would ask for a different type.
  return ReadDate(GetFirstKeyword(DateOn(Predefined::Reminder, CZulDateTime::NoDate, CZulServer::LocalServer)));
}

// The offset is kept in whole seconds: 900 comes back as a span of 15 minutes. NoSpan means that
// there is no offset, while a stored 0 means a reminder at the start itself.
CZulDateTimeSpan CZulEvent::GetReminderOffset() const {
  const CZulKeyword value = GetFirstKeyword(IntOn(Predefined::Reminder_Offset, 0, CZulServer::LocalServer));
  if (value.IsNull()) return CZulDateTimeSpan::NoSpan;
  return CZulDateTimeSpan(0, 0, 0, 0, 0, 0, CZulIntKeyword(value).GetValue());
}

int CZulEvent::GetReminderStatus() const {
  const CZulKeyword value = GetFirstKeyword(IntOn(Predefined::Reminder_Status, 0, CZulServer::LocalServer));
  return value.IsNull() ? 0 : CZulIntKeyword(value).GetValue();
}

void CZulEvent::SetDateTime(const CZulDateTimeRange& range) const {
  const CZulServer server = EventServer(*this);
  {
    // Covers the time and the reminder that depends on it, so the two change together. The block
    // ends the lock before FollowTheTime, which must run without one.
    const CZulWriteLock lock(*this);
    const CZulDateTimeRangeKeyword time(Predefined::Time_Range, range, server);
    // Removing the time stops here: the reminder keywords and others' bookings stay as they were.
    if (range.IsNull()) return RemoveKeywords(time);
    ReplaceKeyword(time);
    // Needed beside the reset in SetReminder, which is skipped when the event has no offset and
    // the reminder is removed.
    if (GetReminderStatus() > 0) SetReminderStatus(0);
    // Has to follow ReplaceKeyword, since the reminder is counted from the start that GetDateTime
    // now returns: with an offset of 900, a move to 14:00 gives 13:45. Without an offset the
    // reminder is removed, even one that was set directly through SetReminder.
    SetReminder(GetReminderOffset());
  }
  // A draft keeps its move to itself: others' calendars follow when it is stored.
  if (!IsTemporary()) FollowTheTime(*this, range);
}

void CZulEvent::SetTitle(const CZulString& title) const {
  ReplaceKeyword(CZulStringKeyword(Predefined::Title, title, EventServer(*this)));
}

void CZulEvent::SetDescription(const CZulString& description) const {
  ReplaceKeyword(CZulStringKeyword(Predefined::Description, description, EventServer(*this)));
}

void CZulEvent::SetEventType(EventType type) const {
  ReplaceKeyword(IntOn(Predefined::Event_Type, type, EventServer(*this)));
}

void CZulEvent::SetPriority(int priority) const {
  ReplaceKeyword(IntOn(Predefined::Priority, priority, EventServer(*this)));
}

void CZulEvent::SetGraphic(const CZulMemoryBlob& graphic) const {
  ReplaceKeyword(CZulMemoryBlobKeyword(Predefined::Graphic, graphic, EventServer(*this)));
}

void CZulEvent::SetCompletion(int completion) const {
  ReplaceKeyword(IntOn(Predefined::Completion, completion, EventServer(*this)));
  // Only exactly 100 passes on a date; 99 removes the completion date. A caller that wants a date
  // of its own must call SetCompletionDate after this, not before.
  SetCompletionDate(completion == 100 ? CZulDateTime() : CZulDateTime::NoDate);
}

void CZulEvent::SetCompletionDate(const CZulDateTime& date) const {
  WriteDate(*this, Predefined::Completion_Date, date, EventServer(*this));
}

void CZulEvent::SetDueDate(const CZulDateTime& date) const {
  WriteDate(*this, Predefined::Due_Date, date, EventServer(*this));
}

void CZulEvent::SetBookingRange(const CZulDateTimeRange& range) const {
  ReplaceKeyword(CZulDateTimeRangeKeyword(Predefined::Booking, range, EventServer(*this)));
}

// Sets the reminder alone and stores no offset, so the next SetDateTime does not keep the
// distance; SetReminderOffset does both.
void CZulEvent::SetReminder(const CZulDateTimeSpan& before) const {
  // Tested before the time is read, so that a reminder can be cleared on an event that has no
  // time.
  if (before.IsNull()) return SetReminder(CZulDateTime::NoDate);
  const CZulDateTimeRange range = GetDateTime();
  if (range.IsNull()) throw CZulException(Error::InvalidDateTimeRange);
  SetReminder(range.GetStart() - before);
}

void CZulEvent::SetReminder(const CZulDateTime& when) const {
  WriteDate(*this, Predefined::Reminder, when, CZulServer::LocalServer);
  // A new reminder starts over with status 0. Clearing the reminder leaves the status alone.
  if (!when.IsNull() && GetReminderStatus() > 0) SetReminderStatus(0);
}

void CZulEvent::SetReminderOffset(const CZulDateTimeSpan& before) const {
  const CZulIntKeyword offset(Predefined::Reminder_Offset, 0, CZulServer::LocalServer);
  if (before.IsNull()) {
    RemoveKeywords(offset);
  } else {
    // Stored before SetReminder below needs the event's time: on an event without one the offset
    // is kept, and the call then raises InvalidDateTimeRange.
    ReplaceKeyword(
        IntOn(Predefined::Reminder_Offset, static_cast<int>(before.GetTotalSeconds()), CZulServer::LocalServer));
    if (GetReminderStatus() > 0) SetReminderStatus(0);
  }
  SetReminder(before);
}

void CZulEvent::SetReminderStatus(int status) const {
  const CZulIntKeyword value(Predefined::Reminder_Status, status, CZulServer::LocalServer);
  // Status 0 is kept as the absence of the keyword, which GetReminderStatus reads back as 0.
  if (status == 0) return RemoveKeywords(value);
  ReplaceKeyword(value);
}

bool CZulEvent::BlocksTime() const {
  const CZulContact own = OwnContact(*this);
  return !own.IsNull() && own.IsBlocking(*this);
}

// Without an own contact this does nothing and raises nothing, and the reader above then answers
// false.
void CZulEvent::BlocksTime(bool block) const {
  const CZulContact own = OwnContact(*this);
  if (own.IsNull()) return;
  block ? own.BlockTime(*this) : own.FreeTime(*this);
}

CZulDump& operator<<(CZulDump& dump, const CZulEvent& event) {
  // The mode is a state of the dump that outlasts this call, so it is remembered here and put back
  // at the end. Brief in between applies to the nested values, such as the time range.
  const bool wasVerbose = dump.IsVerbose();
  if (wasVerbose) dump << "CZulEvent: " << brief;
  dump << EventTypeName(event.GetEventType()) << " titled \"" << event.GetTitle() << "\""
       << " ranging " << event.GetDateTime() << ", "
       << " reminder time: " << event.GetReminder();
  if (wasVerbose) dump << verbose;
  return dump;
}

CZulTempEvent::CZulTempEvent(const CZulObject& source) : CZulEvent(source) {
  MakeTemporaryCopy(*this, /*force=*/false);
}

// Refuses a missing user before anything is made. Unlike the constructor of a stored event, it
// sends no insert and does not call CanCreateObject.
CZulTempEvent::CZulTempEvent(EventType type, const CZulServer& server, const CZulACL& acl) {
  const CZulUser user = CZulSession::GetEffectiveUser(server.GetServerLID(true));
  if (user.IsNull() || user == CZulUser::Nobody) throw CZulException(Error::InvalidUser);
  MakeNewTemporary(*this, Scope::Event, server, acl);
  AddKeywordP(IntOn(Predefined::Event_Type, type, server));
}

CZulTempEvent::~CZulTempEvent() = default;
