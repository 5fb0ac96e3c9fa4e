/*
 * Checks the preset repeat settings and the dates that follow from them. PresetFor turns a preset
 * and a base date into a period, an interval and patterns, PatternsAfter merges these patterns
 * with the ones that a series already has, and IntervalOccurrences works out the dates. The first
 * test compares the presets themselves, the second takes all three steps through Series, and the
 * last looks at the merging alone. The order of presets matters, because monthly and yearly ones
 * drop earlier patterns while daily and weekly ones do not.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "calendar/RepeatPresets.h"
#include "support/Dates.h"
#include "support/Test.h"

namespace zul {

// GoogleTest finds this through the type of its argument, so it has to stay in the namespace of
// PresetValues. It prints the number of patterns but not their values, and neither of the two
// flags, so two unequal presets can print alike.
void PrintTo(const PresetValues& values, std::ostream* out) {
  *out << "preset " << static_cast<int>(values.type) << ", period " << static_cast<int>(values.period) << " x "
       << values.interval << ", " << values.patterns.size() << " patterns, \"" << values.description << "\"";
}

namespace test {
namespace {

using Preset = CZulSimpleEventRepeatSpec;
using Dates = std::vector<std::string>;
using enum CZulEventRepeatSpec::PERIOD;

constexpr auto kWeekdays = CZulEventRepeatPattern::DayOfWeek;
constexpr auto kDays = CZulEventRepeatPattern::DayOfMonth;
constexpr auto kWeeks = CZulEventRepeatPattern::WeekOfMonth;
constexpr auto kMonths = CZulEventRepeatPattern::MonthOfYear;
// Names the last argument of Expected at the presets that set it.
constexpr bool kSent = true;

CivilTime On(const std::string& text) { return At(text).Value(); }

Dates Shown(const std::vector<CivilTime>& dates) {
  Dates shown;
  for (const CivilTime& date : dates) {
    // The hour and minute are included to show that the occurrences keep the time of the base
    // date.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", date.year, date.month, date.Day(), date.Hour(),
                  date.Minute());
    shown.emplace_back(text);
  }
  return shown;
}

PresetValues Expected(Preset::TYPE type, CZulEventRepeatSpec::PERIOD period, int interval,
                      std::vector<PatternValues> patterns, std::string_view description, bool sent = false) {
  PresetValues values;
  values.type = type;
  values.period = period;
  values.interval = interval;
  values.patterns = std::move(patterns);
  // Follows from the period and is not passed in: Monthly gives true, Weekly and Daily give false.
  values.dropsOtherPatterns = period == Month || period == Year;
  values.description = description;
  values.sendsDescription = sent;
  return values;
}

TEST(RepeatPresets, EachSetsItsRowFromTheBaseDate) {
  // A Thursday, the fifth of its month.
  const CivilTime base = On("2024-02-29 09:00");
  // Weekdays count from Sunday as 1, so Monday to Friday are 2 to 6 and the base's Thursday is 5.
  // The base also gives day 29 to Monthly, week 5 to the presets on this week, and month 2 to the
  // yearly ones with a month. A week or day of -1 means the last one, whatever the base.
  const std::vector<PresetValues> rows{
      Expected(Preset::Daily, Day, 1, {}, "Daily"),
      Expected(Preset::Weekdays, Week, 1, {{kWeekdays, {2, 3, 4, 5, 6}}}, "Weekdays"),
      Expected(Preset::MWF, Week, 1, {{kWeekdays, {2, 4, 6}}}, "MWF", kSent),
      Expected(Preset::TTh, Week, 1, {{kWeekdays, {3, 5}}}, "TTh"),
      Expected(Preset::Weekly, Week, 1, {}, "Weekly"),
      Expected(Preset::Biweekly, Week, 2, {}, "Bi-weekly"),
      Expected(Preset::Triweekly, Week, 3, {}, "Tri-weekly"),
      Expected(Preset::Monthly, Month, 1, {{kDays, {29}}}, "Monthly"),
      Expected(Preset::Yearly, Year, 1, {}, "Yearly"),
      Expected(Preset::ThisDayAndWeekMonthly, Month, 1, {{kWeekdays, {5}}, {kWeeks, {5}}},
               "Monthly, on this day and week"),
      Expected(Preset::ThisDayWeekAndMonthYearly, Year, 1, {{kWeekdays, {5}}, {kWeeks, {5}}, {kMonths, {2}}},
               "Yearly, on this day, week, and month", kSent),
      Expected(Preset::ThisDayAndLastWeekMonthly, Month, 1, {{kWeekdays, {5}}, {kWeeks, {-1}}},
               "Monthly, on this day and the last week"),
      Expected(Preset::ThisDayLastWeekAndMonthYearly, Year, 1, {{kWeekdays, {5}}, {kWeeks, {-1}}, {kMonths, {2}}},
               "Yearly, on this day, last week, and this month"),
      Expected(Preset::LastDayOfMonth, Month, 1, {{kDays, {-1}}}, "Last Day of Month"),
  };
  for (const PresetValues& row : rows) EXPECT_EQ(PresetFor(row.type, base), row);
  // A type without a row is refused: the value for no preset, and 15, which belongs to none of the
  // fourteen above.
  EXPECT_EQ(ErrorOf([&] { PresetFor(Preset::NoSimpleType, base); }), Error::WrongDataType);
  EXPECT_EQ(ErrorOf([&] { PresetFor(static_cast<Preset::TYPE>(15), base); }), Error::WrongDataType);
}

// One series to work out, ended either by a count or by an end date.
struct SeriesCase {
  std::vector<Preset::TYPE> presets;
  std::string base;
  // Includes the base date, so a count of 3 gives two expected dates. It is 0 when endDate ends
  // the series.
  int count;
  // Inclusive: an occurrence at exactly this time still belongs to the series, as 23 January does
  // for Weekly.
  std::string endDate;
  // Leaves out the base date, as IntervalOccurrences does.
  Dates expected;
};

/// The dates of a series on which the presets were applied in order, with a count or else an end date.
Dates Series(const SeriesCase& row) {
  const CivilTime base = On(row.base);
  IntervalRepeat repeat;
  for (const Preset::TYPE type : row.presets) {
    const PresetValues preset = PresetFor(type, base);
    repeat.period = preset.period;
    repeat.interval = preset.interval;
    // A later preset replaces the period and interval outright, but its patterns are merged with
    // those gathered so far. Weekdays and then Weekly keeps the days 2 to 6, so from Wednesday 3
    // January the next date is the 4th and not the 10th.
    repeat.patterns = PatternsAfter(preset, repeat.patterns);
  }
  repeat.eventCount = row.count;
  // Without an end date the field keeps its default, since an empty text is no date to read.
  if (!row.endDate.empty()) repeat.endDate = On(row.endDate);
  return Shown(IntervalOccurrences(base, repeat, 0));
}

TEST(RepeatPresets, GiveTheirSeriesAloneAndAfterOthers) {
  // The base counts even if it does not fit the pattern: MWF from Tuesday 2 January with a count
  // of 4 gives the 3rd, 5th and 8th. A day that a month lacks falls back to its last one, without
  // shifting later dates: Monthly from 31 January gives 29 February and then 31 March. Likewise a
  // fifth Thursday becomes the last one, 28 March, in a month with four, and is the fifth again on
  // 30 May.
  const std::vector<SeriesCase> cases{
      {{Preset::Daily}, "2024-01-02 09:00", 3, "", {"2024-01-03 09:00", "2024-01-04 09:00"}},
      {{Preset::Weekdays}, "2024-01-05 09:00", 4, "", {"2024-01-08 09:00", "2024-01-09 09:00", "2024-01-10 09:00"}},
      {{Preset::MWF}, "2024-01-02 09:00", 4, "", {"2024-01-03 09:00", "2024-01-05 09:00", "2024-01-08 09:00"}},
      {{Preset::TTh}, "2024-01-01 09:00", 4, "", {"2024-01-02 09:00", "2024-01-04 09:00", "2024-01-09 09:00"}},
      {{Preset::Weekly},
       "2024-01-02 09:00",
       0,
       "2024-01-23 09:00",
       {"2024-01-09 09:00", "2024-01-16 09:00", "2024-01-23 09:00"}},
      {{Preset::Biweekly}, "2024-01-02 09:00", 3, "", {"2024-01-16 09:00", "2024-01-30 09:00"}},
      {{Preset::Triweekly}, "2024-01-02 09:00", 0, "2024-02-13 09:00", {"2024-01-23 09:00", "2024-02-13 09:00"}},
      {{Preset::Monthly},
       "2024-01-31 09:00",
       5,
       "",
       {"2024-02-29 09:00", "2024-03-31 09:00", "2024-04-30 09:00", "2024-05-31 09:00"}},
      {{Preset::LastDayOfMonth},
       "2024-01-15 09:00",
       0,
       "2024-04-30 09:00",
       {"2024-01-31 09:00", "2024-02-29 09:00", "2024-03-31 09:00", "2024-04-30 09:00"}},
      {{Preset::Yearly}, "2024-02-29 09:00", 3, "", {"2025-02-28 09:00", "2026-02-28 09:00"}},
      {{Preset::ThisDayAndWeekMonthly},
       "2024-02-29 09:00",
       5,
       "",
       {"2024-03-28 09:00", "2024-04-25 09:00", "2024-05-30 09:00", "2024-06-27 09:00"}},
      {{Preset::ThisDayWeekAndMonthYearly}, "2024-11-28 09:00", 3, "", {"2025-11-27 09:00", "2026-11-26 09:00"}},
      {{Preset::ThisDayAndLastWeekMonthly},
       "2024-01-09 09:00",
       4,
       "",
       {"2024-01-30 09:00", "2024-02-27 09:00", "2024-03-26 09:00"}},
      {{Preset::ThisDayLastWeekAndMonthYearly},
       "2024-05-06 09:00",
       0,
       "2026-12-31 09:00",
       {"2024-05-27 09:00", "2025-05-26 09:00", "2026-05-25 09:00"}},
      // Yearly drops the patterns of monthly and weekday presets, which it could never match.
      {{Preset::Monthly, Preset::Yearly}, "2024-01-31 09:00", 3, "", {"2025-01-31 09:00", "2026-01-31 09:00"}},
      {{Preset::Weekdays, Preset::Yearly}, "2024-01-31 09:00", 3, "", {"2025-01-31 09:00", "2026-01-31 09:00"}},
      // Monthly drops the week, which would have read its day as a weekday.
      {{Preset::ThisDayAndWeekMonthly, Preset::Monthly},
       "2024-01-10 09:00",
       3,
       "",
       {"2024-02-10 09:00", "2024-03-10 09:00"}},
      // Weekly presets keep the weekdays of an earlier one, and the weekdays replace the day of the month.
      {{Preset::Weekdays, Preset::Weekly},
       "2024-01-03 09:00",
       4,
       "",
       {"2024-01-04 09:00", "2024-01-05 09:00", "2024-01-08 09:00"}},
      {{Preset::TTh, Preset::Biweekly},
       "2024-01-02 09:00",
       0,
       "2024-01-31 09:00",
       {"2024-01-04 09:00", "2024-01-16 09:00", "2024-01-18 09:00", "2024-01-30 09:00"}},
      {{Preset::Monthly, Preset::Weekdays}, "2024-01-31 09:00", 3, "", {"2024-02-01 09:00", "2024-02-02 09:00"}},
      {{Preset::MWF, Preset::Daily}, "2024-01-02 09:00", 3, "", {"2024-01-03 09:00", "2024-01-04 09:00"}},
  };
  // The last row shows that a daily series pays no heed to weekdays left by an earlier preset:
  // after MWF it still has Thursday 4 January.
  for (const SeriesCase& row : cases) {
    EXPECT_EQ(Series(row), row.expected) << "preset " << static_cast<int>(row.presets.back()) << " from " << row.base;
  }
}

TEST(RepeatPresets, LeaveOnePatternOfEachScope) {
  const CivilTime base = On("2024-02-29 09:00");
  // Starting from no patterns, this leaves day 29 of the month.
  std::vector<PatternValues> patterns = PatternsAfter(PresetFor(Preset::Monthly, base), {});
  patterns = PatternsAfter(PresetFor(Preset::MWF, base), patterns);
  // Weekdays and a day of the month exclude each other, so adding the weekdays of MWF has removed
  // the 29.
  EXPECT_EQ(patterns, (std::vector<PatternValues>{{kWeekdays, {2, 4, 6}}}));
  // A pattern replaces an earlier one of its scope, so week 2 takes the place of week 1. The day
  // of the month then removes the weekdays, while the week goes with either and stays.
  AddPattern(patterns, {kWeeks, {1}});
  AddPattern(patterns, {kWeeks, {2}});
  AddPattern(patterns, {kDays, {3}});
  EXPECT_EQ(patterns, (std::vector<PatternValues>{{kWeeks, {2}}, {kDays, {3}}}));
  // Yearly brings no patterns of its own and drops the earlier ones, so nothing remains.
  EXPECT_EQ(PatternsAfter(PresetFor(Preset::Yearly, base), patterns), std::vector<PatternValues>{});
}

}  // namespace
}  // namespace test
}  // namespace zul
