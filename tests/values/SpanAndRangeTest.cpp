/*
 * Checks the arithmetic, ordering, text and byte forms of spans and ranges against fixed expected
 * values. A span carries years, months and seconds, and the seconds part is not folded into
 * months. A range is a pair of dates kept in order, and spans lengthen, shorten or replace the
 * distance between them. The small builders keep the expected values short, and the tests share no
 * variables, so each can run alone.
 */
#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTimeRange.h>

#include "support/Dates.h"
#include "support/Streams.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

// Takes the three stored parts directly, whereas the seven-number constructor used in Hours runs
// from years through weeks and days to seconds.
CZulDateTimeSpan Span(int years, int months, int seconds) { return CZulDateTimeSpan({years, months, seconds}); }
CZulDateTimeSpan Hours(int hours) { return {0, 0, 0, 0, hours, 0, 0}; }

CZulDateTimeRange Today(int from, int to) {
  return {CZulDateTime(1998, 11, 24, from, 0, 0), CZulDateTime(1998, 11, 24, to, 0, 0)};
}

TEST(Span, CarriesMonthsIntoYears) {
  EXPECT_EQ(CZulDateTimeSpan(0, 14, 0, 0, 0, 0, 0), Span(1, 2, 0));
  EXPECT_EQ(CZulDateTimeSpan(0, -14, 0, 0, 0, 0, 0), Span(-1, -2, 0));
  const CZulDateTimeSpan span = Span(1, 7, 10);
  EXPECT_EQ(span + Span(0, 8, 5), Span(2, 3, 15));
  // Months and seconds may differ in sign: 19 months less 8 leaves 11, and 10 seconds less 15
  // leaves -5 with nothing borrowed from the months.
  EXPECT_EQ(span - Span(0, 8, 15), Span(0, 11, -5));
  EXPECT_EQ(span * 3, Span(4, 9, 30));
  EXPECT_EQ(span, Span(1, 7, 10));
}

TEST(Span, RunsFromTheEarlierToTheLaterDate) {
  EXPECT_EQ(At("1999-03-01") - At("1999-01-31 12:00"), Span(0, 1, 43200));
  EXPECT_EQ(At("1999-01-31 12:00") - At("1999-03-01"), Span(0, 1, 43200));
  // Whole months are counted back from the later date. One year and 11 months before 2000-02-10 is
  // 1998-03-10, which lies 27 days after 1998-02-11; counting forward from the earlier date would
  // leave 30 days.
  EXPECT_EQ(At("2000-02-10") - At("1998-02-11"), Span(1, 11, 27 * kSecondsPerDay));
  EXPECT_EQ(At("09:00") - At("11:00"), Hours(2));
}

TEST(Span, GivesPartsAndTotals) {
  const CZulDateTimeSpan span(1, 6, 2, 3, 4, 5, 6);
  EXPECT_EQ(Dumped(span), "CZulDateTimeSpan: (1,6,1483506) 1Y 6M 2W 3D 4h 5m 6s");
  EXPECT_EQ(Dumped(brief, span * -1), "-1Y -6M -2W -3D -4h -5m -6s");
  // Totals turn 18 months into 547 days, 365 for the year and 182 for six months. Adding 17 days
  // gives 564, hence 80 whole weeks.
  EXPECT_EQ(std::tuple(span.GetTotalMonths(), span.GetTotalWeeks(), span.GetTotalDays(), span.GetTotalHours(),
                       span.GetTotalMinutes(), span.GetTotalSeconds()),
            std::tuple(18, 80, 564, 13540, 812405, 48744306));
  // A hundred years count as 36500 days without leap days, and the result exceeds a signed 32-bit
  // integer.
  EXPECT_EQ(Span(100, 0, 0).GetTotalSeconds(), 3153600000);
}

TEST(Span, IsOrderedByItsFields) {
  // Years are compared before months and seconds, so 11 months and 40 days sort below one year
  // although they last longer.
  EXPECT_LT(Span(0, 11, 40 * kSecondsPerDay), Span(1, 0, 0));
  EXPECT_LT(CZulDateTimeSpan::NoSpan, Span(-1, 0, 0));
  EXPECT_NE(CZulDateTimeSpan(), CZulDateTimeSpan::NoSpan);
}

TEST(Span, TravelsWholeOrNotAtAll) {
  const std::string bytes = "16 41 6B C2 01 00 00 00 02 00 00 00 FD FF FF FF";
  // After four leading bytes come years, months and seconds as little-endian 32-bit integers, so
  // FD FF FF FF is -3.
  EXPECT_EQ(Streamed(Span(1, 2, -3)), bytes);
  EXPECT_EQ(Received<CZulDateTimeSpan>(bytes), Span(1, 2, -3));
  EXPECT_EQ(ErrorOf([&] { Received<CZulDateTime>(bytes); }), Error::StreamRead);
  EXPECT_EQ(ErrorOf([&] { Received<CZulDateTimeRange>(bytes); }), Error::StreamRead);
  // A million hours are 3600000000 seconds, too many for the signed 32-bit field, so writing fails
  // instead of wrapping.
  EXPECT_EQ(ErrorOf([] { Streamed(Hours(1'000'000)); }), Error::StreamWrite);
}

