#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulConflictFreeZone.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulAttribute.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulDateTimeRange.h>

#include "calendar/EventFields.h"
#include "calendar/ValueFields.h"
#include "types/KeywordKinds.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulInvitation>::kClassInfo = Register("CZulListRep_CZulInvitation");
template class CZulList<CZulInvitation>;
template class CZulOIDListT<CZulInvitation>;
template class CZulOIDReferenceT<CZulInvitation>;

namespace {

CZulTimeBlockKeyword EventKeyword(const CZulInvitation& invitation) {
  return CZulTimeBlockKeyword(TypeOfPredefined(ServerOf(invitation), Predefined::Invitation_Event), CZulOID::NoOID,
                              CZulDateTimeRange::NoRange);
}

/// The invitee's reference to `invitation`, of the type that the invitee's own server has.
CZulOIDKeyword BackReference(const CZulBlockable& invitee, const CZulOID& invitation) {
  return CZulOIDKeyword(Predefined::Invitation_Object, invitation, ServerOf(invitee));
}

// Giving a blockable a reference changes it, and takes the caller's right to do so; booking has that right whatever
// the rights on the invitee. Taking a reference away, when the invitation is answered, validated or moves to another
// invitee, is the system's bookkeeping.

/// Raises NoModifyAccess, before anything is changed, when the caller may not give the invitee a reference.
void RequireMayRefer(const CZulBlockable& invitee) {
  if (!invitee.CanAddKeyword(BackReference(invitee, CZulOID::NoOID))) {
    throw CZulSecurityException(Error::NoModifyAccess);
  }
}

void AddBackReference(const CZulBlockable& invitee, const CZulInvitation& invitation) {
  const CZulConflictFreeZone conflictFree;
  invitee.AddKeyword(BackReference(invitee, invitation));
}

void RemoveBackReference(const CZulBlockable& invitee, const CZulInvitation& invitation) {
  const CZulSystemUserScope system;
  const CZulConflictFreeZone conflictFree;
  invitee.RemoveKeyword(BackReference(invitee, invitation));
}

bool ReadBool(const CZulObject& object, Predefined id) {
  const CZulKeyword found = object.GetFirstKeyword(CZulBooleanKeyword(id, false, ServerOf(object)));
  return !found.IsNull() && CZulBooleanKeyword(found).GetValue();
}

void WriteBool(const CZulObject& object, Predefined id, bool value) {
  object.ReplaceKeyword(CZulBooleanKeyword(id, value, ServerOf(object)));
}

/// Whether the effective user may read the event. The event's readers leave out some values that may not be read
/// rather than raise, so that the copies are shown whenever the event is closed to the user.
bool Readable(const CZulEvent& event) {
  try {
    return event.CanRead();
  } catch (const CZulException&) {
    return false;
  }
}

/// The event's text, or the copy kept in the invitation when the event cannot be read.
CZulString EventText(const CZulInvitation& invitation, CZulString (CZulEvent::*read)() const, Predefined copy) {
  const CZulReadLock lock(invitation);
  const CZulEvent event = invitation.GetEvent();
  if (event.IsNull()) return {};
  if (Readable(event)) {
    try {
      return (event.*read)();
    } catch (const CZulException&) {
      // Fall back to the copy.
    }
  }
  return ReadText(invitation, copy);
}

/// Only the user whose home or own contact the invitee is may answer for it.
void RequireInviteesUser(const CZulInvitation& invitation, const CZulBlockable& invitee) {
  const CZulUser user = CZulSession::GetEffectiveUser(invitation.GetServer());
  const bool refused = invitee.GetScope() == Scope::Resource ||
                       (invitee.GetScope() == Scope::Contact && user == CZulUser::Nobody) ||
                       !IsOwnContact(user, invitee);
  if (refused) throw CZulSecurityException(Error::NoModifyAccess);
}

/// The event whose end decides whether the invitation is over: for one that covers a series, the series' last event.
/// Where the series cannot be read, the invitation's own event decides.
CZulEvent DecidingEvent(const CZulInvitation& invitation, const CZulEvent& event) {
  if (!invitation.GetRepeat()) return event;
  try {
    const CZulEventRepeatSpec spec = event.GetRepeat();
    if (spec != CZulEventRepeatSpec::NonRepeating) return spec.GetLastEvent();
  } catch (const CZulException&) {
    // The named event is tested instead.
  }
  return event;
}

/// Whether the invitation is over, its event being valid.
bool IsOver(const CZulInvitation& invitation, const CZulEvent& event, const CZulBlockable& invitee) {
  if (invitee.GetScope() == Scope::Resource) return true;
  const CZulDateTimeRange range = DecidingEvent(invitation, event).GetDateTime();
  return range == CZulDateTimeRange::NoRange || range.GetEnd() < CZulDateTime();
}

/// Whether the invitation is no longer needed. An event of another server that cannot be read here now, whether its
/// server is away or our copy of it is gone, may still stand there: it keeps the invitation.
bool IsStale(const CZulInvitation& invitation, const CZulEvent& event, const CZulBlockable& invitee) {
  // An invitation without an event names no server: an empty handle would answer with the local one.
  const LID lid = event.IsNull() ? 0 : event.GetLocationID();
  if (lid != 0 && lid != invitation.GetLocationID()) {
    try {
      return event.IsValid() && IsOver(invitation, event, invitee);
    } catch (const CZulException&) {
      return false;
    }
  }
  if (!event.IsValid()) return true;
  try {
    return IsOver(invitation, event, invitee);
  } catch (const CZulException& failure) {
    // An identifier that was once found answers valid until it is asked again; the row's absence settles it.
    if (failure.GetType() == Error::InvalidObject) return true;
    throw;
  }
}

/// Records the answer on the event and blocks the invitee's time for it, or frees it for No.
void Answer(const CZulEvent& event, const CZulBlockable& invitee, CZulYesNo answer) {
  event.SetAttending(invitee, answer);
  if (answer == CZulYesNo::No) {
    invitee.FreeTime(event);
  } else {
    invitee.BlockTime(event);
  }
}

/// The same answer for every other event of the event's series, in the series' order.
void AnswerRestOfSeries(const CZulEvent& event, const CZulBlockable& invitee, CZulYesNo answer) {
  const CZulEventRepeatSpec spec = event.GetRepeat();
  if (spec == CZulEventRepeatSpec::NonRepeating) return;
  for (const CZulEvent& other : spec.GetEvents()) {
    if (other == event) continue;
    if (!other.IsValid()) throw CZulException(Error::InvalidObject);
    Answer(other, invitee, answer);
  }
}

}  // namespace

