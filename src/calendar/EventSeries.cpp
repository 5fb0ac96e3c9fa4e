#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/types/Keywords.h>
#include <zul/types/Predefined.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulDateTimeRange.h>

#include "calendar/EventFields.h"
#include "objects/ObjectListTemplates.h"

using namespace zul;

namespace {

CZulOIDKeyword RepeatOf(const CZulEvent& event, const CZulOID& spec) {
  return CZulOIDKeyword(Predefined::Repeat, spec, EventServer(event));
}

/// Takes `event` and the events before it out of `old`, which is deleted with the events after it, and gives back
/// those that stayed.
CZulEventList CutSeries(const CZulEvent& event, const CZulEventRepeatSpec& old) {
  const CZulWriteLock lock(old);
  const CZulDateTimeRange time = event.GetDateTime();
  CZulEventList tail = time.IsNull() ? old.GetEvents() : old.GetEventsAfter(time.GetStart());
  tail.remove(event);
  old.RemoveEvents(tail);
  ChangeEach(tail, [](const CZulEvent& later) { later.Delete(); });
  CZulEventList carried = old.GetEvents();
  if (!carried.contains(event)) carried.push_back(event);
  carried.RemoveKeywords(RepeatOf(event, CZulOID::NoOID));
  old.Delete();
  return carried;
}

/// Raises before anything changes when `spec` cannot take the event: its base event must be valid, and its
/// occurrences must be worked out for the series that it would hold.
void RequireRepeatable(const CZulEvent& event, const CZulEventRepeatSpec& spec) {
  {
    const CZulWriteLock lock(spec);
    if (!spec.GetBaseEvent().IsValid()) throw CZulException(Error::InvalidObject);
  }
  (void)spec.GenerateEventDates(event, 0);
}

}  // namespace

CZulEventRepeatSpec CZulEvent::GetRepeat() const {
  const CZulKeyword found = GetFirstKeyword(RepeatOf(*this, CZulOID::NoOID));
  if (found.IsNull()) return CZulEventRepeatSpec::NonRepeating;
  const CZulOID spec = CZulOIDKeyword(found).GetValue();
  return CZulEventRepeatSpec(spec.GetLocationID(), spec.GetDataID());
}

void CZulEvent::SetRepeat(const CZulEventRepeatSpec& spec, bool async) const {
  const CZulEventRepeatSpec old = GetRepeat();
  if (old == spec) return;
  const bool repeats = spec != CZulEventRepeatSpec::NonRepeating;
  if (repeats) RequireRepeatable(*this, spec);
  CZulEventList carried;
  if (old != CZulEventRepeatSpec::NonRepeating) carried = CutSeries(*this, old);
  if (!repeats) return;
  if (carried.empty()) carried.push_back(*this);
  {
    const CZulWriteLock lock(spec);
    spec.AddEvents(carried);
  }
  const int dates = static_cast<int>(spec.GenerateEventDates(*this, 0).size());
  if (dates + static_cast<int>(carried.size()) <= 1) {
    // A repeat that yields no second event does not stay.
    RemoveKeywords(RepeatOf(*this, CZulOID::NoOID));
    spec.Delete();
    return;
  }
  spec.GenerateEvents(async);
}
