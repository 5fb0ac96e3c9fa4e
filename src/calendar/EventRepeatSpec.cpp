/*
 * Implements the handle of an event series, whose data the handles reach through accessors. A data
 * ID of 0 marks a series that is not stored yet: setters then change the data here, while for a
 * stored series they send a request to its server instead. An event belongs to a series through a
 * Repeat keyword on the event, so adding and removing events edits the events and not the list
 * held here. A series is stored when it gets a base event, at construction or through
 * SetBaseEvent. Changes hold the write lock of the series together with the read lock of its data.
 */
#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulDualMutexLock.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/Keywords.h>
#include <zul/types/Predefined.h>

#include "calendar/EventRepeatSpecRep.h"
#include "calendar/EventRepeatSpecSend.h"
#include "calendar/RepeatText.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulEventRepeatSpec>::kClassInfo = Register("CZulListRep_CZulEventRepeatSpec");
// Explicit instantiation puts the members of these templates into this object file, so code that
// sees only their declarations can link against them.
template class CZulList<CZulEventRepeatSpec>;
template class CZulOIDListT<CZulEventRepeatSpec>;
template class CZulOIDReferenceT<CZulEventRepeatSpec>;

// FindEventRepeatSpec returns this when it finds no series and the caller accepts that.
const CZulEventRepeatSpec CZulEventRepeatSpec::NonRepeating;

namespace {

// The data ID of 0 is what the setters later test to see that there is nothing on a server to
// update.
CZulEventRepeatOIDRep* NewOIDRep() { return new CZulEventRepeatOIDRep(0, 0, Scope::EventRepeat); }

// Adding and removing both build the keyword here, so a removal names exactly the value that an
// addition has set.
CZulOIDKeyword RepeatKeyword(const CZulEventRepeatSpec& spec) { return {Predefined::Repeat, spec, spec.GetServer()}; }

// Opened without a fetch: a series whose data is not here has no list that could need replacing,
// so the answer is false. The flag is read under the mutex of the data.
bool HoldsEventsOfCopies(const CZulEventRepeatSpec& spec) {
  const CZulEventRepeatOIDRepAccessor held(spec, /*fetch=*/false);
  if (!held.GetDataRep()) return false;
  const CZulReadLock lock(held->m_Mutex);
  return held->m_EventsOfCopies;
}

/// While the series' server can be reached, its own list of events takes the place of the one that our copies of its
/// events make; otherwise that one stands.
void TakeEventsFromItsServer(const CZulEventRepeatSpec& spec) {
  // Tested first, so that a list that does not come from copies costs neither a search for the
  // server nor a request.
  if (!HoldsEventsOfCopies(spec)) return;
  const CZulServer server = CZulServer::FindServer(spec.GetLocationID());
  if (server.IsNull() || server.OffLine()) return;
  try {
    SendRepeatRefetch(spec);
  } catch (const CZulException&) {
    // Out of reach after all, or gone from there, which the next run with that server brings.
  }
}

/// The events of `events` that have a time and whose start `keep` chooses, in list order.
template <class Keep>
CZulEventList EventsWhere(const CZulEventList& events, Keep keep) {
  // Events without a start are left out whatever `keep` says, since they lie neither before nor
  // after a date.
  CZulEventList chosen;
  for (const CZulEvent& event : events) {
    const CZulDateTime start = StartOfEvent(event);
    if (start != CZulDateTime::NoDate && keep(start)) chosen.push_back(event);
  }
  return chosen;
}

/// The first event of the list whose start `precedes` every other's that has a time; the first one when none has.
template <class Precedes>
CZulEvent EventWhere(const CZulEventList& events, Precedes precedes) {
  // Needs at least one event in the list; both callers turn to the base event when it is empty.
  CZulEvent chosen = events[0];
  CZulDateTime chosenStart = StartOfEvent(chosen);
  for (const CZulEvent& event : events) {
    const CZulDateTime start = StartOfEvent(event);
    if (start == CZulDateTime::NoDate) continue;
    // With `<` and the starts none, 5 May, 3 May, the first event gives way to 5 May because it
    // has no time, and 5 May gives way to 3 May. Events with equal starts do not replace each
    // other, so the earlier one in the list stays.
    if (chosenStart == CZulDateTime::NoDate || precedes(start, chosenStart)) {
      chosen.Rebind(event);
      chosenStart = start;
    }
  }
  return chosen;
}

}  // namespace

