/*
 * Works out the dates on which a series repeats after its start. An interval walk moves on period
 * by period until a count or an end date stops it, while a list takes given multiples of the
 * period from the start. Both first reduce the patterns to lists of days, weeks and months, which
 * spread each step into several candidates. The dates come out in the order in which they are
 * made, neither sorted nor rid of duplicates, and each lies strictly after the start. The work is
 * done on plain values; the last functions convert from and to the handle types.
 */
#include "calendar/Occurrences.h"

#include <algorithm>

using namespace zul;

namespace {

/// The values of the patterns that apply for a period; a later pattern's values replace an earlier one's.
struct PatternLists {
  // Holds weekdays or days of the month without saying which. The period and the week passed to
  // MakeOccurrenceDate decide how a number is read.
  std::vector<int32_t> days;
  std::vector<int32_t> weeks;
  std::vector<int32_t> months;

  // Weeks or months alone select the pattern walk too, but without days a pass has nothing to
  // offer.
  bool Apply() const { return !days.empty() || !weeks.empty() || !months.empty(); }
};

// Daily repeats ignore patterns, weekly ones heed just DayOfWeek, and months of the year count for
// yearly ones alone. DayOfWeek and DayOfMonth fill the same list, so the later of the two wins,
// even when its list is empty.
PatternLists ListsFor(CZulEventRepeatSpec::PERIOD period, std::span<const PatternValues> patterns) {
  PatternLists lists;
  if (period == CZulEventRepeatSpec::Day) return lists;
  for (const PatternValues& pattern : patterns) {
    switch (pattern.scope) {
      case CZulEventRepeatPattern::DayOfWeek: lists.days = pattern.occurrences; break;
      case CZulEventRepeatPattern::DayOfMonth:
        if (period != CZulEventRepeatSpec::Week) lists.days = pattern.occurrences;
        break;
      case CZulEventRepeatPattern::WeekOfMonth:
        if (period != CZulEventRepeatSpec::Week) lists.weeks = pattern.occurrences;
        break;
      case CZulEventRepeatPattern::MonthOfYear:
        if (period == CZulEventRepeatSpec::Year) lists.months = pattern.occurrences;
        break;
      case CZulEventRepeatPattern::None: break;
    }
  }
  // A month that the year lacks has no days to choose from.
  std::erase_if(lists.months, [](int32_t month) { return month < 1 || month > kMonthsPerYear; });
  return lists;
}

/// Offers the dates of one step, each made from the one before, so that they stay in the anchor's week, month or year.
/// Stops when `offer` returns false. Returns whether there was any date to offer.
bool OfferPass(CivilTime current, CZulEventRepeatSpec::PERIOD period, const PatternLists& lists, auto offer) {
  bool offered = false;
  const auto eachDay = [&](int32_t week, int32_t month) {
    for (const int32_t day : lists.days) {
      // The week's shift is relative to the date before: from weekday 3, day 5 moves on by 2, and
      // a following day 1 goes back by 4.
      current = period == CZulEventRepeatSpec::Week ? current + CivilSpan::Days(day - current.DayOfWeek())
                                                    : MakeOccurrenceDate(current, day, week, month);
      // Set before the offer, so that a refused date still counts as one that the patterns had.
      offered = true;
      if (!offer(current)) return false;
    }
    return true;
  };
  const auto eachWeek = [&](int32_t month) {
    // Week 0 has MakeOccurrenceDate read the numbers as days of the month.
    if (lists.weeks.empty()) return eachDay(0, month);
    // `all_of` serves as a loop that can be left: a refused date makes `eachDay` return false,
    // which skips the remaining weeks and, for a yearly period, the remaining months.
    return std::ranges::all_of(lists.weeks, [&](int32_t week) { return eachDay(week, month); });
  };
  switch (period) {
    case CZulEventRepeatSpec::Week: eachDay(0, 0); break;
    case CZulEventRepeatSpec::Month: eachWeek(0); break;
    case CZulEventRepeatSpec::Year: std::ranges::all_of(lists.months, eachWeek); break;
    case CZulEventRepeatSpec::NoPeriod:
    case CZulEventRepeatSpec::Day: break;
  }
  return offered;
}

CivilSpan Times(const CivilSpan& unit, int32_t factor) {
  // Days and weeks are held in `seconds`, so three fields carry the whole unit: one week times 2
  // is 1209600 seconds.
  return CivilSpan::Of(unit.years * factor, unit.months * factor, 0, 0, 0, 0, unit.seconds * factor);
}

bool InRange(const CivilTime& date) { return date.year <= kLastRepeatYear; }

}  // namespace

