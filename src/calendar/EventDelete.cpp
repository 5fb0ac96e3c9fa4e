#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>

#include "calendar/CZulEventOIDRep.h"
#include "calendar/EventFields.h"

using namespace zul;

namespace {

/// Takes the event out of its series and says how its invitees are to be told: not at all while the series goes on,
/// and as cancelled when it was the last event. A series left with one event ends, and that event stays single; a
/// series that loses its last event, which was also its base, ends with it.
CZulInvitation::InvitationType LeaveSeries(const CZulEvent& event, const CZulEventRepeatSpec& spec) {
  const CZulWriteLock lock(spec);
  spec.RemoveEvent(event);
  const CZulEventList left = spec.GetEvents();
  const bool wasBase = spec.GetBaseEvent() == event;
  if (left.empty()) {
    if (wasBase) spec.Delete();
    return CZulInvitation::Cancel;
  }
  if (left.size() == 1) {
    spec.RemoveEvent(left[0]);
    spec.Delete();
  } else if (wasBase) {
    spec.SetBaseEvent(spec.GetFirstEvent());
  }
  return CZulInvitation::Silent;
}

void TakeBackBookings(const CZulEvent& event) {
  CZulInvitation::InvitationType type = CZulInvitation::Cancel;
  DropFailure([&] {
    const CZulEventRepeatSpec spec = event.GetRepeat();
    if (spec != CZulEventRepeatSpec::NonRepeating) type = LeaveSeries(event, spec);
  });
  for (const CZulBlockable& invitee : event.GetInvitees()) {
    DropFailure([&] { event.Unbook(invitee, type); });
  }
  for (const CZulBlockable& blockable : event.GetUninvitedBlockables()) {
    DropFailure([&] { blockable.FreeTime(event); });
  }
}

}  // namespace

void CZulEventOIDRep::Delete() {
  // Refused before anything is taken back, so that a delete that cannot happen leaves every booking in place.
  if (IsTemporary() || !IsValid()) throw CZulException(Error::InvalidObject);
  const CZulEvent event{CZulOID(Self())};
  if (!event.CanDelete()) throw CZulSecurityException(Error::NoDeleteAccess);
  {
    // Who may delete the event may take back all that it has booked, also without the right to change it: an invitee
    // left out here would keep the block of an event that is gone. Whatever booking fails, the event goes.
    const CZulSystemUserScope asSystem;
    TakeBackBookings(event);
  }
  CZulObjectOIDRep::Delete();
}
