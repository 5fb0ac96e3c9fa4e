/*
 * Checks repeat patterns, which are a scope with a list of occurrences, and the two text forms in
 * which a row keeps them. The first tests treat the pattern as a value: comparison, sharing
 * between copies, dump and stream. The later ones encode patterns and bare occurrence lists,
 * decode them again, and try input at and just beyond the limits. Because patterns compare by
 * scope alone, occurrences are compared separately through Values.
 */
#include <string>
#include <vector>

#include <zul/calendar/CZulEventRepeatPattern.h>

#include "calendar/RepeatText.h"
#include "support/Streams.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using Patterns = CZulList<CZulEventRepeatPattern>;

constexpr auto kWeekdays = CZulEventRepeatPattern::DayOfWeek;
constexpr auto kDays = CZulEventRepeatPattern::DayOfMonth;
constexpr auto kWeeks = CZulEventRepeatPattern::WeekOfMonth;
constexpr auto kMonths = CZulEventRepeatPattern::MonthOfYear;

std::vector<int32_t> Values(const CZulList<int32_t>& list) { return {list.begin(), list.end()}; }

std::string Zeros(int count) { return std::string(static_cast<size_t>(count), '0'); }

TEST(RepeatPattern, ComparesByScopeAlone) {
  EXPECT_EQ(CZulEventRepeatPattern(kDays, {1}), CZulEventRepeatPattern(kDays, {15, -1}));
  EXPECT_NE(CZulEventRepeatPattern(kDays, {1}), CZulEventRepeatPattern(kWeekdays, {1}));
  // A default pattern has an invalid scope, so it differs from a pattern of a real scope even
  // though neither has occurrences.
  EXPECT_NE(CZulEventRepeatPattern(), CZulEventRepeatPattern(kDays));

  Patterns patterns{CZulEventRepeatPattern(kDays, {1}), CZulEventRepeatPattern(kWeeks, {2}),
                    CZulEventRepeatPattern(kDays, {3}), CZulEventRepeatPattern(kMonths, {4})};
  // remove takes out the elements equal to its argument, and equality looks at the scope alone, so
  // a pattern without occurrences removes both {1} and {3}. The other two keep their order.
  EXPECT_EQ(patterns.remove(CZulEventRepeatPattern(kDays)), 2);
  ASSERT_EQ(patterns.size(), 2);
  EXPECT_EQ(patterns[0].GetScope(), kWeeks);
  EXPECT_EQ(patterns[1].GetScope(), kMonths);
}

TEST(RepeatPattern, CopiesShareEveryChange) {
  const CZulEventRepeatPattern first(kWeekdays, {2});
  CZulEventRepeatPattern second;
  // Assignment makes second refer to the data of first instead of copying it. The setters below
  // therefore change first too, although it is const.
  second = first;
  second.SetScope(kWeeks);
  second.SetOccurrences({5});
  EXPECT_EQ(first.GetScope(), kWeeks);
  EXPECT_EQ(Values(first.GetOccurrences()), std::vector<int32_t>{5});
}

TEST(RepeatPattern, DumpsItsScopeAndOccurrences) {
  // The newline after the heading is written even without occurrences. Further ones stand between
  // the values and not after the last, so in the next check the second pattern begins right after
  // the 9.
  EXPECT_EQ(Dumped(CZulEventRepeatPattern()), "CZulEventRepeatPattern:\nScope: (invalid scope)\nOccurrences:\n");
  // The second pattern shows that the first one left the dump verbose.
  EXPECT_EQ(Dumped(CZulEventRepeatPattern(kMonths, {3, 9}), CZulEventRepeatPattern(kDays)),
            "CZulEventRepeatPattern:\nScope: Month of year\nOccurrences:\n\t3\n\t9"
            "CZulEventRepeatPattern:\nScope: Day of month\nOccurrences:\n");
  // brief leaves out the line with the class name and keeps the rest.
  EXPECT_EQ(Dumped(brief, CZulEventRepeatPattern(kWeeks, {-1})), "Scope: Week of month\nOccurrences:\n\t-1");
}

TEST(RepeatPattern, TravelsWithItsScopeAndOccurrences) {
  const Patterns patterns{CZulEventRepeatPattern(kWeekdays, {2, 6}), CZulEventRepeatPattern(kMonths, {12})};
  const std::string bytes = "AF 23 C7 84 01 00 00 00 73 49 FF 8D 02 00 00 00 02 00 00 00 06 00 00 00";
  EXPECT_EQ(Streamed(patterns[0]), bytes);
  EXPECT_EQ(Received<CZulEventRepeatPattern>(bytes).GetScope(), kWeekdays);
  // These bytes do not begin like those of a pattern, so reading them as one ends in StreamRead
  // instead of a wrongly filled pattern.
  const std::string aSpan = "16 41 6B C2 01 00 00 00 02 00 00 00 FD FF FF FF";
  EXPECT_EQ(ErrorOf([&] { Received<CZulEventRepeatPattern>(aSpan); }), Error::StreamRead);
  const Patterns received = Received<Patterns>(Streamed(patterns));
  ASSERT_EQ(received.size(), 2);
  EXPECT_EQ(received[0].GetScope(), kWeekdays);
  EXPECT_EQ(Values(received[0].GetOccurrences()), (std::vector<int32_t>{2, 6}));
  EXPECT_EQ(received[1].GetScope(), kMonths);
  EXPECT_EQ(Values(received[1].GetOccurrences()), std::vector<int32_t>{12});
}

CZulEventRepeatPattern Pattern(CZulEventRepeatPattern::SCOPE scope, const CZulList<int32_t>& occurrences) {
  return {scope, occurrences};
}