std::vector<PatternValues> zul::PlainPatterns(const CZulList<CZulEventRepeatPattern>& patterns) {
  std::vector<PatternValues> plain;
  plain.reserve(patterns.size());
  // The order must be kept, since ListsFor lets later patterns replace earlier ones.
  for (const CZulEventRepeatPattern& pattern : patterns) {
    PatternValues& values = plain.emplace_back();
    values.scope = pattern.GetScope();
    for (const int32_t occurrence : pattern.GetOccurrences()) values.occurrences.push_back(occurrence);
  }
  return plain;
}

CZulList<CZulEventRepeatPattern> zul::PatternList(std::span<const PatternValues> patterns) {
  CZulList<CZulEventRepeatPattern> list;
  for (const PatternValues& values : patterns) {
    CZulList<int32_t> occurrences;
    for (const int32_t occurrence : values.occurrences) occurrences.push_back(occurrence);
    list.push_back(CZulEventRepeatPattern(values.scope, occurrences));
  }
  return list;
}

CivilSpan zul::StepSpan(CZulEventRepeatSpec::PERIOD period, int32_t interval) {
  switch (period) {
    case CZulEventRepeatSpec::Day: return CivilSpan::Days(interval);
    // Widened before the multiplication, which could overflow 32 bits for a large interval.
    case CZulEventRepeatSpec::Week: return CivilSpan::Days(int64_t{interval} * kDaysPerWeek);
    case CZulEventRepeatSpec::Month: return CivilSpan::Months(interval);
    case CZulEventRepeatSpec::Year: return CivilSpan::Of(interval, 0, 0, 0, 0, 0, 0);
    case CZulEventRepeatSpec::NoPeriod: break;
  }
  // No period gives an empty span, at which the interval walks stop because the next date is no
  // later.
  return {};
}

CivilTime zul::MakeOccurrenceDate(const CivilTime& t, int32_t day, int32_t week, int32_t month) {
  CivilTime copy = t;
  copy.repeated = false;
  if (month != 0) copy.month = month;
  // Taken after the month is set, so that it is the length of the target month.
  const int days = copy.DaysInMonth();
  if (day == -1) return copy.WithDay(days);
  // Without a week, the day is forced into the month: 31 becomes 30 in a month of 30 days, and 0
  // becomes 1.
  if (week == 0) return copy.WithDay(std::clamp(day, 1, days));
  // With a week, day 0 stands for the weekday that the copy has once its month is set.
  const int weekday = day == 0 ? copy.DayOfWeek() : day;
  // 0 means that no such weekday was found, and the last one of the month is taken instead. Week
  // -1 asks for that directly.
  const int nth = week == -1 ? 0 : copy.NthWeekday(week, weekday);
  return copy.WithDay(nth != 0 ? nth : copy.LastWeekday(weekday));
}

namespace {

/// The dates of an interval walk, and what bounds them.
class IntervalDates {
 public:
  IntervalDates(const CivilTime& start, const IntervalRepeat& repeat, int existing)
      : m_Start(start), m_End(repeat.endDate), m_Counting(repeat.eventCount > 0) {
    if (m_Counting) {
      // The first event counts when the specification holds none.
      const int made = existing != 0 ? existing : std::max(repeat.heldEvents, 1);
      m_Remaining = repeat.eventCount - made;
      // The remainder is negative when more events exist than the count allows, and a huge count
      // should not claim its memory up front; the clamp handles both.
      m_Dates.reserve(std::clamp(m_Remaining, 0, kReserved));
    }
  }

  /// Whether a walk may reach `date`; false ends it.
  bool GoesOn(const CivilTime& date) const {
    if (!InRange(date)) return false;
    // The end date itself is still allowed. With neither a count nor an end date nothing is, so
    // the walk yields no dates.
    return m_Counting ? m_Remaining > 0 : m_End && date <= *m_End;
  }

  /// Takes `date` if it lies after the start.
  void Offer(const CivilTime& date) {
    // A pattern's first pass can name days before the start, or the start itself. They are dropped
    // without using up the count.
    if (!(m_Start < date)) return;
    m_Dates.push_back(date);
    if (m_Counting) --m_Remaining;
  }

  std::vector<CivilTime> Take() { return std::move(m_Dates); }

 private:
  static constexpr int kReserved = 1024;

