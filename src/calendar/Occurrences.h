#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CivilTime.h>

// The dates of a repeating event's occurrences, on plain values. Dates keep the start's clock: a meeting at 09:00
// local time stays at 09:00 when the clocks change, and one in GMT stays in GMT. Results come in the order in which
// they are made, neither sorted nor made unique, and never hold the start itself or anything earlier.

namespace zul {

/// No date from this year on is made, so that a walk that no end date or count stops still ends.
constexpr int kLastRepeatYear = 4999;

/// A pattern as plain values.
struct PatternValues {
  CZulEventRepeatPattern::SCOPE scope = CZulEventRepeatPattern::None;
  std::vector<int32_t> occurrences;

  bool operator==(const PatternValues&) const = default;
};

std::vector<PatternValues> PlainPatterns(const CZulList<CZulEventRepeatPattern>& patterns);
/// New patterns, which share nothing with any other.
CZulList<CZulEventRepeatPattern> PatternList(std::span<const PatternValues> patterns);

/// What an interval specification steps by and where it stops.
struct IntervalRepeat {
  CZulEventRepeatSpec::PERIOD period = CZulEventRepeatSpec::NoPeriod;
  int32_t interval = 0;
  std::vector<PatternValues> patterns;
  /// Bounds the walk when there is no event count. None stands for NoDate, which no date precedes.
  std::optional<CivilTime> endDate;
  /// The events wanted in all, the first one included; 0 leaves the bound to the end date.
  int32_t eventCount = 0;
  /// The events that the specification holds.
  int32_t heldEvents = 0;
};

/// One step: `interval` periods, or nothing for a period that is none.
CivilSpan StepSpan(CZulEventRepeatSpec::PERIOD period, int32_t interval);

/// A day of `t`'s month, or of month `month` in `t`'s year when that is not 0, at `t`'s time of day. `week` 0 makes
/// `day` a day of the month, -1 the last, cut to the month's length. Otherwise `day` is a weekday (0: `t`'s own) and
/// the date is its `week`-th time in the month (-1, or a week the month lacks: the last time).
CivilTime MakeOccurrenceDate(const CivilTime& t, int32_t day, int32_t week, int32_t month);

/// Steps from `start` until the end date is passed or the count is made. With a count, the first `existing` events,
/// or when that is 0 those the specification holds (at least the first one), count as made. The walk also ends where
/// the step does not advance, where patterns offer no date for a step, and before kLastRepeatYear is passed.
std::vector<CivilTime> IntervalOccurrences(const CivilTime& start, const IntervalRepeat& repeat, int existing);

/// One step of `occurrences[i]` periods from `start` for each entry, in order, filtered by the patterns.
std::vector<CivilTime> ListOccurrences(const CivilTime& start, CZulEventRepeatSpec::PERIOD period,
                                       std::span<const PatternValues> patterns, std::span<const int32_t> occurrences);

// The same for the handles. A start of NoDate has no occurrences.

std::optional<CivilTime> PlainDate(const CZulDateTime& date);
CZulList<CZulDateTime> GenerateIntervalOccurrences(const CZulDateTime& start, const IntervalRepeat& repeat,
                                                   int existing);
CZulList<CZulDateTime> GenerateListOccurrences(const CZulDateTime& start, CZulEventRepeatSpec::PERIOD period,
                                               const CZulList<CZulEventRepeatPattern>& patterns,
                                               const CZulList<int32_t>& occurrences);

}  // namespace zul