// One row serves both directions: text is what encoding must give and also what decoding starts
// from.
struct TextCase {
  const char* what;
  Patterns patterns;
  std::string text;
};

// A group has 32 characters: the scope as a digit, one character for each occurrence, then zeros.
// The character has the code 48, that of '0', plus the value, so 12 gives 60 or '<', -1 gives 47
// or '/', and the extremes -47 and 79 give codes 1 and 127.
TEST(RepeatText, HoldsEachPatternInAGroupOfItsOwn) {
  const std::vector<TextCase> cases{
      {"none", {}, ""},
      {"two weekdays", {Pattern(kWeekdays, {2, 6})}, "126" + Zeros(29)},
      {"a weekday in the last week",
       {Pattern(kWeekdays, {5}), Pattern(kWeeks, {-1})},
       "15" + Zeros(30) + "3/" + Zeros(30)},
      {"three, in December",
       {Pattern(kWeekdays, {1}), Pattern(kWeeks, {2}), Pattern(kMonths, {12})},
       "11" + Zeros(30) + "32" + Zeros(30) + "4<" + Zeros(30)},
      {"the extremes", {Pattern(kDays, {31, -47, 79})}, "2O\x01\x7F" + Zeros(28)},
  };
  for (const TextCase& row : cases) {
    EXPECT_EQ(EncodePatternText(row.patterns), row.text) << row.what;
    const Patterns read = DecodePatternText(row.text, row.patterns.size());
    ASSERT_EQ(read.size(), row.patterns.size()) << row.what;
    for (int index = 0; index < read.size(); ++index) {
      EXPECT_EQ(read[index].GetScope(), row.patterns[index].GetScope()) << row.what;
      EXPECT_EQ(Values(read[index].GetOccurrences()), Values(row.patterns[index].GetOccurrences())) << row.what;
    }
  }
  // A zero is skipped and does not end the group, so the 5 in the last place is still read.
  EXPECT_EQ(Values(DecodePatternText("20" + Zeros(29) + "5", 1)[0].GetOccurrences()), std::vector<int32_t>{5});
  // Three patterns are asked for, but the text has one whole group and a single character of the
  // next. The incomplete group is left out without an error.
  EXPECT_EQ(DecodePatternText("126" + Zeros(29) + "2", 3).size(), 1);
}

TEST(RepeatText, HoldsTheOccurrenceListWithNothingAfterIt) {
  EXPECT_EQ(EncodeOccurrenceListText({1, 2, 5, 9}), "1259");
  EXPECT_EQ(EncodeOccurrenceListText({-1, 10, 79}), "/:\x7F");
  EXPECT_EQ(EncodeOccurrenceListText({}), "");
  EXPECT_EQ(Values(DecodeOccurrenceListText("/:\x7F")), (std::vector<int32_t>{-1, 10, 79}));
  // Zeros are passed over here too, both between values and at the end.
  EXPECT_EQ(Values(DecodeOccurrenceListText("1020")), (std::vector<int32_t>{1, 2}));
  CZulList<int32_t> full;
  // The remainder keeps the values within 1 to 79, so the list is valid at its full length.
  for (int step = 1; step <= kStoredOccurrences; ++step) full.push_back(step % 79 + 1);
  EXPECT_EQ(EncodeOccurrenceListText(full).size(), kStoredOccurrences);
}

TEST(RepeatText, RefusesWhatTheRowCannotHold) {
  CZulList<int32_t> tooMany;
  // Counting from 0 up to and including the limit gives one element too many.
  for (int step = 0; step <= kStoredOccurrences; ++step) tooMany.push_back(1);
  CZulList<int32_t> tooManyForAPattern;
  for (int day = 1; day <= kPatternValueWidth + 1; ++day) tooManyForAPattern.push_back(day);
  // Each row breaks one limit. 80 would need code 128, -48 would give code 0, and 0 would read as
  // filling. A scope of 80 is refused like such a value, one day too many does not fit the group,
  // and a fourth pattern exceeds the three that the text can take.
  const std::vector<Patterns> patterns{
      {Pattern(kDays, {80})},
      {Pattern(kDays, {-48})},
      {Pattern(kDays, {0, 5})},
      {Pattern(static_cast<CZulEventRepeatPattern::SCOPE>(80), {1})},
      {Pattern(kDays, tooManyForAPattern)},
      {Pattern(kWeekdays, {1}), Pattern(kWeeks, {1}), Pattern(kMonths, {1}), Pattern(kDays, {1})},
  };
  for (const Patterns& row : patterns) {
    EXPECT_EQ(ErrorOf([&] { CheckStoredPatterns(row); }), Error::WrongDataType);
    // The encoder has to refuse by itself, as it may be called without the check before it.
    EXPECT_EQ(ErrorOf([&] { EncodePatternText(row); }), Error::WrongDataType);
  }
  for (const CZulList<int32_t>& row :
       {tooMany, CZulList<int32_t>{1, 80}, CZulList<int32_t>{-48}, CZulList<int32_t>{0, 1}}) {
    EXPECT_EQ(ErrorOf([&] { CheckStoredOccurrences(row); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] { EncodeOccurrenceListText(row); }), Error::WrongDataType);
  }
  // Without its first day the list has exactly kPatternValueWidth values and is accepted, so the
  // refusal above was due to the one extra value.
  tooManyForAPattern.erase(0);
  EXPECT_EQ(ErrorOf([&] { CheckStoredPatterns({Pattern(kDays, tooManyForAPattern)}); }), std::nullopt);
}

}  // namespace
}  // namespace zul::test
