#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <zul/calendar/CZulEventRepeatPattern.h>

// The texts in which a repeat specification's row holds its patterns and its occurrence list. Each value is one
// character, '0' + value; '0' itself fills a field to its width and is skipped on reading, so a value 0 is refused.
// docs/formats.md shows the layout.

namespace zul {

constexpr int32_t kLowestStoredValue = -47;
constexpr int32_t kHighestStoredValue = 79;
constexpr int kPatternTextGroup = 32;
constexpr int kPatternValueWidth = kPatternTextGroup - 1;
constexpr int kStoredPatterns = 3;
constexpr int kStoredOccurrences = 128;

/// Raise WrongDataType for what the row cannot hold as it is: a value or a scope outside kLowestStoredValue to
/// kHighestStoredValue, a value 0, more than kPatternValueWidth values in a pattern, more than kStoredPatterns
/// patterns, more than kStoredOccurrences occurrences.
void CheckStoredPatterns(const CZulList<CZulEventRepeatPattern>& patterns);
void CheckStoredOccurrences(const CZulList<int32_t>& occurrences);

/// The values, then '0' up to `width`. Raises WrongDataType for a value that does not survive, or more than fit.
std::string EncodeOccurrenceText(std::span<const int32_t> values, int width);
/// Every character but '0', as its code read as a signed byte, less 48.
std::vector<int32_t> DecodeOccurrenceText(std::string_view text);

/// One group of kPatternTextGroup characters per pattern: '0' + scope, then its occurrences filled to
/// kPatternValueWidth. Empty without patterns. Raises as CheckStoredPatterns.
std::string EncodePatternText(const CZulList<CZulEventRepeatPattern>& patterns);
/// The first `count` groups, as far as the text holds them.
CZulList<CZulEventRepeatPattern> DecodePatternText(std::string_view text, int count);

/// The occurrences with nothing after the last. Raises as CheckStoredOccurrences.
std::string EncodeOccurrenceListText(const CZulList<int32_t>& occurrences);
CZulList<int32_t> DecodeOccurrenceListText(std::string_view text);

}  // namespace zul
