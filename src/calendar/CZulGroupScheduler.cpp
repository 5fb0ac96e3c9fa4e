/*
 * Finds the starts at which a meeting fits the free time of its required invitees, and tells who
 * is free or in conflict at a chosen start. The settings live in a representation that is read
 * through Rep and changed through Edit. FindTimes turns the period and the blocked ranges into
 * seconds on one clock, takes the blocked stretches out of a free list and places the meeting's
 * grid on what is left. The methods that take a start do not use that search: they ask the
 * invitees directly whether the meeting's range is free.
 */
#include <map>
#include <utility>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulGroupScheduler.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulDateTimeRange.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "calendar/FreeTime.h"
#include "foundation/CZulListRep.h"
#include "foundation/CZulRepT.h"

using namespace zul;

using Invitees = CZulObjectListT<CZulBlockable>;

template <>
const CZulClassInfo CZulListRep<Invitees>::kClassInfo = Register("CZulListRep_CZulBlockableList");
template class CZulList<Invitees>;

/// The settings of a scheduler, in the shared heap. Each list is a handle of its own, so a copy shares them all until
/// one of the two changes.
class CZulGroupSchedulerRep final : public CZulRepT<CZulGroupSchedulerRep> {
 public:
  static constexpr const char* kClassName = "CZulGroupSchedulerRep";

  CZulGroupSchedulerRep();
  CZulGroupSchedulerRep(const CZulGroupSchedulerRep& other);
  ~CZulGroupSchedulerRep() override;

  // Hands over all the members in one fixed order. A new member has to be added here and in the
  // copy constructor, which also names them one by one.
  void Fields(auto& wire) {
    wire(m_ScheduleRange, m_EventLength, m_ScheduleInterval, m_RequiredInvitees, m_OptionalInvitees,
         m_RequiredInviteeLists, m_RequiredCounts, m_OptionalInviteeLists, m_OptionalCounts);
  }
  void Dump(CZulDump& dump) const override;

  CZulDateTimeRange m_ScheduleRange;
  // Zero in a new scheduler, as is the interval. Search::Of refuses both, so they must be set
  // before FindTimes is called.
  CZulDateTimeSpan m_EventLength;
  CZulDateTimeSpan m_ScheduleInterval;
  Invitees m_RequiredInvitees;
  // FindTimes does not look at the optional invitees or their lists; they matter only once a start
  // is chosen.
  Invitees m_OptionalInvitees;
  /// Each list goes with the count at the same place.
  CZulList<Invitees> m_RequiredInviteeLists;
  // Entry i says how many members of list i are needed. The two are matched by index alone, so
  // whatever adds or erases a list must do the same here, as InviteAny and RemoveFromLists do.
  CZulList<int32_t> m_RequiredCounts;
  CZulList<Invitees> m_OptionalInviteeLists;
  CZulList<int32_t> m_OptionalCounts;
};

namespace {

void DumpInvitees(CZulDump& dump, const Invitees& invitees) {
  dump << indent;
  for (const CZulBlockable& invitee : invitees) dump << invitee << endl;
  dump << unindent;
}

void DumpLists(CZulDump& dump, const char* title, const char* none, const CZulList<Invitees>& lists,
               const CZulList<int32_t>& counts) {
  if (lists.empty()) {
    dump << none << endl;
    return;
  }
  dump << title << endl;
  for (int i = 0; i < lists.size(); ++i) {
    dump << counts[i] << " of:" << endl;
    DumpInvitees(dump, lists[i]);
  }
}

void DumpSpecific(CZulDump& dump, const char* title, const char* none, const Invitees& invitees) {
  if (invitees.empty()) {
    dump << none << endl;
    return;
  }
  dump << title << endl;
  DumpInvitees(dump, invitees);
}

/// What the clock of the period shows at `time`: local time, or GMT for a period in GMT.
int64_t ClockOf(const CZulDateTime& time, bool local) {
  CivilTime value = time.Value();
  // Seconds can be compared only when they come from the same clock. In a zone two hours ahead of
  // GMT, a block at 08:00 GMT has to count as 10:00 in a local period, or it would block the wrong
  // hours.
  if (value.local != local) value = local ? value.ToLocal() : value.ToGMT();
  return ClockSeconds(value);
}

/// A meeting's length and grid, as the search uses them.
struct Search {
  Stretch period;
  MeetingGrid grid;
  // Says which clock the seconds belong to. FindTimes needs it to read the blocked ranges and to
  // turn the starts back into dates.
  bool local = true;

