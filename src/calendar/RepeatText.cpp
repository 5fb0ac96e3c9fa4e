#include "calendar/RepeatText.h"

#include <algorithm>
#include <vector>

#include <zul/foundation/CZulException.h>

using namespace zul;

namespace {

constexpr char kFiller = '0';

std::vector<int32_t> ValuesOf(const CZulList<int32_t>& list) { return {list.begin(), list.end()}; }

CZulList<int32_t> ListOf(const std::vector<int32_t>& values) {
  CZulList<int32_t> list;
  for (const int32_t value : values) list.push_back(value);
  return list;
}

bool OutOfRange(int32_t value) { return value < kLowestStoredValue || value > kHighestStoredValue; }

/// A 0 would be written as the filler and read back as nothing, so that the stored list differs from the one in use.
bool Unstorable(int32_t value) { return value == 0 || OutOfRange(value); }

void CheckValues(std::span<const int32_t> values, size_t room) {
  if (values.size() > room || std::ranges::any_of(values, Unstorable)) throw CZulException(Error::WrongDataType);
}

}  // namespace

void zul::CheckStoredPatterns(const CZulList<CZulEventRepeatPattern>& patterns) {
  if (patterns.size() > kStoredPatterns) throw CZulException(Error::WrongDataType);
  for (const CZulEventRepeatPattern& pattern : patterns) {
    if (OutOfRange(pattern.GetScope())) throw CZulException(Error::WrongDataType);
    CheckValues(ValuesOf(pattern.GetOccurrences()), kPatternValueWidth);
  }
}

void zul::CheckStoredOccurrences(const CZulList<int32_t>& occurrences) {
  CheckValues(ValuesOf(occurrences), kStoredOccurrences);
}

std::string zul::EncodeOccurrenceText(std::span<const int32_t> values, int width) {
  CheckValues(values, static_cast<size_t>(width));
  std::string text(static_cast<size_t>(width), kFiller);
  std::ranges::transform(values, text.begin(), [](int32_t value) { return static_cast<char>(kFiller + value); });
  return text;
}

std::vector<int32_t> zul::DecodeOccurrenceText(std::string_view text) {
  std::vector<int32_t> values;
  for (const char character : text) {
    if (character != kFiller) values.push_back(static_cast<signed char>(character) - kFiller);
  }
  return values;
}

std::string zul::EncodePatternText(const CZulList<CZulEventRepeatPattern>& patterns) {
  CheckStoredPatterns(patterns);
  std::string text;
  for (const CZulEventRepeatPattern& pattern : patterns) {
    text += static_cast<char>(kFiller + pattern.GetScope());
    text += EncodeOccurrenceText(ValuesOf(pattern.GetOccurrences()), kPatternValueWidth);
  }
  return text;
}

CZulList<CZulEventRepeatPattern> zul::DecodePatternText(std::string_view text, int count) {
  CZulList<CZulEventRepeatPattern> patterns;
  const int groups = std::min(count, static_cast<int>(text.size() / kPatternTextGroup));
  for (int group = 0; group < groups; ++group) {
    const std::string_view fields = text.substr(static_cast<size_t>(group) * kPatternTextGroup, kPatternTextGroup);
    const auto scope = static_cast<CZulEventRepeatPattern::SCOPE>(static_cast<signed char>(fields[0]) - kFiller);
    patterns.push_back(CZulEventRepeatPattern(scope, ListOf(DecodeOccurrenceText(fields.substr(1)))));
  }
  return patterns;
}

std::string zul::EncodeOccurrenceListText(const CZulList<int32_t>& occurrences) {
  CheckStoredOccurrences(occurrences);
  return EncodeOccurrenceText(ValuesOf(occurrences), occurrences.size());
}

CZulList<int32_t> zul::DecodeOccurrenceListText(std::string_view text) { return ListOf(DecodeOccurrenceText(text)); }
