/*
 * Holds the data behind the series handles and the object that stands for a series by its ID. The
 * data classes form a line from the general series to the interval and simple kinds, with the list
 * kind beside them, and each works out occurrence dates in its own way from the start of a given
 * event. The ID object brings the data from the server when it is missing, and sends the requests
 * to delete and restore a series. A data ID of 0 means not stored, so there is nothing to fetch
 * and no date of last change.
 */
#include "calendar/EventRepeatSpecRep.h"

#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/foundation/CZulDualMutexLock.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulStream.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDateTimeRange.h>

#include "calendar/EventRepeatSpecSend.h"
#include "calendar/Occurrences.h"
#include "objects/CZulObjectRep.h"
#include "objects/NativeFields.h"

using namespace zul;

namespace {

// Ties the scope to this class of ID object and to Verify as its check. As a constant at namespace
// scope it is set up during static initialisation.
const OIDKind kRepeats = OIDKind::Of<CZulEventRepeatOIDRep>({Scope::EventRepeat}, &CZulEventRepeatSpec::Verify);

// The switch has no default, so a compiler can warn when a new kind lacks a case. A value without
// a case gives an empty text.
std::string_view KindText(CZulEventRepeatSpec::TYPE kind) {
  switch (kind) {
    case CZulEventRepeatSpec::NoType: return "(invalid type)";
    case CZulEventRepeatSpec::Interval: return "Interval";
    case CZulEventRepeatSpec::Simple: return "Simple";
    case CZulEventRepeatSpec::List: return "List";
  }
  return {};
}

std::string_view PeriodText(CZulEventRepeatSpec::PERIOD period) {
  switch (period) {
    case CZulEventRepeatSpec::NoPeriod: return "(invalid period)";
    case CZulEventRepeatSpec::Day: return "Day";
    case CZulEventRepeatSpec::Week: return "Week";
    case CZulEventRepeatSpec::Month: return "Month";
    case CZulEventRepeatSpec::Year: return "Year";
  }
  return {};
}

/// The last three presets have no text of their own.
std::string_view SimpleTypeText(CZulSimpleEventRepeatSpec::TYPE type) {
  static constexpr std::string_view kTexts[] = {"(invalid type)",
                                                "Daily",
                                                "Weekdays",
                                                "MWF",
                                                "TTh",
                                                "Weekly",
                                                "Bi-weekly",
                                                "Tri-weekly",
                                                "Monthly",
                                                "Yearly",
                                                "This day and week, monthly",
                                                "This day and month, yearly"};
  // The texts stand at the positions of the enumerators, so their order must follow the
  // enumeration. A negative value becomes a very large index here and gets the empty text, as does
  // 12 or more.
  const auto index = static_cast<size_t>(type);
  return index < std::size(kTexts) ? kTexts[index] : std::string_view{};
}

}  // namespace

void zul::ThrowWrongKind() { throw CZulException(Error::WrongDataType); }

// Straight from the event's cached row: as the system user no right is checked, and a series may read many starts.
CZulDateTime zul::StartOfEvent(const CZulEvent& event) {
  // NoDate is the answer in three cases: a null event, an event without a time range, and one
  // whose range is NoRange. Callers take it to mean that the event has no time.
  if (event.IsNull()) return CZulDateTime::NoDate;
  const CZulSystemUserScope systemUser;
  const CZulKeyword value = CZulObjectOIDRepReadAccessor(event)->GetNative(NativeSlot::TimeRange);
  if (value.IsNull()) return CZulDateTime::NoDate;
  const CZulDateTimeRange range = CZulDateTimeRangeKeyword(value).GetValue();
  return range == CZulDateTimeRange::NoRange ? CZulDateTime::NoDate : range.GetStart();
}

void CZulEventReferenceList::Write(CZulStream& stream) const {
  // The count goes first because Read needs it to know how many references follow. Only references
  // are written, not the events themselves.
  stream << static_cast<int32_t>(m_List.size());
  for (const CZulEvent& event : m_List) event.SendReference(stream);
}

