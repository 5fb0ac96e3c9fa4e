#include <zul/calendar/CZulEvent.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>

#include "calendar/CZulEventOIDRep.h"
#include "calendar/EventFields.h"

using namespace zul;

namespace {

void TakeBackBookings(const CZulEvent& event) {
  for (const CZulBlockable& invitee : event.GetInvitees()) {
    DropFailure([&] { event.Unbook(invitee, CZulInvitation::Cancel); });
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
