/*
 * Gives the interval, simple and list kinds of a series their constructors, getters and setters on
 * top of CZulEventRepeatSpec. A constructor makes data of its own kind and hands it to the base
 * class, which inserts the series at once if there is a base event. Most setters go through
 * Change, which tells them whether to send the new value to the server or to write it here. The
 * presets of a simple series work the other way round: they change the data here, send the whole
 * specification and take the change back on failure.
 */
#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/calendar/CZulListEventRepeatSpec.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/foundation/CZulDualMutexLock.h>
#include <zul/foundation/CZulException.h>

#include "calendar/EventRepeatSpecRep.h"
#include "calendar/EventRepeatSpecSend.h"
#include "calendar/RepeatPresets.h"
#include "calendar/RepeatText.h"
#include "types/ValueRows.h"
#include "values/OIDTemplates.h"

using namespace zul;

template class CZulOIDReferenceT<CZulIntervalEventRepeatSpec>;
template class CZulOIDReferenceT<CZulSimpleEventRepeatSpec>;
template class CZulOIDReferenceT<CZulListEventRepeatSpec>;

namespace {

/// Under the specification's write lock and the read lock of its data, as every change of a specification is made:
/// `change` gets the data of the kind, which it changes here alone when the specification is not stored yet.
template <class Accessor, class Body>
void Change(const CZulEventRepeatSpec& spec, Body change) {
  // Opened before the lock, which needs its m_Mutex. Locals are destroyed in reverse order, so the
  // lock is gone before the accessor is.
  const Accessor data(spec);
  const CZulWriteReadLock lock(spec, &data->m_Mutex);
  // With a data ID of 0 there is no stored series to update, so `change` must write the value
  // itself.
  change(*data, /*send=*/spec.GetDataID() != 0);
}

}  // namespace

// Interval specifications.

CZulIntervalEventRepeatSpec::CZulIntervalEventRepeatSpec() : CZulEventRepeatSpec(new CZulIntervalEventRepeatSpecRep) {}

// The handle names the same series as `spec`, and its kind is not looked at here.
CZulIntervalEventRepeatSpec::CZulIntervalEventRepeatSpec(const CZulEventRepeatSpec& spec) : CZulEventRepeatSpec(spec) {}

CZulIntervalEventRepeatSpec::CZulIntervalEventRepeatSpec(const CZulOID& oid) : CZulEventRepeatSpec(oid) {}

// The end date has to be in the data before the base class gets it, because the base constructor
// already sends the insert. The same holds for the count in the next constructor.
CZulIntervalEventRepeatSpec::CZulIntervalEventRepeatSpec(const CZulEvent& base, const CZulDateTime& endDate)
    : CZulEventRepeatSpec(new CZulIntervalEventRepeatSpecRep(base, endDate)) {}

CZulIntervalEventRepeatSpec::CZulIntervalEventRepeatSpec(const CZulEvent& base, int count)
    : CZulEventRepeatSpec(new CZulIntervalEventRepeatSpecRep(base, count)) {}

CZulIntervalEventRepeatSpec::CZulIntervalEventRepeatSpec(CZulEventRepeatOIDRep* rep) : CZulEventRepeatSpec(rep) {}

CZulIntervalEventRepeatSpec::CZulIntervalEventRepeatSpec(CZulIntervalEventRepeatSpecRep* data)
    : CZulEventRepeatSpec(data) {}

CZulIntervalEventRepeatSpec::~CZulIntervalEventRepeatSpec() = default;

int CZulIntervalEventRepeatSpec::GetInterval() const {
  return CZulIntervalEventRepeatOIDRepReadAccessor(*this)->m_Interval;
}

// This is the limit set for the series, while GetEndDate gives the start of its last event.
CZulDateTime CZulIntervalEventRepeatSpec::GetIntervalEndDate() const {
  return CZulIntervalEventRepeatOIDRepReadAccessor(*this)->m_EndDate;
}

// This is the number set for the series, while GetEventCount counts the events that it has.
int CZulIntervalEventRepeatSpec::GetIntervalEventCount() const {
  return CZulIntervalEventRepeatOIDRepReadAccessor(*this)->m_EventCount;
}

void CZulIntervalEventRepeatSpec::SetInterval(int interval) const {
  Change<CZulIntervalEventRepeatOIDRepAccessor>(*this, [&](CZulIntervalEventRepeatSpecRep& data, bool send) {
    if (send) return SendRepeatSetInterval(*this, interval);
    data.m_Interval = interval;
  });
}

void CZulIntervalEventRepeatSpec::SetIntervalEndDate(const CZulDateTime& endDate) const {
  // Checked before any lock is taken, and for stored and unstored series alike.
  RequireStorableDate(endDate);
  Change<CZulIntervalEventRepeatOIDRepAccessor>(*this, [&](CZulIntervalEventRepeatSpecRep& data, bool send) {
    if (send) return SendRepeatSetEndDate(*this, endDate);
    data.m_EndDate = endDate;
    // A series ends by date or by count, not by both. If the count was 10 and the end becomes 30
    // June, the count goes to 0.
    data.m_EventCount = 0;
  });
}