CZulInvitation::CZulInvitation(const CZulEvent& event, InvitationType type, const CZulBlockable& invitee, bool required,
                               bool repeat) {
  CZulTempObjectTemplate<CZulInvitation> draft(Scope::Invitation, ServerOf(invitee), CZulACL::NoACL);
  draft.SetEvent(event);
  draft.SetInvitee(invitee);
  draft.SetType(type);
  draft.SetRequired(required);
  draft.SetRepeat(repeat);
  draft.AddAttribute(CZulAttribute(Predefined::Invitations, ServerOf(invitee)));
  RequireMayRefer(invitee);
  const CZulInvitation saved(draft, /*save=*/true);
  AddBackReference(invitee, saved);
  Rebind(saved);
}

CZulInvitation::CZulInvitation(const CZulInvitation& source, bool save)
    : CZulObject(source, save, /*onLocalServer=*/false, /*copyTimeBlocking=*/true) {}

CZulInvitation::~CZulInvitation() = default;

bool CZulInvitation::CanName(Scope scope) const { return scope == Scope::Invitation; }

CZulEvent CZulInvitation::GetEvent() const {
  const CZulKeyword found = GetFirstKeyword(EventKeyword(*this));
  if (found.IsNull()) return CZulEvent();
  return CZulEvent(CZulTimeBlockKeyword(found).GetEvent());
}

void CZulInvitation::SetEvent(const CZulEvent& event) {
  if (!event.IsValid()) throw CZulException(Error::InvalidObject);
  const CZulServer server = ServerOf(*this);
  const CZulTimeBlockKeyword block(TypeOfPredefined(server, Predefined::Invitation_Event), event, event.GetDateTime());
  const CZulStringKeyword description(Predefined::Invitation_Description, event.GetDescription(), server);
  const CZulStringKeyword title(Predefined::Invitation_Title, event.GetTitle(), server);
  CZulTempObjectTemplate<CZulInvitation> draft(*this, /*force=*/false);
  draft.ReplaceKeyword(block);
  draft.ReplaceKeyword(description);
  draft.ReplaceKeyword(title);
  Rebind(draft);
}

