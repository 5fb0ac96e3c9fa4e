#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "support/Dates.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

TEST(DateTime, KnowsTheCalendar) {
  const struct {
    const char* date;
    int weekday, dayOfYear, week, occurrence, days, weeks;
  } cases[] = {
      {"1998-11-24", Tuesday, 328, 4, 4, 30, 5}, {"1900-03-01", Thursday, 60, 1, 1, 31, 5},
      {"2000-03-05", Sunday, 65, 2, 1, 31, 5},   {"2000-01-01", Saturday, 1, 1, 1, 31, 6},
      {"1998-02-28", Saturday, 59, 4, 4, 28, 4}, {"2004-02-29", Sunday, 60, 5, 5, 29, 5},
      {"1998-05-31", Sunday, 151, 6, 5, 31, 6},  {"0001-01-01", Monday, 1, 1, 1, 31, 5},
  };
  for (const auto& [text, weekday, dayOfYear, week, occurrence, days, weeks] : cases) {
    const CZulDateTime date = At(text);
    EXPECT_EQ(std::tuple(date.GetDayOfWeek(), date.GetDayOfYear(), date.GetWeekOfMonth(), date.GetWeekDayOfMonth(),
                         date.DaysInMonth(), date.WeeksInMonth()),
              std::tuple(weekday, dayOfYear, week, occurrence, days, weeks))
        << text;
  }
  EXPECT_EQ(CZulDateTime(2000, 1, 1, 12, 0, 0, /*local=*/false).GetJulianDate(), 2451545.0);
  EXPECT_EQ(CZulDateTime(1582, 10, 4, 0, 0, 0, /*local=*/false).GetJulianDate(), 2299159.5);
}

TEST(DateTime, FindsDaysOfTheWeekAndTheMonth) {
  const CZulDateTime tuesday = At("1998-12-01 14:05:09");
  EXPECT_EQ(tuesday.GetStartOfWeek(), At("1998-11-29 14:05:09"));
  EXPECT_EQ(tuesday.GetLastDayOfMonth(), At("1998-12-31 14:05:09"));
  EXPECT_EQ(tuesday.GetLastDayOfMonth().GetStartOfMonth(), tuesday);
  EXPECT_EQ(tuesday.GetDate(), At("1998-12-01"));
  EXPECT_EQ(tuesday.GetTime(), At("14:05:09"));
  EXPECT_EQ(tuesday.GetNthWeekDayOfMonth(1, Monday), At("1998-12-07 14:05:09"));
  EXPECT_EQ(tuesday.GetNthWeekDayOfMonth(5, 0), At("1998-12-29 14:05:09"));
  EXPECT_EQ(tuesday.GetNthWeekDayOfMonth(5, Friday), CZulDateTime::NoDate);
  EXPECT_EQ(tuesday.GetLastWeekDayOfMonth(Thursday), At("1998-12-31 14:05:09"));
  EXPECT_EQ(tuesday.GetLastWeekDayOfMonth(Friday), At("1998-12-25 14:05:09"));
}

TEST(DateTime, SettersChangeOnlyTheirFieldAndNoCopy) {
  const CZulDateTime original = At("1998-11-24 14:05:09");
  CZulDateTime time = original;
  time.SetYear(2004);
  time.SetMonth(2);
  time.SetHour(3);
  time.SetMinute(4);
  time.SetSecond(5);
  EXPECT_EQ(time, At("2004-02-24 03:04:05"));
  time.SetDayOfYear(366);
  EXPECT_EQ(time, At("2004-12-31 03:04:05"));
  time.SetDayOfWeek(Saturday);
  time.SetTime(original);
  EXPECT_EQ(time, At("2005-01-01 14:05:09"));
  EXPECT_EQ(original, At("1998-11-24 14:05:09"));

  CZulDateTime noon = At("12:00:00");
  noon.SetDate(original);
  EXPECT_EQ(noon, At("1998-11-24 12:00:00"));
}