  /// Raises InvalidDateTimeRange for what would never end.
  static Search Of(const CZulGroupSchedulerRep& rep) {
    const CZulDateTimeRange& range = rep.m_ScheduleRange;
    if (range.IsNull() || range.GetStart().IsNull() || range.GetEnd().IsNull() || rep.m_EventLength.IsNull() ||
        rep.m_ScheduleInterval.IsNull()) {
      throw CZulException(Error::InvalidDateTimeRange);
    }
    const CivilTime start = range.GetStart().Value();
    // The start decides the clock of the whole search, and an end given on the other clock is
    // converted to it.
    const Search search{{ClockSeconds(start), ClockOf(range.GetEnd(), start.local)},
                        {rep.m_EventLength.Value(), rep.m_ScheduleInterval.Value()},
                        start.local};
    const int64_t from = search.period.start;
    // Both spans must lead forward from the start of the period. With an interval of 0, Advance
    // returns `from` itself, and the grid would try the same start for ever.
    if (Advance(from, search.grid.length) <= from || Advance(from, search.grid.interval) <= from) {
      throw CZulException(Error::InvalidDateTimeRange);
    }
    return search;
  }
};

// Appends, so that Read can gather two sources in one vector. The result is not sorted as a whole,
// and its stretches may overlap.
void AppendStretches(const CZulList<CZulDateTimeRange>& ranges, bool local, std::vector<Stretch>& stretches) {
  for (const CZulDateTimeRange& range : ranges) {
    stretches.push_back({ClockOf(range.GetStart(), local), ClockOf(range.GetEnd(), local)});
  }
}

/// Each invitee's time blocks in the period, then the hours outside its working days, read once in a search however
/// often the invitee is named. An invitee is known by its LID and original DID, which a deleted one keeps while its DID
/// is 0; temporary ones, and those never stored, are read each time.
class BusyTimes {
 public:
  BusyTimes(const CZulDateTimeRange& period, const CZulEvent& event, bool local)
      : m_Period(period), m_Event(event), m_Local(local) {}

  // The reference for an invitee that is not cached points to m_Uncached and holds only until the
  // next such call. Cached ones stay in place, as a std::map does not move its elements when
  // others are added.
  const std::vector<Stretch>& Of(const CZulBlockable& invitee) {
    if (invitee.IsNull() || invitee.IsTemporary() || invitee.GetOriginalDataID() == 0) {
      return m_Uncached = Read(invitee);
    }
    // One lookup both finds the entry and makes room for it: only a newly added, still empty entry
    // is read, so an invitee without any blocks is not read again.
    const auto [found, added] = m_Read.try_emplace(invitee.GetKey());
    if (added) found->second = Read(invitee);
    return found->second;
  }

 private:
  std::vector<Stretch> Read(const CZulBlockable& invitee) const {
    std::vector<Stretch> busy;
    // An event that is being moved must not stand in its own way: if it now takes 10:00-11:00, a
    // new start at 10:30 has to remain possible. NoObject stands for a meeting that is not yet on
    // any calendar.
    AppendStretches(m_Event == CZulObject::NoObject
                        ? invitee.GetTimeBlocks(m_Period, /*blocked=*/true)
                        : invitee.GetTimeBlocksExceptEvent(m_Period, m_Event, /*blocked=*/true),
                    m_Local, busy);
    AppendStretches(invitee.GetWorkdayBlockedRangesForRange(m_Period, /*blocked=*/true), m_Local, busy);
    return busy;
  }