  CivilTime m_Start;
  std::optional<CivilTime> m_End;
  bool m_Counting;
  int m_Remaining = 0;
  std::vector<CivilTime> m_Dates;
};

/// Each step is a date; the walk ends at the first date that goes too far.
void WalkSteps(const CivilTime& start, const CivilSpan& span, IntervalDates& dates) {
  for (CivilTime current = start;;) {
    const CivilTime next = current + span;
    // The first test ends the walk for a span of zero or less, which would otherwise never get
    // past the start.
    if (!(current < next) || !dates.GoesOn(next)) return;
    dates.Offer(next);
    current = next;
  }
}

/// Each step is an anchor for a pass of the patterns; the walk ends at the first candidate that goes too far, or at
/// a step for which the patterns offer nothing.
void WalkPatterns(const CivilTime& start, const CivilSpan& span, CZulEventRepeatSpec::PERIOD period,
                  const PatternLists& lists, IntervalDates& dates) {
  // Every 2 weeks on weekdays 2 and 4, from a start on weekday 4: the first pass gives the days -2
  // and 0, both dropped, and the next anchor, 14 days on, gives 12 and 14.
  for (CivilTime anchor = start;;) {
    bool ended = false;
    const bool offered = OfferPass(anchor, period, lists, [&](const CivilTime& candidate) {
      // Kept apart from OfferPass's result, which tells only whether there was a date. A refusal
      // ends the whole walk, so the order of the pattern's numbers matters.
      ended = !dates.GoesOn(candidate);
      if (!ended) dates.Offer(candidate);
      return !ended;
    });
    const CivilTime next = anchor + span;
    if (ended || !offered || !(anchor < next)) return;
    anchor = next;
  }
}

}  // namespace

std::vector<CivilTime> zul::IntervalOccurrences(const CivilTime& start, const IntervalRepeat& repeat, int existing) {
  IntervalDates dates(start, repeat, existing);
  // Ends early when the start already lies past the end date or the count is used up.
  if (!dates.GoesOn(start)) return {};
  const CivilSpan span = StepSpan(repeat.period, repeat.interval);
  const PatternLists lists = ListsFor(repeat.period, repeat.patterns);
  if (lists.Apply()) {
    WalkPatterns(start, span, repeat.period, lists, dates);
  } else {
    WalkSteps(start, span, dates);
  }
  return dates.Take();
}

std::vector<CivilTime> zul::ListOccurrences(const CivilTime& start, CZulEventRepeatSpec::PERIOD period,
                                            std::span<const PatternValues> patterns,
                                            std::span<const int32_t> occurrences) {
  std::vector<CivilTime> dates;
  const CivilSpan unit = StepSpan(period, 1);
  const PatternLists lists = ListsFor(period, patterns);
  const auto offer = [&](const CivilTime& date) {
    if (start < date && InRange(date)) dates.push_back(date);
    // A date that is out of range is skipped and does not end the pass, because the list's numbers
    // need not ascend.
    return true;
  };
  for (const int32_t occurrence : occurrences) {
    // Each number counts from the start, not from the date before: weekly 1 and 3 give 7 and 21
    // days. Number 0 adds nothing by itself, but patterns can still find later days in the start's
    // own period.
    const CivilTime current = start + Times(unit, occurrence);
    if (lists.Apply()) {
      OfferPass(current, period, lists, offer);
    } else {
      offer(current);
    }
  }
  return dates;
}

std::optional<CivilTime> zul::PlainDate(const CZulDateTime& date) {
  // As the end date of an interval walk, an empty value admits no date unless a count governs.
  if (date.IsNull()) return std::nullopt;
  return date.Value();
}

namespace {

CZulList<CZulDateTime> Handles(const std::vector<CivilTime>& dates) {
  CZulList<CZulDateTime> list;
  for (const CivilTime& date : dates) list.push_back(CZulDateTime(date));
  return list;
}

}  // namespace

CZulList<CZulDateTime> zul::GenerateIntervalOccurrences(const CZulDateTime& start, const IntervalRepeat& repeat,
                                                        int existing) {
  if (start.IsNull()) return {};
  return Handles(IntervalOccurrences(start.Value(), repeat, existing));
}

CZulList<CZulDateTime> zul::GenerateListOccurrences(const CZulDateTime& start, CZulEventRepeatSpec::PERIOD period,
                                                    const CZulList<CZulEventRepeatPattern>& patterns,
                                                    const CZulList<int32_t>& occurrences) {
  if (start.IsNull()) return {};
  std::vector<int32_t> steps;
  steps.reserve(occurrences.size());
  for (const int32_t occurrence : occurrences) steps.push_back(occurrence);
  // The plain patterns are a temporary that lives until the call returns, so the span over them
  // stays valid throughout.
  return Handles(ListOccurrences(start.Value(), period, PlainPatterns(patterns), steps));
}