TEST(Range, NeverEndsBeforeItStarts) {
  const CZulDateTimeRange original = Today(10, 12);
  EXPECT_EQ(Today(12, 10), original);
  EXPECT_EQ(CZulDateTimeRange(original.GetEnd(), Hours(-2)), original);
  EXPECT_EQ(CZulDateTimeRange(original) += Hours(1), Today(10, 13));
  // Moving the end from 12 to 9 passes the start at 10, so the start follows and the range becomes
  // empty at 9. The constructor above swaps its ends instead.
  EXPECT_EQ(CZulDateTimeRange(original) += Hours(-3), Today(9, 9));
  EXPECT_EQ(CZulDateTimeRange(original) -= Hours(3), Today(9, 9));

  CZulDateTimeRange range = original;
  range.SetStart(At("1998-11-24 15:00"));
  EXPECT_EQ(range, Today(15, 15));
  range.SetSpan(Hours(2));
  EXPECT_EQ(range, Today(15, 17));
  range.SetSpan(Hours(-1));
  EXPECT_EQ(range, Today(14, 14));
  EXPECT_EQ(original, Today(10, 12));
}

TEST(Range, IntersectsUnitesAndOrders) {
  // NoRange is the result for ranges with no stretch in common, adds nothing to a union and sorts
  // before a real range. Ranges that merely touch at 11:00 also intersect to NoRange, yet neither
  // is before the other.
  const CZulDateTimeRange& none = CZulDateTimeRange::NoRange;
  const struct {
    CZulDateTimeRange a, b, common, cover;
    bool before;
  } cases[] = {
      {Today(10, 12), Today(11, 13), Today(11, 12), Today(10, 13), false},
      {Today(10, 14), Today(11, 12), Today(11, 12), Today(10, 14), false},
      {Today(10, 11), Today(11, 12), none, Today(10, 12), false},
      {Today(8, 9), Today(11, 12), none, Today(8, 12), true},
      {none, Today(11, 12), none, Today(11, 12), true},
      {none, none, none, none, false},
  };
  for (const auto& [a, b, common, cover, before] : cases) {
    EXPECT_EQ(std::pair(a.IntersectRange(b), b.IntersectRange(a)), std::pair(common, common));
    EXPECT_EQ(std::pair(a.UnionRange(b), b.UnionRange(a)), std::pair(cover, cover));
    EXPECT_EQ(std::tuple(a<b, b> a, b < a), std::tuple(before, before, false));
  }
}

TEST(Range, HoldsBothItsEnds) {
  const CZulDateTimeRange range = Today(10, 11);
  EXPECT_TRUE(range.InRange(range.GetStart()));
  EXPECT_TRUE(range.InRange(range.GetEnd()));
  EXPECT_FALSE(range.InRange(At("1998-11-24 11:00:01")));
  EXPECT_FALSE(CZulDateTimeRange::NoRange.InRange(CZulDateTime::NoDate));
}

TEST(Range, CountsWholeUnits) {
  const CZulDateTimeRange range = Between("1998-11-24 10:00", "1998-11-24 11:30");
  EXPECT_EQ(std::tuple(range.GetTotalDays(), range.GetTotalHours(), range.GetTotalMinutes(), range.GetTotalSeconds()),
            std::tuple(0, 1, 90, 5400));
  // An end at 23:59:59 completes its day, so one second short of seven days still makes a week.
  // Ending at 23:59:00 leaves six days.
  EXPECT_EQ(Between("1998-11-22", "1998-11-28 23:59:59").GetTotalWeeks(), 1);
  EXPECT_EQ(Between("1998-11-22", "1998-11-28 23:59:00").GetTotalDays(), 6);
}

TEST(Range, DumpsSortsAndTravels) {
  const CZulDateTimeRange range(AtGMT("1998-11-01"), AtGMT("1998-12-01 00:01"));
  EXPECT_EQ(Dumped(brief, range), "from: 11-01-1998 00:00 to: 12-01-1998 00:01");
  EXPECT_EQ(Dumped(range), "CZulDateTimeRange: from: 11-01-1998 00:00 to: 12-01-1998 00:01")
      << "the ends are brief, within the range's label";
  EXPECT_EQ(range.GetDateTimeRangeSortString().ToUtf8(), "1998110100000019981201000100");

  const CZulList<CZulDateTimeRange> ranges{range, CZulDateTimeRange::NoRange};
  // The list count 2 precedes the items. Each date holds year, month and seconds into the month,
  // so 0C 3C is December plus 60 seconds; NoRange shrinks to four zero bytes.
  const std::string bytes =
      "31 6B 96 1D 02 00 00 00 7E 3B 82 18 "
      "B7 E2 2C 48 CE 07 0B 00 00 00 00 00 B7 E2 2C 48 CE 07 0C 3C 00 00 00 00 00 00 00 00";
  EXPECT_EQ(Streamed(ranges), bytes);
  EXPECT_EQ(Received<CZulList<CZulDateTimeRange>>(bytes), ranges);
  EXPECT_EQ(Streamed(CZulList<CZulDateTime>{CZulDateTime::NoDate}), "D0 DA 6C DD 01 00 00 00 00 00 00 00");
}

}  // namespace
}  // namespace zul::test