  // This and the event are references to the caller's objects, which must outlive the BusyTimes;
  // FindTimes keeps all of them for the length of one call.
  const CZulDateTimeRange& m_Period;
  const CZulEvent& m_Event;
  const bool m_Local;
  std::map<OIDKey, std::vector<Stretch>> m_Read;
  std::vector<Stretch> m_Uncached;
};

/// Takes from each list the first members that are free, as many as it asks for.
void TakeFreeMembers(const CZulList<Invitees>& lists, const CZulList<int32_t>& counts, const CZulDateTimeRange& meeting,
                     Invitees& taken) {
  for (int i = 0; i < lists.size(); ++i) {
    int count = 0;
    for (const CZulBlockable& member : lists[i]) {
      // Tested before the calendar is asked, so a count of 0 takes nobody and no more members are
      // asked than needed.
      if (count >= counts[i]) break;
      // With a count of 2 and members A busy, B, C and D free, B and C are taken. If only B were
      // free, B alone would be taken and nothing raised: the caller has to compare the numbers if
      // it matters.
      if (!member.IsFreeTime(meeting)) continue;
      taken.push_back(member);
      ++count;
    }
  }
}

/// Drops, with its count, every list that is left empty.
void RemoveFromLists(const CZulBlockable& invitee, CZulList<Invitees>& lists, CZulList<int32_t>& counts) {
  // Runs from the back, because erasing entry i shifts the later ones down; going forward would
  // skip the list after an erased one.
  for (int i = lists.size() - 1; i >= 0; --i) {
    // Reading goes through std::as_const, so the non-const operator[] is used only for a list that
    // really changes.
    if (std::as_const(lists)[i].contains(invitee)) lists[i].remove(invitee);
    if (!std::as_const(lists)[i].empty()) continue;
    lists.erase(i);
    counts.erase(i);
  }
}

/// The meeting from `start`, which raises InvalidDateTimeRange without a start or with a length that does not reach
/// past it: a length below nothing would turn the range round, to end at the start.
CZulDateTimeRange MeetingAt(const CZulGroupSchedulerRep& rep, const CZulDateTime& start) {
  // The null tests come first, so the sum is formed only from a real start and length. A length of
  // 0 at 9:00 ends at 9:00 and is refused.
  if (start.IsNull() || rep.m_EventLength.IsNull() || start + rep.m_EventLength <= start) {
    throw CZulException(Error::InvalidDateTimeRange);
  }
  return {start, rep.m_EventLength};
}

}  // namespace

// The representation.

CZulGroupSchedulerRep::CZulGroupSchedulerRep()
    : m_ScheduleRange(CZulDateTimeRange::NoRange),
      m_EventLength(0, 0, 0, 0, 0, 0, 0),
      m_ScheduleInterval(0, 0, 0, 0, 0, 0, 0) {}

CZulGroupSchedulerRep::CZulGroupSchedulerRep(const CZulGroupSchedulerRep& other)
    : CZulRepT(other),
      m_ScheduleRange(other.m_ScheduleRange),
      m_EventLength(other.m_EventLength),
      m_ScheduleInterval(other.m_ScheduleInterval),
      m_RequiredInvitees(other.m_RequiredInvitees),
      m_OptionalInvitees(other.m_OptionalInvitees),
      m_RequiredInviteeLists(other.m_RequiredInviteeLists),
      m_RequiredCounts(other.m_RequiredCounts),
      m_OptionalInviteeLists(other.m_OptionalInviteeLists),
      m_OptionalCounts(other.m_OptionalCounts) {}

CZulGroupSchedulerRep::~CZulGroupSchedulerRep() = default;

void CZulGroupSchedulerRep::Dump(CZulDump& dump) const {
  const BriefScope scope(dump);
  if (scope.WasVerbose()) dump << "CZulGroupScheduler:" << endl;
  dump << "Schedule range: " << m_ScheduleRange << endl;
  dump << "Event length: " << m_EventLength << endl;
  dump << "Schedule interval: " << m_ScheduleInterval << endl << endl;
  DumpSpecific(dump, "Specific required invitees:", "No specific required invitees.", m_RequiredInvitees);
  DumpSpecific(dump, "Specific optional invitees:", "No specific optional invitees.", m_OptionalInvitees);
  DumpLists(dump, "Required invitee lists:", "No required invitee lists.", m_RequiredInviteeLists, m_RequiredCounts);
  DumpLists(dump, "Optional invitee lists:", "No optional invitee lists.", m_OptionalInviteeLists, m_OptionalCounts);
}

// The scheduler.

CZulGroupScheduler::CZulGroupScheduler() : CZulHandle(new CZulGroupSchedulerRep) {}

// Accepts the values as they are. Unusable ones are refused only when used, by Search::Of or
// MeetingAt.
CZulGroupScheduler::CZulGroupScheduler(const CZulDateTimeRange& scheduleRange, const CZulDateTimeSpan& eventLength,
                                       const CZulDateTimeSpan& scheduleInterval)
    : CZulGroupScheduler() {
  CZulGroupSchedulerRep& rep = Edit();
  rep.m_ScheduleRange.Rebind(scheduleRange);
  rep.m_EventLength.Rebind(eventLength);
  rep.m_ScheduleInterval.Rebind(scheduleInterval);
}

