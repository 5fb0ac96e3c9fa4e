#include <zul/calendar/CZulEvent.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSecurityException.h>

#include "calendar/CZulEventOIDRep.h"
#include "calendar/EventFields.h"

using namespace zul;

void CZulEventOIDRep::Delete() {
  // Refused before anything is taken back, so that a delete that cannot happen leaves every booking in place.
  if (IsTemporary() || !IsValid()) throw CZulException(Error::InvalidObject);
  const CZulEvent event{CZulOID(Self())};
  if (!event.CanDelete()) throw CZulSecurityException(Error::NoDeleteAccess);
  // Whatever booking fails, the event goes.
  for (const CZulBlockable& invitee : event.GetInvitees()) {
    DropFailure([&] { event.Unbook(invitee, CZulInvitation::Cancel); });
  }
  for (const CZulBlockable& blockable : event.GetUninvitedBlockables()) {
    DropFailure([&] { blockable.FreeTime(event); });
  }
  CZulObjectOIDRep::Delete();
}
