/*
 * Turns a preset and the date of the base event into plain step values and patterns, and merges
 * such patterns into a list already held. PresetFor finds the preset's row in a constant table and
 * fills in the occurrences that depend on the date. PatternsAfter takes that result, clears the
 * held patterns where the preset asks for it, and adds the new ones through AddPattern, which lets
 * a new pattern replace those it cannot stand beside.
 */
#include "calendar/RepeatPresets.h"

#include <algorithm>
#include <array>
#include <span>

#include <zul/foundation/CZulException.h>

using namespace zul;

namespace {

using SCOPE = CZulEventRepeatPattern::SCOPE;

/// Where a pattern of a preset takes its occurrences from.
enum class Take { Listed, BaseWeekday, BaseWeekdayOfMonth, BaseDay, BaseMonth };

// A default-made row has the scope None and pads a preset's array of three; PresetFor skips it.
// `listed` is read only for Take::Listed and is a view, so the values behind it must outlive the
// table, as the constant arrays below do.
struct PatternRow {
  SCOPE scope = CZulEventRepeatPattern::None;
  Take take = Take::Listed;
  std::span<const int32_t> listed;

  constexpr PatternRow() = default;
  constexpr PatternRow(SCOPE patternScope, std::span<const int32_t> values) : scope(patternScope), listed(values) {}
  constexpr PatternRow(SCOPE patternScope, Take from) : scope(patternScope), take(from) {}
};

// Each type should have one row, because the lookup stops at the first match. A preset with more
// than three patterns needs a larger array.
struct PresetRow {
  CZulSimpleEventRepeatSpec::TYPE type;
  CZulEventRepeatSpec::PERIOD period;
  int32_t interval;
  std::string_view description;
  bool sendsDescription;
  std::array<PatternRow, 3> patterns;
};

// Names for the sendsDescription column, so that the table can be read without counting fields.
constexpr bool kSent = true;
constexpr bool kKept = false;

constexpr int32_t kWorkdays[] = {Monday, Tuesday, Wednesday, Thursday, Friday};
constexpr int32_t kMondayWednesdayFriday[] = {Monday, Wednesday, Friday};
constexpr int32_t kTuesdayThursday[] = {Tuesday, Thursday};
// Serves two scopes: under WeekOfMonth it means the last such weekday of the month, under
// DayOfMonth the month's last day.
constexpr int32_t kLast[] = {-1};

constexpr PatternRow kThisWeekday{CZulEventRepeatPattern::DayOfWeek, Take::BaseWeekday};
constexpr PatternRow kThisWeek{CZulEventRepeatPattern::WeekOfMonth, Take::BaseWeekdayOfMonth};
constexpr PatternRow kLastWeek{CZulEventRepeatPattern::WeekOfMonth, kLast};
constexpr PatternRow kThisMonth{CZulEventRepeatPattern::MonthOfYear, Take::BaseMonth};

using enum CZulEventRepeatSpec::PERIOD;
using P = CZulSimpleEventRepeatSpec;

// In the order of the preset numbers.
constexpr std::array kPresets{
    PresetRow{P::Daily, Day, 1, "Daily", kKept, {}},
    PresetRow{P::Weekdays, Week, 1, "Weekdays", kKept, {{{CZulEventRepeatPattern::DayOfWeek, kWorkdays}}}},
    PresetRow{P::MWF, Week, 1, "MWF", kSent, {{{CZulEventRepeatPattern::DayOfWeek, kMondayWednesdayFriday}}}},
    PresetRow{P::TTh, Week, 1, "TTh", kKept, {{{CZulEventRepeatPattern::DayOfWeek, kTuesdayThursday}}}},
    PresetRow{P::Weekly, Week, 1, "Weekly", kKept, {}},
    PresetRow{P::Biweekly, Week, 2, "Bi-weekly", kKept, {}},
    PresetRow{P::Triweekly, Week, 3, "Tri-weekly", kKept, {}},
    PresetRow{P::Monthly, Month, 1, "Monthly", kKept, {{{CZulEventRepeatPattern::DayOfMonth, Take::BaseDay}}}},
    PresetRow{P::Yearly, Year, 1, "Yearly", kKept, {}},
    PresetRow{P::ThisDayAndWeekMonthly, Month, 1, "Monthly, on this day and week", kKept, {{kThisWeekday, kThisWeek}}},
    PresetRow{P::ThisDayWeekAndMonthYearly,
              Year,
              1,
              "Yearly, on this day, week, and month",
              kSent,
              {{kThisWeekday, kThisWeek, kThisMonth}}},
    PresetRow{P::ThisDayAndLastWeekMonthly,
              Month,
              1,
              "Monthly, on this day and the last week",
              kKept,
              {{kThisWeekday, kLastWeek}}},
    PresetRow{P::ThisDayLastWeekAndMonthYearly,
              Year,
              1,
              "Yearly, on this day, last week, and this month",
              kKept,
              {{kThisWeekday, kLastWeek, kThisMonth}}},
    PresetRow{P::LastDayOfMonth, Month, 1, "Last Day of Month", kKept, {{{CZulEventRepeatPattern::DayOfMonth, kLast}}}},
};

// Listed values are copied out of the table; every other case gives a single value from the base
// date. For a base on 15 May, BaseDay gives {15} and BaseMonth {5}.
std::vector<int32_t> OccurrencesOf(const PatternRow& row, const CivilTime& base) {
  switch (row.take) {
    case Take::Listed: return {row.listed.begin(), row.listed.end()};
    case Take::BaseWeekday: return {base.DayOfWeek()};
    case Take::BaseWeekdayOfMonth: return {base.WeekdayOfMonth()};
    case Take::BaseDay: return {base.Day()};
    case Take::BaseMonth: return {base.month};
  }
  return {};
}

}  // namespace

