#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "calendar/Occurrences.h"

// The presets of a simple repeat specification: what each one sets, worked out from the start of the base event.

namespace zul {

/// The presets, with their stored numbers.
enum class RepeatPreset : int32_t {
  None = 0,
  Daily = 1,
  Weekdays = 2,
  MWF = 3,
  TTh = 4,
  Weekly = 5,
  Biweekly = 6,
  Triweekly = 7,
  Monthly = 8,
  Yearly = 9,
  ThisDayAndWeekMonthly = 10,
  ThisDayWeekAndMonthYearly = 11,
  ThisDayAndLastWeekMonthly = 12,
  ThisDayLastWeekAndMonthYearly = 13,
  LastDayOfMonth = 14,
};

struct PresetValues {
  RepeatPreset type = RepeatPreset::None;
  RepeatPeriod period = RepeatPeriod::None;
  int32_t interval = 0;
  /// Added in this order, each as AddPattern adds one.
  std::vector<PatternValues> patterns;
  /// Monthly and yearly presets first drop the patterns that were there, which they would read in another sense:
  /// a weekday as a day of the month, or a day without any month. Daily and weekly ones keep them.
  bool dropsOtherPatterns = false;
  std::string_view description;
  /// The description travels as a command of its own, before the update.
  bool sendsDescription = false;

  bool operator==(const PresetValues&) const = default;
};

/// Raises WrongDataType for RepeatPreset::None and for numbers that are no preset.
PresetValues PresetFor(RepeatPreset preset, const CivilTime& base);

/// Adds `pattern` in place of any pattern of its scope. A weekday pattern and a day-of-month pattern exclude each
/// other, so adding one removes the other.
void AddPattern(std::vector<PatternValues>& patterns, const PatternValues& pattern);
/// The patterns that `preset` leaves of `patterns`.
std::vector<PatternValues> PatternsAfter(const PresetValues& preset, std::vector<PatternValues> patterns);

}  // namespace zul