void CZulIntervalEventRepeatSpec::SetIntervalEventCount(int count) const {
  Change<CZulIntervalEventRepeatOIDRepAccessor>(*this, [&](CZulIntervalEventRepeatSpecRep& data, bool send) {
    if (send) return SendRepeatSetEventCount(*this, count);
    data.m_EventCount = count;
    // The counterpart of SetIntervalEndDate: setting a count of 10 clears an end date of 30 June.
    data.m_EndDate = CZulDateTime::NoDate;
  });
}

// Simple specifications.

CZulSimpleEventRepeatSpec::CZulSimpleEventRepeatSpec()
    : CZulIntervalEventRepeatSpec(new CZulSimpleEventRepeatSpecRep) {}

CZulSimpleEventRepeatSpec::CZulSimpleEventRepeatSpec(const CZulEventRepeatSpec& spec)
    : CZulIntervalEventRepeatSpec(spec) {}

CZulSimpleEventRepeatSpec::CZulSimpleEventRepeatSpec(const CZulOID& oid) : CZulIntervalEventRepeatSpec(oid) {}

CZulSimpleEventRepeatSpec::CZulSimpleEventRepeatSpec(const CZulEvent& base, const CZulDateTime& endDate)
    : CZulIntervalEventRepeatSpec(new CZulSimpleEventRepeatSpecRep(base, endDate)) {}

CZulSimpleEventRepeatSpec::CZulSimpleEventRepeatSpec(const CZulEvent& base, int count)
    : CZulIntervalEventRepeatSpec(new CZulSimpleEventRepeatSpecRep(base, count)) {}

CZulSimpleEventRepeatSpec::CZulSimpleEventRepeatSpec(CZulEventRepeatOIDRep* rep) : CZulIntervalEventRepeatSpec(rep) {}

CZulSimpleEventRepeatSpec::CZulSimpleEventRepeatSpec(CZulSimpleEventRepeatSpecRep* data)
    : CZulIntervalEventRepeatSpec(data) {}

CZulSimpleEventRepeatSpec::~CZulSimpleEventRepeatSpec() = default;

CZulSimpleEventRepeatSpec::TYPE CZulSimpleEventRepeatSpec::GetSimpleRepeatType() const {
  return CZulSimpleEventRepeatOIDRepReadAccessor(*this)->m_SimpleType;
}

// The presets differ only in the value they pass; what each one means for period, interval,
// patterns and description comes from PresetFor.
void CZulSimpleEventRepeatSpec::RepeatDaily() const { ApplyPreset(Daily); }
void CZulSimpleEventRepeatSpec::RepeatWeekdays() const { ApplyPreset(Weekdays); }
void CZulSimpleEventRepeatSpec::RepeatMWF() const { ApplyPreset(MWF); }
void CZulSimpleEventRepeatSpec::RepeatTTh() const { ApplyPreset(TTh); }
void CZulSimpleEventRepeatSpec::RepeatWeekly() const { ApplyPreset(Weekly); }
void CZulSimpleEventRepeatSpec::RepeatBiweekly() const { ApplyPreset(Biweekly); }
void CZulSimpleEventRepeatSpec::RepeatTriweekly() const { ApplyPreset(Triweekly); }
void CZulSimpleEventRepeatSpec::RepeatMonthly() const { ApplyPreset(Monthly); }
void CZulSimpleEventRepeatSpec::RepeatLastDayOfMonth() const { ApplyPreset(LastDayOfMonth); }
void CZulSimpleEventRepeatSpec::RepeatYearly() const { ApplyPreset(Yearly); }
void CZulSimpleEventRepeatSpec::RepeatThisDayAndWeekMonthly() const { ApplyPreset(ThisDayAndWeekMonthly); }
void CZulSimpleEventRepeatSpec::RepeatThisDayWeekAndMonthYearly() const { ApplyPreset(ThisDayWeekAndMonthYearly); }
void CZulSimpleEventRepeatSpec::RepeatThisDayAndLastWeekMonthly() const { ApplyPreset(ThisDayAndLastWeekMonthly); }
void CZulSimpleEventRepeatSpec::RepeatThisDayLastWeekAndMonthYearly() const {
  ApplyPreset(ThisDayLastWeekAndMonthYearly);
}