CZulGroupScheduler::CZulGroupScheduler(const CZulGroupScheduler& other) = default;

CZulGroupScheduler& CZulGroupScheduler::operator=(const CZulGroupScheduler& other) = default;

CZulGroupScheduler::~CZulGroupScheduler() = default;

bool CZulGroupScheduler::CanHold(const CZulRep& rep) const {
  return dynamic_cast<const CZulGroupSchedulerRep*>(&rep) != nullptr;
}

const CZulGroupSchedulerRep& CZulGroupScheduler::Rep() const { return *RepAs<CZulGroupSchedulerRep>(); }

// The way to every change: a null handle first gets a fresh representation, and OwnRepAs then
// gives one that belongs to this scheduler, so that copies keep their settings. What Rep returns
// is for reading only.
CZulGroupSchedulerRep& CZulGroupScheduler::Edit() {
  if (IsNull()) SetRep(new CZulGroupSchedulerRep);
  return *OwnRepAs<CZulGroupSchedulerRep>();
}

CZulDateTimeRange CZulGroupScheduler::GetScheduleRange() const { return Rep().m_ScheduleRange; }

CZulDateTimeSpan CZulGroupScheduler::GetEventLength() const { return Rep().m_EventLength; }

CZulDateTimeSpan CZulGroupScheduler::GetScheduleInterval() const { return Rep().m_ScheduleInterval; }

void CZulGroupScheduler::SetScheduleRange(const CZulDateTimeRange& range) { Edit().m_ScheduleRange.Rebind(range); }

void CZulGroupScheduler::SetEventLength(const CZulDateTimeSpan& length) { Edit().m_EventLength.Rebind(length); }

void CZulGroupScheduler::SetScheduleInterval(const CZulDateTimeSpan& interval) {
  Edit().m_ScheduleInterval.Rebind(interval);
}

// Does not look for duplicates. An invitee named twice is harmless to the search, since its time
// is simply taken out again, and GetConflicts names it once.
void CZulGroupScheduler::Invite(const CZulBlockable& invitee, bool required) {
  CZulGroupSchedulerRep& rep = Edit();
  (required ? rep.m_RequiredInvitees : rep.m_OptionalInvitees).push_back(invitee);
}

void CZulGroupScheduler::InviteAll(const CZulObjectListT<CZulBlockable>& invitees, bool required) {
  CZulGroupSchedulerRep& rep = Edit();
  (required ? rep.m_RequiredInvitees : rep.m_OptionalInvitees) += invitees;
}

void CZulGroupScheduler::InviteAny(const CZulObjectListT<CZulBlockable>& invitees, int count, bool required) {
  // Checked before Edit, so a refused call leaves the scheduler unchanged. A count equal to the
  // size, such as 3 of 3, is allowed and asks for all of them.
  if (count > invitees.size()) throw CZulException(Error::TooFewAttendees);
  CZulGroupSchedulerRep& rep = Edit();
  (required ? rep.m_RequiredInviteeLists : rep.m_OptionalInviteeLists).push_back(invitees);
  (required ? rep.m_RequiredCounts : rep.m_OptionalCounts).push_back(count);
}

// Takes the invitee out wherever it may have been named: as required, as optional and in the lists
// of both kinds.
void CZulGroupScheduler::Uninvite(const CZulBlockable& invitee) {
  CZulGroupSchedulerRep& rep = Edit();
  rep.m_RequiredInvitees.remove(invitee);
  rep.m_OptionalInvitees.remove(invitee);
  RemoveFromLists(invitee, rep.m_RequiredInviteeLists, rep.m_RequiredCounts);
  RemoveFromLists(invitee, rep.m_OptionalInviteeLists, rep.m_OptionalCounts);
}

