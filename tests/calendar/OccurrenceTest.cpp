/*
 * Checks the date arithmetic of repeating events, in tables of cases and without a server.
 * IntervalOccurrences steps by a fixed interval until a count or an end date, while
 * ListOccurrences takes the steps from a list. Both can spread each step over weekdays, days,
 * weeks or months by patterns. The expected dates leave out the starting event. The Generate
 * functions are the same calculations taking and returning CZulDateTime.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calendar/Occurrences.h"
#include "support/Dates.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using enum CZulEventRepeatSpec::PERIOD;
using Dates = std::vector<std::string>;

constexpr auto kWeekdays = CZulEventRepeatPattern::DayOfWeek;
constexpr auto kDays = CZulEventRepeatPattern::DayOfMonth;
constexpr auto kWeeks = CZulEventRepeatPattern::WeekOfMonth;
constexpr auto kMonths = CZulEventRepeatPattern::MonthOfYear;

CivilTime On(const std::string& text) { return At(text).Value(); }

// Seconds are left out, so two dates that differ only in seconds look alike in a comparison.
std::string Shown(const CivilTime& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", date.year, date.month, date.Day(), date.Hour(),
                date.Minute());
  return text;
}

Dates Shown(const std::vector<CivilTime>& dates) {
  Dates shown;
  for (const CivilTime& date : dates) shown.push_back(Shown(date));
  return shown;
}

// Leaves the end date unset, so the count alone ends the series.
IntervalRepeat Counted(CZulEventRepeatSpec::PERIOD period, int interval, int count,
                       std::vector<PatternValues> patterns = {}) {
  IntervalRepeat repeat;
  repeat.period = period;
  repeat.interval = interval;
  repeat.eventCount = count;
  repeat.patterns = std::move(patterns);
  return repeat;
}

// Passes a count of 0, which leaves the end date in charge. With an empty end neither limit is
// set, and the tests expect no dates at all.
IntervalRepeat Until(CZulEventRepeatSpec::PERIOD period, int interval, const std::string& end,
                     std::vector<PatternValues> patterns = {}) {
  IntervalRepeat repeat = Counted(period, interval, 0, std::move(patterns));
  if (!end.empty()) repeat.endDate = On(end);
  return repeat;
}

struct IntervalCase {
  const char* what;
  std::string start;
  IntervalRepeat repeat;
  Dates expected;
  // The number of events that already exist. At 0 the starting event counts as one, so a count of
  // 3 gives two new dates; with 4 existing, a count of 5 gives one.
  int existing = 0;
};

// Without patterns each step starts from the date before it, so 31 January becomes 29 February and
// then 29 March. A pattern for day 31 is worked out anew for each month and gives 31 March again.
TEST(IntervalOccurrences, StepFromTheStartUntilTheCountOrTheEndDate) {
  // Weekdays count from Sunday as 1, so {2, 4, 6} is Monday, Wednesday and Friday. From Wednesday
  // 3 January, the Monday of that week is already past and the Wednesday is the start itself, so
  // the first date is Friday the 5th. Values are taken in the order given: with {6, 2} and an end
  // on the 17th, Friday the 12th comes before Monday the 8th, and in the next week Friday the 19th
  // is past the end, so Monday the 15th is not tried.
  const std::vector<IntervalCase> cases{
      {"the first event counts as one of three",
       "2024-05-06 09:00",
       Counted(Day, 1, 3),
       {"2024-05-07 09:00", "2024-05-08 09:00"}},
      {"existing events count instead", "2024-05-06 09:00", Counted(Day, 2, 5), {"2024-05-08 09:00"}, 4},
      {"an end date one step on is reached",
       "2024-05-06 09:00",
       Until(Week, 1, "2024-05-13 09:00"),
       {"2024-05-13 09:00"}},
      {"a second short of it is not", "2024-05-06 09:00", Until(Week, 1, "2024-05-13 08:59:59"), {}},
      {"no end date makes nothing", "2024-05-06 09:00", Until(Day, 1, ""), {}},
      {"a clamped day stays clamped without patterns",
       "2024-01-31 09:00",
       Counted(Month, 1, 4),
       {"2024-02-29 09:00", "2024-03-29 09:00", "2024-04-29 09:00"}},
      {"years carry months", "2023-11-15 09:00", Counted(Month, 7, 3), {"2024-06-15 09:00", "2025-01-15 09:00"}},
      {"Monday, Wednesday, Friday from a Wednesday",
       "2024-01-03 10:00",
       Counted(Week, 1, 5, {{kWeekdays, {2, 4, 6}}}),
       {"2024-01-05 10:00", "2024-01-08 10:00", "2024-01-10 10:00", "2024-01-12 10:00"}},
      {"a day that is past the end stops the week",
       "2024-01-07 10:00",
       Until(Week, 1, "2024-01-17 10:00", {{kWeekdays, {6, 2}}}),
       {"2024-01-12 10:00", "2024-01-08 10:00"}},
      {"a day of the month means nothing weekly",
       "2024-01-03 10:00",
       Counted(Week, 1, 3, {{kDays, {20}}}),
       {"2024-01-10 10:00", "2024-01-17 10:00"}},
      {"the second Tuesday",
       "2024-01-01 08:00",
       Counted(Month, 1, 5, {{kWeekdays, {3}}, {kWeeks, {2}}}),
       {"2024-01-09 08:00", "2024-02-13 08:00", "2024-03-12 08:00", "2024-04-09 08:00"}},
      {"the fifth Monday, or the last",
       "2024-01-01 08:00",
       Counted(Month, 1, 5, {{kWeekdays, {2}}, {kWeeks, {5}}}),
       {"2024-01-29 08:00", "2024-02-26 08:00", "2024-03-25 08:00", "2024-04-29 08:00"}},
      {"the last Friday",
       "2024-01-01 08:00",
       Counted(Month, 2, 4, {{kWeekdays, {6}}, {kWeeks, {-1}}}),
       {"2024-01-26 08:00", "2024-03-29 08:00", "2024-05-31 08:00"}},
      {"the last day of the month",
       "2024-01-15 12:00",
       Until(Month, 1, "2024-04-30 12:00", {{kDays, {-1}}}),
       {"2024-01-31 12:00", "2024-02-29 12:00", "2024-03-31 12:00", "2024-04-30 12:00"}},
      {"the 31st, or the last day",
       "2023-12-31 12:00",
       Counted(Month, 1, 4, {{kDays, {31}}}),
       {"2024-01-31 12:00", "2024-02-29 12:00", "2024-03-31 12:00"}},
      {"weekday values without weeks are days",
       "2024-01-01 12:00",
       Counted(Month, 1, 3, {{kWeekdays, {2, 4}}}),
       {"2024-01-02 12:00", "2024-01-04 12:00"}},
      {"29 February, or the 28th",
       "2024-02-29 07:00",
       Counted(Year, 1, 5, {{kMonths, {2}}, {kDays, {29}}}),
       {"2025-02-28 07:00", "2026-02-28 07:00", "2027-02-28 07:00", "2028-02-29 07:00"}},
      {"the first Sunday of March and November",
       "2024-01-01 07:00",
       Until(Year, 1, "2025-06-01", {{kMonths, {3, 11}}, {kWeekdays, {1}}, {kWeeks, {1}}}),
       {"2024-03-03 07:00", "2024-11-03 07:00", "2025-03-02 07:00"}},
      {"months mean nothing monthly",
       "2024-01-10 07:00",
       Counted(Month, 1, 3, {{kMonths, {6}}, {kDays, {12}}}),
       {"2024-01-12 07:00", "2024-02-12 07:00"}},
      {"patterns mean nothing daily",
       "2024-01-10 07:00",
       Counted(Day, 1, 3, {{kWeekdays, {2}}}),
       {"2024-01-11 07:00", "2024-01-12 07:00"}},
  };
  for (const IntervalCase& row : cases) {
    EXPECT_EQ(Shown(IntervalOccurrences(On(row.start), row.repeat, row.existing)), row.expected) << row.what;
  }
}

// Each row has a repeat that could run on forever, because it makes no progress, its pattern
// matches no date, or its limit lies beyond the last year. The calculation has to stop by itself;
// year 4999 is the last one that gets dates.
TEST(IntervalOccurrences, EndWhereNothingWouldStopThem) {
  const std::vector<IntervalCase> cases{
      {"no period", "2024-01-01 09:00", Until(NoPeriod, 1, "2030-01-01"), {}},
      {"no interval", "2024-01-01 09:00", Counted(Week, 0, 5), {}},
      {"a step back", "2024-01-01 09:00", Until(Day, -1, "2030-01-01"), {}},
      {"weeks without days", "2024-01-01 09:00", Counted(Month, 1, 5, {{kWeeks, {2}}}), {}},
      {"a yearly day without a month", "2024-01-15 09:00", Counted(Year, 1, 5, {{kDays, {15}}}), {}},
      {"no month that the year has", "2024-01-15 09:00", Counted(Year, 1, 5, {{kMonths, {13}}, {kDays, {1}}}), {}},
      {"the last year", "4999-12-30 09:00", Until(Day, 1, "6000-01-01"), {"4999-12-31 09:00"}},
      {"the last year, by count",
       "4998-06-01 09:00",
       Counted(Year, 1, 10, {{kMonths, {6}}, {kDays, {1}}}),
       {"4999-06-01 09:00"}},
  };
  for (const IntervalCase& row : cases) {
    EXPECT_EQ(Shown(IntervalOccurrences(On(row.start), row.repeat, row.existing)), row.expected) << row.what;
  }
}

TEST(IntervalOccurrences, KeepTheTimeOfDayAcrossADaylightChange) {
  setenv("TZ", "America/New_York", /*overwrite=*/1);
  // Comes after setenv, since the new zone has to be in the environment when it is picked up.
  CZulDateTime::SetCurrentTimezone();
  const CZulDateTime start = At("2024-03-04 09:00");
  const CZulList<CZulDateTime> dates = GenerateIntervalOccurrences(start, Counted(Week, 1, 3), 0);
  ASSERT_EQ(dates.size(), 2);
  EXPECT_EQ(dates[0], At("2024-03-11 09:00"));
  EXPECT_EQ(dates[1], At("2024-03-18 09:00"));
  // Clocks there went forward on 10 March 2024, so the week from the 4th to the 11th is one hour
  // short: 604800 - 3600 = 601200 seconds. Adding seven times 24 hours would have given 10:00.
  EXPECT_EQ(static_cast<std::time_t>(dates[0]) - static_cast<std::time_t>(start), 7 * kSecondsPerDay - kSecondsPerHour);
  // A start without a date gives an empty list, even though the count asks for two more events.
  EXPECT_TRUE(GenerateIntervalOccurrences(CZulDateTime::NoDate, Counted(Week, 1, 3), 0).empty());
}