TEST(DateTime, AddsAndSubtractsSpans) {
  const struct {
    const char* from;
    CivilSpan span;
    const char* to;
  } cases[] = {
      {"1999-01-31 10:00", {.months = 1}, "1999-02-28 10:00"},
      {"2000-01-31 10:00", {.months = 1}, "2000-02-29 10:00"},
      {"1999-01-29", {.months = 1}, "1999-02-28"},
      {"2000-02-29", {.years = -1}, "1999-02-28"},
      {"1999-01-31", {.months = 1, .seconds = 1}, "1999-03-03 00:00:01"},
      {"1999-01-15", {.months = -2}, "1998-11-15"},
      {"1998-11-15", {.months = 3}, "1999-02-15"},
      {"1999-04-30 23:00", {.seconds = 7200}, "1999-05-01 01:00"},
      {"1999-01-01 00:30", {.seconds = -3600}, "1998-12-31 23:30"},
      {"1900-01-01", CivilSpan::Days(36524), "2000-01-01"},
      {"23:30", {.seconds = 3600}, "00:30"},
  };
  for (const auto& [from, span, to] : cases) {
    EXPECT_EQ(At(from) + CZulDateTimeSpan(span), At(to));
    EXPECT_EQ(At(from) -= CZulDateTimeSpan(-span), At(to));
  }
  EXPECT_EQ(At("1998-01-01").Add(1, 2, 3, 4, 5, 6, 7), At("1999-03-26 05:06:07"));
  EXPECT_EQ(At("1999-03-26 05:06:07").Subtract(1, 2, 3, 4, 5, 6, 7), At("1998-01-01"));
  EXPECT_EQ(At("1999-03-31").DecMonths(13).DecDays(28), At("1998-01-31"));
}

TEST(DateTime, NoDateComesFirstAndStaysNoDate) {
  CZulDateTime none = CZulDateTime::NoDate;
  EXPECT_LT(none, At("00:00"));
  EXPECT_GT(At("0001-01-01"), none);
  none.SetHour(1);
  EXPECT_EQ(none.IncDays(1).GetDate().GetGMT(), CZulDateTime::NoDate);
  EXPECT_EQ(none.GetDateTimeSortString().ToUtf8(), "00000000000000");
  Timestamp timestamp;
  EXPECT_EQ(none.GetSQLTm(&timestamp), nullptr);
}

TEST(DateTime, ReadsEscapes) {
  EXPECT_EQ(CZulDateTime("{d'1998-11-24'}"), At("1998-11-24"));
  EXPECT_EQ(CZulDateTime("{d '5000-2-3'\t}"), At("5000-02-03"));
  EXPECT_EQ(CZulDateTime("{ts '1998-11-24  14:05:09.123456789012' }"), At("1998-11-24 14:05:09"));
  EXPECT_EQ(CZulDateTime("{t'14:05:09'}"), At("14:05:09"));
  EXPECT_EQ(CZulDateTime("{ts'0000-00-00 14::'}"), At("14:00"));
}

TEST(DateTime, RefusesEveryOtherText) {
  for (const char* text :
       {"", "{d'98-1-1'}", "{d'1998-02-29'}", "{d'1998-13-01'}", "{d'1998-00-00'}", "{d'0000-01-01'}",
        "{d'5001-01-01'}", "{d'4294969294-11-24'}", "{d'1998-11-24'} ", "{d'1998-11-24'", "{t'24:00:00'}",
        "{t'23:60:00'}", "{t'23:00:60'}", "{t'14:05:09.1'}", "{ts'1998-11-24'}", "{ts'1998-11-24 :05:09'}",
        "{ts'1998-11-24 14:05:09.", "1998-11-24 14:05:09"}) {
    EXPECT_EQ(ErrorOf([&] { CZulDateTime{text}; }), Error::InvalidDateTime) << text;
  }
}

TEST(DateTime, WritesEscapesSortStringsAndDumps) {
  const CZulDateTime time = At("0998-01-02 03:04:05");
  EXPECT_EQ(time.GetDateString().ToUtf8(), "{d'0998-01-02'}");
  EXPECT_EQ(time.GetTimeString().ToUtf8(), "{t'03:04:05'}");
  EXPECT_EQ(time.GetDateTimeString().ToUtf8(), "{ts'0998-01-02 03:04:05.000'}");
  EXPECT_EQ(time.GetDateTimeSortString().ToUtf8(), "09980102030405");
  EXPECT_EQ(Dumped(time), "CZulDateTime: 01-02-0998 03:04");
  EXPECT_EQ(Dumped(brief, time.GetTime()), "(time only) 03:04");
}

}  // namespace
}  // namespace zul::test