CZulEventRepeatSpec::CZulEventRepeatSpec(const CZulOID& oid) : CZulOID(oid) {}

CZulEventRepeatSpec::CZulEventRepeatSpec(LID lid, DID did) : CZulOID(lid, did, Scope::EventRepeat) {}

CZulEventRepeatSpec::CZulEventRepeatSpec(const CZulEvent& base)
    : CZulEventRepeatSpec(new CZulEventRepeatSpecRep(NoType, base)) {}

CZulEventRepeatSpec::CZulEventRepeatSpec(CZulEventRepeatOIDRep* rep) : CZulOID(rep) {}

// The constructors that bring new data, those of the kinds included, end here. Null data leaves a
// handle with an unstored ID and no data. If the data names a base event, the series is inserted
// on a server before the constructor returns, so construction can fail as any request can.
CZulEventRepeatSpec::CZulEventRepeatSpec(CZulEventRepeatSpecRep* data) : CZulOID(NewOIDRep()) {
  if (!data) return;
  bool store = false;
  {
    // The block ends the write access before GetBaseEvent opens the same data again and before the
    // insert is sent.
    CZulEventRepeatOIDRepWriteAccessor spec(*this, /*fetch=*/false);
    spec.SetDataRep(data);
    store = !data->m_BaseEvent.IsNull();
  }
  if (store) {
    // A series lives on the server of its base event, and the location has to be known before the
    // insert.
    SetLocationID(GetBaseEvent().GetLocationID());
    SendRepeatInsert(*this);
  }
}

CZulEventRepeatSpec::~CZulEventRepeatSpec() = default;

CZulEventRepeatOIDRep& CZulEventRepeatSpec::GetEventRepeatOIDRep() const {
  return CheckedCast<CZulEventRepeatOIDRep>(GetOIDRep());
}

bool CZulEventRepeatSpec::CanName(Scope scope) const { return scope == Scope::EventRepeat; }

CZulEventRepeatSpec::TYPE CZulEventRepeatSpec::GetRepeatType() const {
  return CZulEventRepeatOIDRepReadAccessor(*this)->m_Kind;
}

CZulEventRepeatSpec::PERIOD CZulEventRepeatSpec::GetPeriod() const {
  return CZulEventRepeatOIDRepReadAccessor(*this)->m_Period;
}

CZulString CZulEventRepeatSpec::GetDescription() const {
  return CZulEventRepeatOIDRepReadAccessor(*this)->m_Description;
}

CZulList<CZulEventRepeatPattern> CZulEventRepeatSpec::GetPatternConstraints() const {
  return CZulEventRepeatOIDRepReadAccessor(*this)->m_Patterns;
}

CZulEvent CZulEventRepeatSpec::GetBaseEvent() const {
  const CZulEventRepeatOIDRepReadAccessor spec(*this);
  return spec->m_BaseEvent.IsNull() ? CZulEvent(CZulObject::NoObject) : CZulEvent(spec->m_BaseEvent);
}

CZulEventList CZulEventRepeatSpec::GetEvents() const {
  // Done before the accessor and the lock are taken, so that the list read below is the one that
  // the refetch brought.
  TakeEventsFromItsServer(*this);
  const CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulDualReadLock lock(*this, &spec->m_Mutex);
  return spec->m_Events.m_List;
}

// Counts through GetEvents, so it can lead to a request as well.
int CZulEventRepeatSpec::GetEventCount() const { return GetEvents().size(); }

CZulEventList CZulEventRepeatSpec::GetEventsAfter(const CZulDateTime& date) const {
  // The comparison is strict: an event that starts exactly at `date` is in neither this list nor
  // that of GetEventsBefore.
  return EventsWhere(GetEvents(), [&](const CZulDateTime& start) { return start > date; });
}