// There is no start here because all rows share 2 January 2024, a Tuesday.
struct ListCase {
  const char* what;
  CZulEventRepeatSpec::PERIOD period;
  std::vector<int32_t> occurrences;
  std::vector<PatternValues> patterns;
  Dates expected;
};

// Each entry is counted from the start and not from the entry before: weeks {3, 1, 3} give the
// 23rd, the 9th and the 23rd again. Negative entries give nothing.
TEST(ListOccurrences, StepOnceForEachEntryInItsOrder) {
  // A zero gives nothing without patterns, as it would repeat the start. With Monday and Friday as
  // the pattern it covers the start's own week, where Monday the 1st is past and Friday the 5th
  // remains; entry 2 then gives the 15th and the 19th.
  const std::vector<ListCase> cases{
      {"none, back and forth", Day, {0, 1, -1, 3}, {}, {"2024-01-03 09:00", "2024-01-05 09:00"}},
      {"neither sorted nor unique", Week, {3, 1, 3}, {}, {"2024-01-23 09:00", "2024-01-09 09:00", "2024-01-23 09:00"}},
      {"months clamp", Month, {1, 13}, {}, {"2024-02-02 09:00", "2025-02-02 09:00"}},
      {"no period", NoPeriod, {1, 2}, {}, {}},
      {"each step filtered",
       Week,
       {0, 2},
       {{kWeekdays, {2, 6}}},
       {"2024-01-05 09:00", "2024-01-15 09:00", "2024-01-19 09:00"}},
      {"the last day of each month named", Month, {1, 2}, {{kDays, {-1}}}, {"2024-02-29 09:00", "2024-03-31 09:00"}},
  };
  for (const ListCase& row : cases) {
    EXPECT_EQ(Shown(ListOccurrences(On("2024-01-02 09:00"), row.period, row.patterns, row.occurrences)), row.expected)
        << row.what;
  }
}

TEST(ListOccurrences, TakeTheHandlesOfASpecification) {
  // Weekday 4 is Wednesday. One week on from Tuesday the 2nd is the 9th, and the Wednesday of that
  // week is the 10th.
  const CZulList<CZulEventRepeatPattern> patterns{CZulEventRepeatPattern(kWeekdays, {4})};
  const CZulList<CZulDateTime> dates = GenerateListOccurrences(At("2024-01-02 09:00"), Week, patterns, {1});
  ASSERT_EQ(dates.size(), 1);
  EXPECT_EQ(dates[0], At("2024-01-10 09:00"));
}

}  // namespace
}  // namespace zul::test
