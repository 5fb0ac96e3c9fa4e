#include <zul/calendar/CZulEvent.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSecurityException.h>

#include "calendar/CZulEventOIDRep.h"

using namespace zul;

void CZulEventOIDRep::Delete() {
  // Refused before anything is taken back, so that a delete that cannot happen leaves every booking in place.
  if (IsTemporary() || !IsValid()) throw CZulException(Error::InvalidObject);
  const CZulEvent event{CZulOID(Self())};
  if (!event.CanDelete()) throw CZulSecurityException(Error::NoDeleteAccess);
  CZulObjectOIDRep::Delete();
}