CZulBlockable CZulInvitation::GetInvitee() const {
  const CZulKeyword found =
      GetFirstKeyword(CZulOIDKeyword(Predefined::Invitation_Invitee, CZulOID::NoOID, ServerOf(*this)));
  if (found.IsNull()) return CZulBlockable();
  return CZulBlockable(CZulOIDKeyword(found).GetValue());
}

void CZulInvitation::SetInvitee(const CZulBlockable& invitee) const {
  if (!invitee.IsValid()) throw CZulException(Error::InvalidObject);
  const CZulBlockable old = GetInvitee();
  const bool moves = !IsTemporary() && old != invitee;
  if (moves) RequireMayRefer(invitee);
  ReplaceKeyword(CZulOIDKeyword(Predefined::Invitation_Invitee, invitee, ServerOf(*this)));
  if (!moves) return;
  AddBackReference(invitee, *this);
  if (!old.IsNull()) RemoveBackReference(old, *this);
}

bool CZulInvitation::GetRequired() const { return ReadBool(*this, Predefined::Invitation_Required); }
void CZulInvitation::SetRequired(bool required) const { WriteBool(*this, Predefined::Invitation_Required, required); }
bool CZulInvitation::GetRepeat() const { return ReadBool(*this, Predefined::Invitation_Repeat); }
void CZulInvitation::SetRepeat(bool repeat) const { WriteBool(*this, Predefined::Invitation_Repeat, repeat); }

CZulInvitation::InvitationType CZulInvitation::GetType() const {
  return static_cast<InvitationType>(ReadInt(*this, Predefined::Invitation_Type));
}

void CZulInvitation::SetType(InvitationType type) const { WriteInt(*this, Predefined::Invitation_Type, type); }

CZulDateTimeRange CZulInvitation::GetDateTime() const {
  const CZulKeyword found = GetFirstKeyword(EventKeyword(*this));
  if (found.IsNull()) return CZulDateTimeRange(CZulDateTime(), CZulDateTime());
  const CZulTimeBlockKeyword kept(found);
  const CZulEvent event(kept.GetEvent());
  if (Readable(event)) {
    try {
      return event.GetDateTime();
    } catch (const CZulException&) {
      // Fall back to the copy.
    }
  }
  return kept.GetTimeBlock();
}

CZulString CZulInvitation::GetTitle() const {
  return EventText(*this, &CZulEvent::GetTitle, Predefined::Invitation_Title);
}

CZulString CZulInvitation::GetDescription() const {
  return EventText(*this, &CZulEvent::GetDescription, Predefined::Invitation_Description);
}

bool CZulInvitation::Validate() const {
  const CZulSystemUserScope system;
  const CZulEvent event = GetEvent();
  const CZulBlockable invitee = GetInvitee();
  if (!IsStale(*this, event, invitee)) return true;
  if (!invitee.IsNull()) {
    try {
      RemoveBackReference(invitee, *this);
    } catch (const CZulException&) {
      // The invitation goes all the same; a reference to it that stays names nothing.
    }
  }
  Delete();
  return false;
}

void CZulInvitation::RSVP(bool yes, bool remove) const { RSVP(yes ? CZulYesNo::Yes : CZulYesNo::No, remove); }

void CZulInvitation::RSVP(CZulYesNo answer, bool remove) const {
  {
    const CZulReadLock lock(*this);
    const CZulBlockable invitee = GetInvitee();
    RequireInviteesUser(*this, invitee);
    const CZulSystemUserScope system;
    const CZulEvent event = GetEvent();
    if (!event.IsValid()) throw CZulException(Error::InvalidObject);
    Answer(event, invitee, answer);
    if (GetRepeat()) AnswerRestOfSeries(event, invitee, answer);
    if (!remove) return;
    RemoveBackReference(invitee, *this);
  }
  const CZulSystemUserScope system;
  Delete();
}

CZulDump& operator<<(CZulDump& dump, const CZulInvitation& invitation) {
  const bool wasVerbose = dump.IsVerbose();
  if (wasVerbose) dump << "CZulInvitation: " << brief;
  invitation.Dump(dump);
  if (wasVerbose) dump << verbose;
  return dump;
}
