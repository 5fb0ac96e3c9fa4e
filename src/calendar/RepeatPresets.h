#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <zul/calendar/CZulSimpleEventRepeatSpec.h>

#include "calendar/Occurrences.h"

// The presets of a simple repeat specification: what each one sets, worked out from the start of the base event.

namespace zul {

struct PresetValues {
  CZulSimpleEventRepeatSpec::TYPE type = CZulSimpleEventRepeatSpec::NoSimpleType;
  CZulEventRepeatSpec::PERIOD period = CZulEventRepeatSpec::NoPeriod;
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

/// Raises WrongDataType for CZulSimpleEventRepeatSpec::NoSimpleType and for numbers that are no preset.
PresetValues PresetFor(CZulSimpleEventRepeatSpec::TYPE preset, const CivilTime& base);

/// Adds `pattern` in place of any pattern of its scope. A weekday pattern and a day-of-month pattern exclude each
/// other, so adding one removes the other.
void AddPattern(std::vector<PatternValues>& patterns, const PatternValues& pattern);
/// The patterns that `preset` leaves of `patterns`.
std::vector<PatternValues> PatternsAfter(const PresetValues& preset, std::vector<PatternValues> patterns);

}  // namespace zul