// Replaces period, interval, patterns, preset and description in one step. The values depend on
// the start of the base event as well as on the preset, so a series needs a base event with a time
// before a preset can be applied.
void CZulSimpleEventRepeatSpec::ApplyPreset(TYPE preset) const {
  const CZulSimpleEventRepeatOIDRepAccessor data(*this);
  const CZulWriteReadLock lock(*this, &data->m_Mutex);
  const std::optional<CivilTime> start = PlainDate(StartOfEvent(GetBaseEvent()));
  // Thrown before anything has changed, for example when there is no base event or it has no time.
  if (!start) throw CZulException(Error::InvalidDateTimeRange);
  const PresetValues values = PresetFor(preset, *start);
  // The patterns already there go into the calculation too, so the result can depend on what was
  // set before.
  const CZulList<CZulEventRepeatPattern> patterns = PatternList(PatternsAfter(values, PlainPatterns(data->m_Patterns)));
  // Comes before the first write to the data, so a throw here needs no rollback.
  CheckStoredPatterns(patterns);
  // The whole specification travels with the update, so the change is made here first. Should the server refuse it,
  // the copy here goes back to what the server holds.
  const PERIOD period = data->m_Period;
  // The old values are kept before the first write, since the rollback below has no other source
  // for them.
  const int32_t interval = data->m_Interval;
  const TYPE type = data->m_SimpleType;
  const CZulList<CZulEventRepeatPattern> previous = data->m_Patterns;
  const CZulString description = data->m_Description;
  try {
    data->m_Period = values.period;
    data->m_Interval = values.interval;
    data->m_SimpleType = preset;
    data->m_Patterns = patterns;
    // For a stored series and a preset that sends its description, this is a request of its own
    // that comes before the update. Otherwise it writes only m_Description here. It takes the lock
    // that this method holds already.
    SetDescription(CZulString(values.description), /*send=*/values.sendsDescription);
    // A series that is not stored yet is done with the change made above.
    if (GetDataID() != 0) SendRepeatUpdate(*this);
  } catch (...) {
    data->m_Period = period;
    data->m_Interval = interval;
    data->m_SimpleType = type;
    data->m_Patterns = previous;
    // Put back only if it was written here without a request. A description that was sent has been
    // accepted by the server by the time the update fails, so the old text would no longer match
    // it. In an unstored series no request follows that could fail.
    if (!values.sendsDescription) data->m_Description = description;
    // Passed on, so that the caller learns that the preset was not applied.
    throw;
  }
}

// List specifications.

CZulListEventRepeatSpec::CZulListEventRepeatSpec() : CZulEventRepeatSpec(new CZulListEventRepeatSpecRep) {}

CZulListEventRepeatSpec::CZulListEventRepeatSpec(const CZulEventRepeatSpec& spec) : CZulEventRepeatSpec(spec) {}

CZulListEventRepeatSpec::CZulListEventRepeatSpec(const CZulOID& oid) : CZulEventRepeatSpec(oid) {}

// With a base event the series is inserted before any occurrences have been given to it; they
// follow through the setters below.
CZulListEventRepeatSpec::CZulListEventRepeatSpec(const CZulEvent& base)
    : CZulEventRepeatSpec(new CZulListEventRepeatSpecRep(base)) {}

CZulListEventRepeatSpec::CZulListEventRepeatSpec(CZulEventRepeatOIDRep* rep) : CZulEventRepeatSpec(rep) {}

CZulListEventRepeatSpec::CZulListEventRepeatSpec(CZulListEventRepeatSpecRep* data) : CZulEventRepeatSpec(data) {}

CZulListEventRepeatSpec::~CZulListEventRepeatSpec() = default;

CZulList<int32_t> CZulListEventRepeatSpec::GetOccurrenceList() const {
  return CZulListEventRepeatOIDRepReadAccessor(*this)->m_Occurrences;
}

void CZulListEventRepeatSpec::SetOccurrenceList(const CZulList<int32_t>& occurrences) const {
  Change<CZulListEventRepeatOIDRepAccessor>(*this, [&](CZulListEventRepeatSpecRep& data, bool send) {
    // Runs before the choice between sending and keeping, so both ways take only a list that has
    // passed it.
    CheckStoredOccurrences(occurrences);
    if (send) return SendRepeatSetOccurrences(*this, occurrences);
    data.m_Occurrences = occurrences;
  });
}

void CZulListEventRepeatSpec::AddOccurrence(int occurrence) const {
  Change<CZulListEventRepeatOIDRepAccessor>(*this, [&](CZulListEventRepeatSpecRep& data, bool send) {
    // Works on a list of its own, so the data keeps its old occurrences if the check or the
    // request throws.
    CZulList<int32_t> occurrences = data.m_Occurrences;
    occurrences.push_back(occurrence);
    CheckStoredOccurrences(occurrences);
    // The request carries the whole list, not the addition: adding 5 to 1 and 3 sends 1, 3 and 5.
    // The new value goes to the end, whatever its size.
    if (send) return SendRepeatSetOccurrences(*this, occurrences);
    data.m_Occurrences = occurrences;
  });
}

void CZulListEventRepeatSpec::RemoveOccurrence(int occurrence) const {
  Change<CZulListEventRepeatOIDRepAccessor>(*this, [&](CZulListEventRepeatSpecRep& data, bool send) {
    CZulList<int32_t> occurrences = data.m_Occurrences;
    occurrences.remove(occurrence);
    // A removal sends the list that remains: taking 3 from 1, 3 and 5 sends 1 and 5.
    if (send) return SendRepeatSetOccurrences(*this, occurrences);
    data.m_Occurrences = occurrences;
  });
}