void CZulEventReferenceList::Read(CZulStream& stream) {
  int32_t count = 0;
  stream >> count;
  // The received list replaces the old one. With a count of 0 or less the loop does not run and
  // the list stays empty.
  m_List.remove_all();
  for (int32_t i = 0; i < count; ++i) {
    CZulEvent event;
    event.ReceiveReference(stream);
    m_List.push_back(event);
  }
}

CZulEventRepeatSpecRep::CZulEventRepeatSpecRep() = default;

CZulEventRepeatSpecRep::CZulEventRepeatSpecRep(CZulEventRepeatSpec::TYPE kind) : m_Kind(kind) {}

CZulEventRepeatSpecRep::CZulEventRepeatSpecRep(CZulEventRepeatSpec::TYPE kind, const CZulEvent& base)
    : m_Kind(kind), m_BaseEvent(base) {}

// Names the members one by one, so a new member has to be added here as well; otherwise it starts
// with its default value in a copy. The same goes for the copy constructors of the kinds below.
CZulEventRepeatSpecRep::CZulEventRepeatSpecRep(const CZulEventRepeatSpecRep& other)
    : CZulRepT(other),
      m_Kind(other.m_Kind),
      m_Period(other.m_Period),
      m_BaseEvent(other.m_BaseEvent),
      m_Events(other.m_Events),
      m_Patterns(other.m_Patterns),
      m_Description(other.m_Description),
      m_EventsOfCopies(other.m_EventsOfCopies) {}

CZulEventRepeatSpecRep::~CZulEventRepeatSpecRep() = default;

void CZulEventRepeatSpecRep::ReceiveFrom(CZulStream& stream) {
  CZulRepT::ReceiveFrom(stream);
  // The kind follows from the class of this object and not from what the stream held, so the two
  // cannot disagree after a receive.
  m_Kind = ClassKind();
}

// Adds the parts whose size varies to the fixed size, so the result grows with the events,
// patterns and description.
int CZulEventRepeatSpecRep::get_size() const {
  return CZulDataRep::get_size() + m_Events.m_List.get_size() + m_Patterns.get_size() + m_Description.get_size();
}

// The answer for data that has no rule of its own: no dates, whatever event is given.
CZulList<CZulDateTime> CZulEventRepeatSpecRep::GenerateOccurrences(const CZulEvent& /*from*/, int /*existing*/) const {
  return {};
}

CZulIntervalEventRepeatSpecRep::CZulIntervalEventRepeatSpecRep() : CZulRepT(CZulEventRepeatSpec::Interval) {}

// Sets the end date and leaves the count at its default; the next constructor does the reverse.
CZulIntervalEventRepeatSpecRep::CZulIntervalEventRepeatSpecRep(const CZulEvent& base, const CZulDateTime& endDate)
    : CZulRepT(CZulEventRepeatSpec::Interval, base), m_EndDate(endDate) {}

CZulIntervalEventRepeatSpecRep::CZulIntervalEventRepeatSpecRep(const CZulEvent& base, int32_t count)
    : CZulRepT(CZulEventRepeatSpec::Interval, base), m_EventCount(count) {}

// This constructor and the next let a derived class pass its own kind, which the simple series
// uses to report Simple instead of Interval.
CZulIntervalEventRepeatSpecRep::CZulIntervalEventRepeatSpecRep(CZulEventRepeatSpec::TYPE kind) : CZulRepT(kind) {}

CZulIntervalEventRepeatSpecRep::CZulIntervalEventRepeatSpecRep(CZulEventRepeatSpec::TYPE kind, const CZulEvent& base)
    : CZulRepT(kind, base) {}

CZulIntervalEventRepeatSpecRep::CZulIntervalEventRepeatSpecRep(const CZulIntervalEventRepeatSpecRep& other)
    : CZulRepT(other), m_Interval(other.m_Interval), m_EndDate(other.m_EndDate), m_EventCount(other.m_EventCount) {}

CZulIntervalEventRepeatSpecRep::~CZulIntervalEventRepeatSpecRep() = default;