CZulEventList CZulEventRepeatSpec::GetEventsBefore(const CZulDateTime& date) const {
  return EventsWhere(GetEvents(), [&](const CZulDateTime& start) { return start < date; });
}

CZulEvent CZulEventRepeatSpec::GetFirstEvent() const {
  const CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulWriteReadLock lock(*this, &spec->m_Mutex);
  // GetEvents locks the same series and data again inside this lock, so the locks must let the
  // thread that holds them enter once more.
  const CZulEventList events = GetEvents();
  // Without events the base event stands in, and GetStartDate and GetEndDate then both give its
  // start.
  if (events.empty()) return GetBaseEvent();
  return EventWhere(events, [](const CZulDateTime& start, const CZulDateTime& first) { return start < first; });
}

CZulEvent CZulEventRepeatSpec::GetLastEvent() const {
  const CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulWriteReadLock lock(*this, &spec->m_Mutex);
  const CZulEventList events = GetEvents();
  if (events.empty()) return GetBaseEvent();
  return EventWhere(events, [](const CZulDateTime& start, const CZulDateTime& last) { return start > last; });
}

CZulDateTime CZulEventRepeatSpec::GetStartDate() const { return StartOfEvent(GetFirstEvent()); }

// This is the start of the last event, not its end: with events from 9 to 10 o'clock on 1, 2 and 3
// May it gives 3 May, 9 o'clock.
CZulDateTime CZulEventRepeatSpec::GetEndDate() const { return StartOfEvent(GetLastEvent()); }

CZulList<CZulDateTime> CZulEventRepeatSpec::GenerateEventDates(const CZulEvent& from, int existing) const {
  // The class of the data decides how the dates are worked out. This only calculates them and
  // creates no events.
  return CZulEventRepeatOIDRepReadAccessor(*this)->GenerateOccurrences(from, existing);
}

bool CZulEventRepeatSpec::Verify(LID lid, DID did) {
  CZulDateTime lastModified;
  return SendRepeatVerify(lid, did, lastModified);
}

CZulEventRepeatSpec CZulEventRepeatSpec::FindEventRepeatSpec(LID lid, DID did, bool mustExist) {
  // Looked up with mustExist off, so that an unknown ID and one that names something of another
  // scope end in the same way below: InvalidObject or NonRepeating.
  const CZulOID found = CZulOID::FindOID(lid, did, Scope::EventRepeat, /*mustExist=*/false);
  if (!found.IsNull() && found.GetScope() == Scope::EventRepeat) return CZulEventRepeatSpec(found);
  if (mustExist) throw CZulException(Error::InvalidObject);
  return NonRepeating;
}

void CZulEventRepeatSpec::AddEvent(const CZulEvent& event) const {
  const CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulWriteReadLock lock(*this, &spec->m_Mutex);
  // Only the keyword of the event changes; m_Events is not touched here.
  event.ReplaceKeyword(RepeatKeyword(*this));
}

void CZulEventRepeatSpec::AddEvents(const CZulEventList& events) const {
  const CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulWriteReadLock lock(*this, &spec->m_Mutex);
  events.ReplaceKeyword(RepeatKeyword(*this));
}

void CZulEventRepeatSpec::RemoveEvent(const CZulEvent& event) const {
  const CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulWriteReadLock lock(*this, &spec->m_Mutex);
  event.RemoveKeyword(RepeatKeyword(*this));
}

void CZulEventRepeatSpec::RemoveEvents(const CZulEventList& events) const {
  const CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulWriteReadLock lock(*this, &spec->m_Mutex);
  events.RemoveKeyword(RepeatKeyword(*this));
}

void CZulEventRepeatSpec::SetEvents(const CZulEventList& events) const {
  const CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulWriteReadLock lock(*this, &spec->m_Mutex);
  const CZulEventList current = GetEvents();
  // Only the differences are written. If the series has A, B and C and the new list is B, C and D,
  // then A loses the keyword, D gets it, and B and C are left alone.
  RemoveEvents(current - events);
  AddEvents(events - current);
}

