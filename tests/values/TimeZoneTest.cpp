/*
 * Checks how dates convert between local time, GMT and other time types, with the C library and
 * hand-worked instants as references. The zone is process-wide state: MoveTo changes TZ and then
 * has CZulDateTime take it up, so it must run before local dates are built or read. The year-long
 * comparison instead hands TZ to InChild. Equality follows the instant, so tests that care about
 * the displayed clock compare digit strings.
 */
#include <cstdlib>
#include <ctime>

#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTimeRange.h>

#include "support/Dates.h"
#include "support/Streams.h"
#include "support/Test.h"

namespace zul::test {
namespace {

constexpr const char* kNewYork = "America/New_York";
constexpr const char* kSydney = "Australia/Sydney";

// Returns the standard offset in seconds to add to local time to reach GMT, 18000 for New York and
// -36000 for Sydney. The zone stays in force after the calling test ends.
int32_t MoveTo(const char* zone) {
  setenv("TZ", zone, /*overwrite=*/1);
  return CZulDateTime::SetCurrentTimezone();
}

/// The fields as they stand, which `==` does not tell.
std::string Digits(const CZulDateTime& time) { return time.GetDateTimeSortString().ToUtf8(); }

std::string SystemDigits(std::time_t instant, decltype(localtime_r)* convert) {
  std::tm fields{};
  // Fourteen digits and the terminator fit; strftime would return 0 if they did not, giving an
  // empty string.
  char digits[16];
  return {digits, std::strftime(digits, sizeof digits, "%Y%m%d%H%M%S", convert(&instant, &fields))};
}

void CompareWithTheSystem(int year) {
  const std::time_t start = CivilTime::Of(year, 1, 1).ToInstant();
  CZulDateTime previous = CZulDateTime::NoDate;
  // 366 days cover a leap year in full and run a day past the end of any other.
  for (std::time_t halfHour = start; halfHour < start + 366 * kSecondsPerDay; halfHour += kSecondsPerHour / 2) {
    // Testing the last second before each half hour as well as the half hour itself catches a
    // clock change on either side of its boundary.
    for (const std::time_t instant : {halfHour - 1, halfHour}) {
      const CZulDateTime time(instant);
      ASSERT_EQ(Digits(time), SystemDigits(instant, localtime_r));
      ASSERT_EQ(Digits(time.GetGMT()), SystemDigits(instant, gmtime_r));
      // Instants must keep rising even where the local clock steps back and repeats its digits.
      ASSERT_LT(previous, time);
      previous = time;
    }
  }
}

class EveryZone : public testing::TestWithParam<const char*> {};

TEST_P(EveryZone, AgreesWithTheSystemAllYearRound) {
  InChild({{"TZ", GetParam()}}, [] {
    for (const int year : {1967, 1998, 2011, 2043}) CompareWithTheSystem(year);
  });
}

// Lord Howe Island changes by half an hour, and Samoa left out a whole day in 2011.
INSTANTIATE_TEST_SUITE_P(TimeZone, EveryZone,
                         testing::Values(kNewYork, kSydney, "UTC", "Australia/Lord_Howe", "Pacific/Apia"),
                         [](const auto& zone) { return std::to_string(zone.index); });

TEST(TimeZone, UsesTheOffsetOfEachInstant) {
  const struct {
    const char *zone, *local, *gmt;
    int standard, daylight;
  } cases[] = {
      {kNewYork, "2024-03-10 01:59:59", "2024-03-10 06:59:59", 18000, 0},
      {kNewYork, "2024-03-10 02:30", "2024-03-10 07:30", 18000, -3600},  // skipped
      {kNewYork, "2024-03-10 03:00", "2024-03-10 07:00", 18000, -3600},
      {kNewYork, "2024-11-03 01:30", "2024-11-03 05:30", 18000, -3600},  // shown twice
      {kNewYork, "2024-11-03 02:00", "2024-11-03 07:00", 18000, 0},
      {kNewYork, "1998-03-20 12:00", "1998-03-20 17:00", 18000, 0},
      {kNewYork, "22:00", "03:00", 18000, 0},
      {kSydney, "2024-01-01 09:00", "2023-12-31 22:00", -36000, -3600},
      {kSydney, "2024-07-01 09:00", "2024-06-30 23:00", -36000, 0},
      {kSydney, "09:00", "23:00", -36000, 0},
      {"UTC", "2024-07-01 09:00", "2024-07-01 09:00", 0, 0},
  };
  for (const auto& [zone, local, gmt, standard, daylight] : cases) {
    SCOPED_TRACE(local);
    EXPECT_EQ(MoveTo(zone), standard);
    EXPECT_EQ(At(local).GetDiffDST(), daylight);
    EXPECT_EQ(Digits(At(local).GetGMT()), Digits(At(gmt)));
    // Both operand orders are tried because one side is local and the other GMT.
    EXPECT_EQ(At(local), AtGMT(gmt));
    EXPECT_EQ(AtGMT(gmt), At(local));
  }
}

TEST(TimeZone, KeepsTheTwoShowingsOfAnHourApart) {
  MoveTo(kNewYork);
  // The first instant shows 01:45 in daylight time and the second 01:15 in standard time, so
  // comparing digits would reverse them.
  const CZulDateTime first = AtGMT("2024-11-03 05:45").GetLocalTime();
  const CZulDateTime second = AtGMT("2024-11-03 06:15").GetLocalTime();
  const CZulDateTimeSpan halfAnHour(0, 0, 0, 0, 0, 30, 0);
  EXPECT_EQ(Digits(second), "20241103011500");
  EXPECT_LT(first, second);
  EXPECT_EQ(second - first, halfAnHour);
  EXPECT_EQ(second + halfAnHour, AtGMT("2024-11-03 06:45"));
  EXPECT_EQ(Received<CZulDateTime>(Streamed(second)), second);
}

TEST(TimeZone, SpansFollowTheClockAndRangeTotalsTheTimeThatPasses) {
  MoveTo(kNewYork);
  const CZulDateTimeRange shortDay = Between("2024-03-09 12:00", "2024-03-10 12:00");
  // Noon to noon is 24 hours on the clock, but 23 pass because 02:00 to 03:00 is skipped.
  EXPECT_EQ(shortDay.GetSpan().GetTotalHours(), 24);
  EXPECT_EQ(shortDay.GetTotalHours(), 23);
  EXPECT_EQ((AtGMT("2024-07-01 02:00") - At("2024-06-30 21:00")).GetTotalSeconds(), 3600);
  // In GMT these times are 23:00 and 01:00, yet the wrap past midnight must not turn two hours
  // into -22.
  EXPECT_EQ(Between("18:00", "20:00").GetTotalHours(), 2);
}

TEST(TimeZone, ConvertsToAndFromOtherTimeTypes) {
  using namespace std::chrono;
  MoveTo(kNewYork);
  const CZulDateTime summer = At("2024-07-04 20:30:15");
  EXPECT_EQ(static_cast<std::time_t>(summer), 1720139415);
  // A sys time is read as GMT and a local time as the zone's clock, so 00:30:15 on July 5 and
  // 20:30:15 on July 4 are the same instant.
  EXPECT_EQ(CZulDateTime(sys_days(2024y / 7 / 5) + 30min + 15s), summer);
  EXPECT_EQ(CZulDateTime(local_days(2024y / 7 / 4) + 20h + 30min + 15s), summer);
  EXPECT_EQ(CZulDateTime(static_cast<sys_seconds>(summer)), summer);
  EXPECT_EQ(CZulDateTime(static_cast<local_seconds>(summer.GetGMT())), summer);

  std::tm fields{};
  // Even from a GMT date the fields come out local: hour 20 on a Thursday, with daylight time in
  // effect.
  ASSERT_EQ(summer.GetGMT().GetLocalTm(&fields), &fields);
  EXPECT_EQ(std::tuple(fields.tm_hour, fields.tm_wday, fields.tm_isdst), std::tuple(20, 4, 1));
  EXPECT_EQ(CZulDateTime(fields), summer);

  Timestamp timestamp;
  // The SQL timestamp holds GMT fields, and building a date from it returns to local digits.
  EXPECT_EQ(*summer.GetSQLTm(&timestamp), (Timestamp{2024, 7, 5, 0, 30, 15}));
  EXPECT_EQ(Digits(CZulDateTime(timestamp)), "20240704203015");

  EXPECT_EQ(static_cast<std::time_t>(AtGMT("1970-01-01")), 0);
  EXPECT_EQ(static_cast<std::time_t>(AtGMT("2036-02-07")), 2085955200);
  // One second past the upper limit, or a time without a date, gives -1. The early case is instant
  // -2, since 23:59:59 would itself be -1 and prove nothing.
  for (const char* outside : {"1969-12-31 23:59:58", "2036-02-07 00:00:01", "12:00"}) {
    EXPECT_EQ(static_cast<std::time_t>(AtGMT(outside)), -1);
    EXPECT_EQ(AtGMT(outside).GetLocalTm(&fields), nullptr);
  }
}

TEST(TimeZone, DatesTravelInGMTAndArriveInTheReceiversTime) {
  // E5 5E 1F 00 is 2055909 seconds into the month, 23 days and 19:05:09 in GMT. The last byte is 1
  // for a date that arrives as local time and 0 for one that stays GMT.
  const std::string local = "B7 E2 2C 48 CE 07 0B E5 5E 1F 00 01";
  const std::string gmt = "B7 E2 2C 48 CE 07 0B E5 5E 1F 00 00";
  const std::string timeOnly = "B7 E2 2C 48 00 00 00 30 2A 00 00 01";
  MoveTo(kNewYork);
  EXPECT_EQ(Streamed(At("1998-11-24 14:05:09")), local);
  EXPECT_EQ(Streamed(AtGMT("1998-11-24 19:05:09")), gmt);
  EXPECT_EQ(Streamed(At("22:00")), timeOnly);

  MoveTo(kSydney);
  // Sydney is eleven hours ahead in November, so 19:05:09 GMT becomes 06:05:09 the next day.
  EXPECT_EQ(Digits(Received<CZulDateTime>(local)), "19981125060509");
  EXPECT_EQ(Digits(Received<CZulDateTime>(gmt)), "19981124190509");
  // The bytes hold 10800 seconds, 03:00 GMT; Sydney's standard ten hours make it 13:00, without
  // daylight time.
  EXPECT_EQ(Received<CZulDateTime>(timeOnly), At("13:00"));
}

}  // namespace
}  // namespace zul::test