// Translates the series into an IntervalRepeat, a plain description of the rule, and leaves the
// calculation to GenerateIntervalOccurrences. The dates are counted from the start of `from`,
// which need not be the base event.
CZulList<CZulDateTime> CZulIntervalEventRepeatSpecRep::GenerateOccurrences(const CZulEvent& from, int existing) const {
  IntervalRepeat repeat;
  repeat.period = m_Period;
  repeat.interval = m_Interval;
  repeat.patterns = PlainPatterns(m_Patterns);
  repeat.endDate = PlainDate(m_EndDate);
  repeat.eventCount = m_EventCount;
  {
    // Only the event list needs the mutex. The block releases it before the dates are worked out,
    // so the calculation does not keep others from the list.
    const CZulReadLock lock(m_Mutex);
    repeat.heldEvents = m_Events.m_List.size();
  }
  return GenerateIntervalOccurrences(StartOfEvent(from), repeat, existing);
}

CZulSimpleEventRepeatSpecRep::CZulSimpleEventRepeatSpecRep() : CZulRepT(CZulEventRepeatSpec::Simple) {}

CZulSimpleEventRepeatSpecRep::CZulSimpleEventRepeatSpecRep(const CZulEvent& base, const CZulDateTime& endDate)
    : CZulRepT(CZulEventRepeatSpec::Simple, base) {
  // Assigned in the body because the member belongs to the interval class, and a constructor can
  // initialise only its own members and direct bases.
  m_EndDate = endDate;
}

CZulSimpleEventRepeatSpecRep::CZulSimpleEventRepeatSpecRep(const CZulEvent& base, int32_t count)
    : CZulRepT(CZulEventRepeatSpec::Simple, base) {
  m_EventCount = count;
}

CZulSimpleEventRepeatSpecRep::CZulSimpleEventRepeatSpecRep(const CZulSimpleEventRepeatSpecRep& other)
    : CZulRepT(other), m_SimpleType(other.m_SimpleType) {}

CZulSimpleEventRepeatSpecRep::~CZulSimpleEventRepeatSpecRep() = default;

CZulListEventRepeatSpecRep::CZulListEventRepeatSpecRep() : CZulRepT(CZulEventRepeatSpec::List) {}

CZulListEventRepeatSpecRep::CZulListEventRepeatSpecRep(const CZulEvent& base)
    : CZulRepT(CZulEventRepeatSpec::List, base) {}

CZulListEventRepeatSpecRep::CZulListEventRepeatSpecRep(const CZulListEventRepeatSpecRep& other)
    : CZulRepT(other), m_Occurrences(other.m_Occurrences) {}

CZulListEventRepeatSpecRep::~CZulListEventRepeatSpecRep() = default;

CZulList<CZulDateTime> CZulListEventRepeatSpecRep::GenerateOccurrences(const CZulEvent& from, int /*existing*/) const {
  // Neither the event list nor `existing` plays a part here: period, patterns and occurrences
  // alone decide, so m_Mutex is not needed.
  return GenerateListOccurrences(StartOfEvent(from), m_Period, m_Patterns, m_Occurrences);
}

CZulEventRepeatOIDRep::CZulEventRepeatOIDRep() = default;

CZulEventRepeatOIDRep::CZulEventRepeatOIDRep(const CZulEventRepeatOIDRep& other) = default;

CZulEventRepeatOIDRep::~CZulEventRepeatOIDRep() = default;

// Gives the cached date if there is one and asks the server only when `fetch` is set, no date is
// cached and the server is known.
CZulDateTime CZulEventRepeatOIDRep::GetLastModified(bool fetch) {
  if (GetDataID() == 0) return CZulDateTime::NoDate;
  CZulDateTime cached = CZulOIDRep::GetLastModified(fetch);
  if (!fetch || cached != CZulDateTime::NoDate || CZulServer::FindServer(GetLocationID()).IsNull()) return cached;
  // Taken only on the way to the server; the answers above return without it.
  const CZulWriteLock lock(Mutex());
  // The date is kept only if the server confirms the series. Otherwise the cache stays as it is,
  // and the last line returns what it holds.
  if (CZulDateTime stored; SendRepeatVerify(GetLocationID(), GetDataID(), stored)) SetLastModified(stored);
  return CZulOIDRep::GetLastModified(fetch);
}