PresetValues zul::PresetFor(CZulSimpleEventRepeatSpec::TYPE preset, const CivilTime& base) {
  // The search goes by type and not by position, so reordering the rows cannot change the result.
  // A type without a row is refused before any value is filled in.
  const auto row = std::ranges::find(kPresets, preset, &PresetRow::type);
  if (row == kPresets.end()) throw CZulException(Error::WrongDataType);
  PresetValues values;
  values.type = preset;
  values.period = row->period;
  values.interval = row->interval;
  // Derived from the period instead of being stored per row, so a new monthly or yearly preset
  // drops the held patterns without further marking.
  values.dropsOtherPatterns = row->period == Month || row->period == Year;
  values.description = row->description;
  values.sendsDescription = row->sendsDescription;
  for (const PatternRow& pattern : row->patterns) {
    if (pattern.scope != CZulEventRepeatPattern::None) {
      values.patterns.push_back({pattern.scope, OccurrencesOf(pattern, base)});
    }
  }
  return values;
}

void zul::AddPattern(std::vector<PatternValues>& patterns, const PatternValues& pattern) {
  // A weekday and a day of the month each settle the day, so either one displaces the other; the
  // remaining scopes displace only their own kind. Adding DayOfWeek to {DayOfMonth, MonthOfYear}
  // leaves {MonthOfYear, DayOfWeek}.
  const auto excluded = [&](SCOPE scope) {
    if (scope == pattern.scope) return true;
    if (pattern.scope == CZulEventRepeatPattern::DayOfWeek) return scope == CZulEventRepeatPattern::DayOfMonth;
    if (pattern.scope == CZulEventRepeatPattern::DayOfMonth) return scope == CZulEventRepeatPattern::DayOfWeek;
    return false;
  };
  // Erasing has to come before the push, or the new pattern would match its own scope and be
  // removed. `pattern` must not refer to an element of `patterns`, since erasing moves the
  // elements before it is copied.
  std::erase_if(patterns, [&](const PatternValues& held) { return excluded(held.scope); });
  patterns.push_back(pattern);
}

// The list is taken by value, so the caller's own stays as it was. Yearly clears it and adds
// nothing, giving an empty list; Weekly neither clears nor adds, so the held patterns come back
// unchanged; MWF replaces a held DayOfWeek or DayOfMonth pattern and keeps the others.
std::vector<PatternValues> zul::PatternsAfter(const PresetValues& preset, std::vector<PatternValues> patterns) {
  if (preset.dropsOtherPatterns) patterns.clear();
  for (const PatternValues& pattern : preset.patterns) AddPattern(patterns, pattern);
  return patterns;
}