void CZulEventRepeatSpec::SetBaseEvent(const CZulEvent& base) const {
  CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulWriteReadLock lock(*this, &spec->m_Mutex);
  // For a stored series this method only sends the request and does not write m_BaseEvent itself.
  // For one not stored yet, the lines below set the location and the base event first, since the
  // insert sends the series with them.
  if (GetDataID() != 0) return SendRepeatSetBaseEvent(*this, base);
  SetLocationID(base.GetLocationID());
  spec->m_BaseEvent = base;
  SendRepeatInsert(*this);
}

void CZulEventRepeatSpec::AddPatternConstraint(const CZulEventRepeatPattern& pattern) const {
  AddPatternConstraint(pattern, /*send=*/true);
}

// With `send` off the change is made in the data here even when the series is stored.
void CZulEventRepeatSpec::AddPatternConstraint(const CZulEventRepeatPattern& pattern, bool send) const {
  const CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulWriteReadLock lock(*this, &spec->m_Mutex);
  CZulList<CZulEventRepeatPattern> patterns = spec->m_Patterns;
  // A weekday and a day of the month cannot both choose the day.
  if (pattern.GetScope() == CZulEventRepeatPattern::DayOfWeek) {
    patterns.remove(CZulEventRepeatPattern(CZulEventRepeatPattern::DayOfMonth));
  } else if (pattern.GetScope() == CZulEventRepeatPattern::DayOfMonth) {
    patterns.remove(CZulEventRepeatPattern(CZulEventRepeatPattern::DayOfWeek));
  }
  // A pattern that compares equal is taken out first, so setting it again replaces it and moves it
  // to the end.
  patterns.remove(pattern);
  patterns.push_back(pattern);
  // The check works on the changed list before it is sent or kept, so if it throws, the series is
  // as it was.
  CheckStoredPatterns(patterns);
  if (send && GetDataID() != 0) return SendRepeatSetPatterns(*this, patterns);
  spec->m_Patterns = patterns;
}

void CZulEventRepeatSpec::SetDescription(const CZulString& description) const {
  SetDescription(description, /*send=*/true);
}

void CZulEventRepeatSpec::SetDescription(const CZulString& description, bool send) const {
  const CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulWriteReadLock lock(*this, &spec->m_Mutex);
  // ApplyPreset passes `send` as false for presets whose description needs no request of its own.
  if (send && GetDataID() != 0) return SendRepeatSetDescription(*this, description);
  spec->m_Description = description;
}

void CZulEventRepeatSpec::SetPeriod(PERIOD period) const { SetPeriod(period, /*send=*/true); }

void CZulEventRepeatSpec::SetPeriod(PERIOD period, bool send) const {
  const CZulEventRepeatOIDRepAccessor spec(*this);
  const CZulWriteReadLock lock(*this, &spec->m_Mutex);
  if (send && GetDataID() != 0) return SendRepeatSetPeriod(*this, period);
  spec->m_Period = period;
}

CZulEventRepeatSpec CZulEventRepeatSpec::CopyToServer(const CZulServer& server) const {
  const LID lid = server.GetServerLID(true);
  // Refused before anything is built when no user is in effect on the target server.
  if (CZulSession::GetEffectiveUser(lid) == CZulUser::Nobody) throw CZulException(Error::InvalidUser);
  CZulEventRepeatSpec copy;
  {
    const CZulEventRepeatOIDRepReadAccessor source(*this);
    copy.Rebind(CZulEventRepeatSpec(NewOIDRep()));
    // Clone keeps the class of the data, so a list series stays a list series and takes its
    // period, patterns and description along.
    auto* data = static_cast<CZulEventRepeatSpecRep*>(source->Clone());
    // The base event and the events belong to the source series, so the copy starts without them.
    data->m_BaseEvent = CZulOIDReferenceT<CZulEvent>();
    data->m_Events.m_List = CZulEventList();
    data->m_EventsOfCopies = false;
    CZulEventRepeatOIDRepWriteAccessor(copy, /*fetch=*/false).SetDataRep(data);
  }
  // The accessors on source and copy are closed by now. The location comes before the insert,
  // which goes to that server.
  copy.SetLocationID(lid);
  SendRepeatInsert(copy);
  return copy;
}