void CZulEventRepeatOIDRep::Fetch() {
  // Opened with fetch off, because this method is itself the fetch.
  const CZulEventRepeatOIDRepWriteAccessor spec(this, /*fetch=*/false);
  // Another thread may have brought the data while this one waited for write access, and a second
  // request would be wasted.
  if (spec.GetDataRep()) return;
  // A specification that was never stored has nothing to fetch.
  if (GetDataID() == 0) throw CZulException(Error::InvalidObject);
  // Sent while the write access is still held, so that threads that need the same data wait for
  // this one request.
  SendRepeatFetch(CZulEventRepeatSpec(CZulOID(this)));
}

void CZulEventRepeatOIDRep::Delete() {
  const CZulEventRepeatSpec spec{CZulOID(this)};
  // Tested before the accessor below, which may have to fetch the data.
  if (!spec.IsValid()) throw CZulException(Error::InvalidObject);
  const CZulEventRepeatOIDRepAccessor data(this);
  const CZulWriteReadLock lock(spec, &data->m_Mutex);
  SendRepeatDelete(spec);
}

void CZulEventRepeatOIDRep::Undelete() {
  // Restoring is a new insert of the same specification, so a series that is not deleted is
  // refused rather than inserted again.
  if (!IsDeleted()) throw CZulException(Error::InvalidObject);
  SendRepeatInsert(CZulEventRepeatSpec(CZulOID(this)));
}

void CZulEventRepeatOIDRep::Dump(CZulDump& dump) const {
  // The short form needs only the two IDs and returns before the data is opened.
  if (dump.IsMinimum()) {
    dump << "CZulEventRepeat:  OID: " << GetLocationID() << "," << GetDataID() << endl;
    return;
  }
  const bool wasVerbose = dump.IsVerbose();
  // A verbose dump is switched to brief for the parts printed inside it, such as the base event.
  // The last line undoes both this and the indent, so a return added in between would leave the
  // stream changed.
  if (wasVerbose) dump << brief << "CZulEventRepeatSpec:" << endl << indent;
  // A dump asks no server.
  const CZulEventRepeatOIDRepAccessor spec(Self(), /*fetch=*/false);
  // A stored series whose data is not here gets this text too, because the accessor above does not
  // fetch.
  if (GetDataID() == 0 || !spec.GetDataRep()) {
    dump << "(non-repeating)" << endl;
  } else {
    const CZulEventRepeatSpecRep& data = *spec;
    const CZulEventRepeatSpec handle{CZulOID(Self())};
    dump << "Description: " << (data.m_Description.empty() ? CZulString("(no description)") : data.m_Description)
         << endl;
    dump << "Type: " << KindText(data.m_Kind) << endl;
    dump << "Period: " << PeriodText(data.m_Period) << endl;
    dump << "Occurrence patterns:";
    if (data.m_Patterns.empty()) {
      dump << " (none)" << endl;
    } else {
      dump << endl << indent << data.m_Patterns << endl << unindent;
    }
    dump << "Base event: ";
    if (data.m_BaseEvent.IsNull()) {
      dump << "(none)";
    } else {
      // A dump shows what the caller may not read, too.
      const CZulSystemUserScope systemUser;
      dump << CZulEvent(data.m_BaseEvent);
    }
    dump << endl;
    // The casts go by class and not by m_Kind. A simple series is also an interval series, so it
    // prints these two lines and its simple type.
    if (dynamic_cast<const CZulIntervalEventRepeatSpecRep*>(&data)) {
      // Both values come from the events of the series: the start of the last one and their
      // number. The limits m_EndDate and m_EventCount are not printed.
      dump << "End date: " << handle.GetEndDate() << endl;
      dump << "Event count: " << handle.GetEventCount() << endl;
    }
    if (const auto* simple = dynamic_cast<const CZulSimpleEventRepeatSpecRep*>(&data)) {
      dump << "Simple type: " << SimpleTypeText(simple->m_SimpleType) << endl;
    }
    if (const auto* list = dynamic_cast<const CZulListEventRepeatSpecRep*>(&data)) {
      dump << "Occurrence periods: " << endl << indent << list->m_Occurrences;
      // The line break depends on the list, so an empty one adds no blank line.
      if (!list->m_Occurrences.empty()) dump << endl;
      dump << unindent;
    }
  }
  if (wasVerbose) dump << unindent << verbose;
}