// Returns the possible starts on the clock of the schedule range. An empty list means that no time
// suits the required invitees; unusable settings raise InvalidDateTimeRange instead.
CZulList<CZulDateTime> CZulGroupScheduler::FindTimes(const CZulEvent& event) const {
  const CZulGroupSchedulerRep& rep = Rep();
  const Search search = Search::Of(rep);
  BusyTimes busy(rep.m_ScheduleRange, event, search.local);

  // Starts as the whole period and only ever shrinks, as each required invitee's busy time is
  // taken out.
  FreeList free(search.period);
  for (const CZulBlockable& invitee : rep.m_RequiredInvitees) {
    RemoveBlockedListFromFreeList(busy.Of(invitee), free);
  }
  // If the specific invitees alone leave no room, no member of a list can make any, so those
  // calendars need not be read.
  if (!IsFreeSpan(free, search.grid)) return {};

  for (int i = 0; i < rep.m_RequiredInviteeLists.size(); ++i) {
    int chosen = 0;
    for (const CZulBlockable& member : rep.m_RequiredInviteeLists[i]) {
      if (chosen >= rep.m_RequiredCounts[i]) break;
      // Each member is tried on a copy, so one that would leave no room for the meeting can be
      // passed over without a trace.
      FreeList trial = free;
      RemoveBlockedListFromFreeList(busy.Of(member), trial);
      if (!IsFreeSpan(trial, search.grid)) continue;
      // The member is kept, and its busy time binds those who come after. With 2 of A, B and C
      // wanted, A may leave 9:00-10:00, B is passed over if it is busy then, and C is chosen if it
      // is free. A choice is not taken back, so the order of the list influences which times are
      // found.
      free = std::move(trial);
      ++chosen;
    }
    // Too few members fit beside those already chosen, and as the list is required there is no
    // time to offer.
    if (chosen < rep.m_RequiredCounts[i]) return {};
  }

  CZulList<CZulDateTime> starts;
  for (const int64_t start : FindStartTimes(free, search.grid)) {
    // Must use the same clock as ClockOf did on the way in, or the starts would be off by the
    // zone's distance from GMT.
    starts.push_back(CZulDateTime(FromClockSeconds(start, search.local)));
  }
  return starts;
}

// Names whoever is not free for the meeting, required or optional. The counts of the lists play no
// part: with 1 of 3 wanted and two of them busy, both are named although the third would do.
CZulObjectListT<CZulBlockable> CZulGroupScheduler::GetConflicts(const CZulDateTime& start) const {
  const CZulGroupSchedulerRep& rep = Rep();
  const CZulDateTimeRange meeting = MeetingAt(rep, start);
  Invitees conflicts;
  const auto visit = [&](const Invitees& invitees) {
    for (const CZulBlockable& invitee : invitees) {
      // The test for a known conflict comes first, which keeps the result free of duplicates and
      // spares a second look at that calendar.
      if (!conflicts.contains(invitee) && !invitee.IsFreeTime(meeting)) conflicts.push_back(invitee);
    }
  };
  visit(rep.m_RequiredInvitees);
  for (const Invitees& list : rep.m_RequiredInviteeLists) visit(list);
  visit(rep.m_OptionalInvitees);
  for (const Invitees& list : rep.m_OptionalInviteeLists) visit(list);
  return conflicts;
}

CZulObjectListT<CZulBlockable> CZulGroupScheduler::GetRequiredInvitees(const CZulDateTime& start) const {
  const CZulGroupSchedulerRep& rep = Rep();
  const CZulDateTimeRange meeting = MeetingAt(rep, start);
  // The specific invitees are returned whether they are free or not; only members of lists have to
  // be free. GetConflicts tells which of the former are busy.
  Invitees invitees = rep.m_RequiredInvitees;
  TakeFreeMembers(rep.m_RequiredInviteeLists, rep.m_RequiredCounts, meeting, invitees);
  return invitees;
}

CZulObjectListT<CZulBlockable> CZulGroupScheduler::GetOptionalInvitees(const CZulDateTime& start) const {
  const CZulGroupSchedulerRep& rep = Rep();
  const CZulDateTimeRange meeting = MeetingAt(rep, start);
  Invitees invitees = rep.m_OptionalInvitees;
  TakeFreeMembers(rep.m_OptionalInviteeLists, rep.m_OptionalCounts, meeting, invitees);
  return invitees;
}

// The required invitees come first, the optional ones after them. Both calls check the start, so a
// null one raises InvalidDateTimeRange here too.
CZulObjectListT<CZulBlockable> CZulGroupScheduler::GetInvitees(const CZulDateTime& start) const {
  Invitees invitees = GetRequiredInvitees(start);
  invitees += GetOptionalInvitees(start);
  return invitees;
}
