#include <algorithm>
#include <array>
#include <chrono>
#include <tuple>
#include <utility>

#include <zul/values/CivilTime.h>

#include "platform/TimeZone.h"

namespace zul {
namespace {

namespace chrono = std::chrono;

/// The remainder that is never negative, and the quotient that goes with it.
int32_t FloorMod(int64_t number, int32_t divisor) {
  return static_cast<int32_t>((number % divisor + divisor) % divisor);
}
int64_t FloorDiv(int64_t number, int32_t divisor) { return (number - FloorMod(number, divisor)) / divisor; }

/// What the clock shows, as seconds since it showed 1970-01-01 00:00:00.
int64_t ClockOf(const CivilTime& time) {
  const chrono::sys_days first = chrono::year(time.year) / time.month / 1;
  return first.time_since_epoch().count() * kSecondsPerDay + time.seconds;
}

CivilTime FromClock(int64_t clock, bool local) {
  const chrono::year_month_day date{chrono::sys_days(chrono::days(FloorDiv(clock, kSecondsPerDay)))};
  const auto month = static_cast<int>(unsigned{date.month()});
  const auto day = static_cast<int>(unsigned{date.day()});
  return CivilTime::Of(int{date.year()}, month, day, 0, 0, FloorMod(clock, kSecondsPerDay), local);
}

CivilTime RoundTheClock(int64_t seconds, bool local) { return {0, 0, FloorMod(seconds, kSecondsPerDay), local}; }

bool IsShownTwice(int64_t clock) {
  return TimeZone::InstantOf(clock, /*repeated=*/true) != TimeZone::InstantOf(clock, /*repeated=*/false);
}

std::weak_ordering CompareFields(const CivilTime& a, const CivilTime& b) {
  return std::tie(a.year, a.month, a.seconds) <=> std::tie(b.year, b.month, b.seconds);
}

}  // namespace

CivilTime CivilTime::FromInstant(int64_t instant) {
  const int64_t clock = instant + TimeZone::OffsetAt(instant);
  CivilTime time = FromClock(clock, /*local=*/true);
  time.repeated = TimeZone::InstantOf(clock, /*repeated=*/false) != instant;
  return time;
}

CivilTime CivilTime::FromTimestamp(const Timestamp& timestamp) {
  const auto& [year, month, day, hour, minute, second] = timestamp;
  return Of(year, month, day, hour, minute, second, /*local=*/false).ToLocal();
}

CivilTime CivilTime::Now() { return FromInstant(chrono::system_clock::to_time_t(chrono::system_clock::now())); }

int CivilTime::DaysInMonth(int year, int month) {
  constexpr std::array kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  constexpr int kFebruary = 2;
  if (month < 1 || month > kMonthsPerYear) return 0;
  return kDays[month - 1] + (month == kFebruary && IsLeapYear(year) ? 1 : 0);
}

int64_t CivilTime::DayNumber() const { return FloorDiv(ClockOf(*this), kSecondsPerDay); }

int CivilTime::DayOfWeek() const {
  constexpr int kWeekdayOfDayZero = Thursday;
  return Sunday + FloorMod(DayNumber() + kWeekdayOfDayZero - Sunday, kDaysPerWeek);
}

int CivilTime::DayOfYear() const { return static_cast<int>(DayNumber() - Of(year, 1, 1).DayNumber()) + 1; }

int CivilTime::WeekOfMonth() const {
  const int daysBeforeTheFirst = WithDay(1).DayOfWeek() - Sunday;
  return (daysBeforeTheFirst + Day() - 1) / kDaysPerWeek + 1;
}

int CivilTime::NthWeekday(int n, int weekday) const {
  const int first = 1 + FloorMod(weekday - WithDay(1).DayOfWeek(), kDaysPerWeek);
  const int day = first + (std::max(n, 1) - 1) * kDaysPerWeek;
  return day <= DaysInMonth() ? day : 0;
}

int CivilTime::LastWeekday(int weekday) const {
  const int first = NthWeekday(1, weekday);
  return first + (DaysInMonth() - first) / kDaysPerWeek * kDaysPerWeek;
}

CivilTime CivilTime::ToGMT() const {
  if (!local) return *this;
  if (IsTimeOnly()) return RoundTheClock(int64_t{seconds} - TimeZone::StandardOffset(), /*local=*/false);
  return FromClock(ToInstant(), /*local=*/false);
}

CivilTime CivilTime::ToLocal() const {
  if (local) return *this;
  if (IsTimeOnly()) return RoundTheClock(int64_t{seconds} + TimeZone::StandardOffset(), /*local=*/true);
  return FromInstant(ToInstant());
}

Timestamp CivilTime::ToTimestamp() const {
  const CivilTime gmt = ToGMT();
  return {gmt.year, gmt.month, gmt.Day(), gmt.Hour(), gmt.Minute(), gmt.Second()};
}

int64_t CivilTime::ToInstant() const {
  if (IsTimeOnly()) return ToLocal().seconds;
  return local ? TimeZone::InstantOf(ClockOf(*this), repeated) : ClockOf(*this);
}

// The astronomers' formula, which reads dates before October 1582 in the Julian calendar.
double CivilTime::JulianDate() const {
  constexpr double kDaysPerYear = 365.25;
  constexpr double kDaysPerMonth = 30.6001;
  constexpr double kGregorianReform = 578177.1011;
  constexpr double kEpoch = 1720994.5;

  const CivilTime gmt = ToGMT();
  const bool beforeMarch = gmt.month <= 2;
  const int years = beforeMarch ? gmt.year - 1 : gmt.year;
  const int months = beforeMarch ? gmt.month + kMonthsPerYear : gmt.month;
  double days = static_cast<int>(years * kDaysPerYear) + static_cast<int>((months + 1) * kDaysPerMonth) + gmt.Day() +
                static_cast<double>(gmt.SecondOfDay()) / kSecondsPerDay;
  if (days >= kGregorianReform) {
    const int centuries = years / 100;
    const int correction = 2 - centuries + centuries / 4;
    days += correction;
  }
  return days + kEpoch;
}

CivilTime CivilTime::operator+(const CivilSpan& span) const {
  if (IsTimeOnly()) return RoundTheClock(seconds + span.seconds, local);

  const int64_t months = (int64_t{year} + span.years) * kMonthsPerYear + month - 1 + span.months;
  CivilTime sum = *this;
  sum.year = static_cast<int32_t>(FloorDiv(months, kMonthsPerYear));
  sum.month = FloorMod(months, kMonthsPerYear) + 1;
  const int64_t secondsInMonth = int64_t{sum.seconds} + span.seconds;
  if (span.seconds != 0 && secondsInMonth >= 0 && secondsInMonth < int64_t{sum.DaysInMonth()} * kSecondsPerDay) {
    sum.seconds = static_cast<int32_t>(secondsInMonth);
  } else if (span.seconds != 0) {
    sum = FromClock(ClockOf(sum) + span.seconds, local);
  } else if (sum.Day() > sum.DaysInMonth()) {
    sum = sum.WithDay(sum.DaysInMonth());
  }
  // Within the hour that is shown twice, adding a minute must not lead back to its first showing.
  sum.repeated = repeated && IsShownTwice(ClockOf(sum));
  return sum;
}

std::weak_ordering CivilTime::operator<=>(const CivilTime& other) const {
  if (local == other.local && repeated == other.repeated) return CompareFields(*this, other);
  if (IsTimeOnly() || other.IsTimeOnly()) return CompareFields(ToLocal(), other.ToLocal());
  return ToInstant() <=> other.ToInstant();
}

CivilSpan SpanBetween(CivilTime a, CivilTime b) {
  if (a > b) std::swap(a, b);
  if (a.local || b.local) {
    a = a.ToLocal();
    b = b.ToLocal();
    // The clock was put back in between, and shows less than it did.
    if (CompareFields(a, b) >= 0) return {.seconds = b.ToInstant() - a.ToInstant()};
  }

  int months = (b.year - a.year) * kMonthsPerYear + b.month - a.month;
  int64_t seconds = int64_t{b.seconds} - a.seconds;
  if (seconds < 0) {
    --months;
    seconds += int64_t{a.DaysInMonth()} * kSecondsPerDay;
  }
  return CivilSpan::Of(0, months, 0, 0, 0, 0, seconds);
}

}  // namespace zul
