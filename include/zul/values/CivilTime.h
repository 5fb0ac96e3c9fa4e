#pragma once

#include <compare>
#include <cstdint>

namespace zul {

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 60 * kSecondsPerMinute;
constexpr int kSecondsPerDay = 24 * kSecondsPerHour;
constexpr int kDaysPerWeek = 7;
constexpr int kSecondsPerWeek = kDaysPerWeek * kSecondsPerDay;
constexpr int kMonthsPerYear = 12;

enum Weekday : int { Sunday = 1, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

/// A date and time in GMT, field by field, as a database holds it. Year 0 with month 0 is a time of day alone.
struct Timestamp {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const Timestamp&) const = default;
};

/// The plain value of a CZulDateTimeSpan. Ordered by its fields, not by its length.
struct CivilSpan {
  int years = 0;
  int months = 0;
  int64_t seconds = 0;

  /// Whole years are carried out of the months.
  static constexpr CivilSpan Of(int years, int months, int64_t weeks, int64_t days, int64_t hours, int64_t minutes,
                                int64_t seconds) {
    return {years + months / kMonthsPerYear, months % kMonthsPerYear,
            weeks * kSecondsPerWeek + days * kSecondsPerDay + hours * kSecondsPerHour + minutes * kSecondsPerMinute +
                seconds};
  }
  static constexpr CivilSpan Months(int months) { return Of(0, months, 0, 0, 0, 0, 0); }
  static constexpr CivilSpan Days(int64_t days) { return {.seconds = days * kSecondsPerDay}; }

  constexpr int WeeksPart() const { return static_cast<int>(seconds / kSecondsPerWeek); }
  constexpr int DaysPart() const { return static_cast<int>(seconds % kSecondsPerWeek / kSecondsPerDay); }
  constexpr int HoursPart() const { return static_cast<int>(seconds % kSecondsPerDay / kSecondsPerHour); }
  constexpr int MinutesPart() const { return static_cast<int>(seconds % kSecondsPerHour / kSecondsPerMinute); }
  constexpr int SecondsPart() const { return static_cast<int>(seconds % kSecondsPerMinute); }

  constexpr CivilSpan operator-() const { return {-years, -months, -seconds}; }
  auto operator<=>(const CivilSpan&) const = default;
};

/// The plain value of a CZulDateTime: what a clock and a Gregorian calendar show, in local time or in GMT. Nothing here
/// allocates or takes a lock. Fields are never checked; a day beyond its month counts on into the next.
struct CivilTime {
  int32_t year = 0;
  int32_t month = 0;
  /// Since the start of the month.
  int32_t seconds = 0;
  bool local = true;
  /// Of a local time that the clocks show twice, because they are put back, this is the second.
  bool repeated = false;

  /// A time of day alone ignores `day`.
  static constexpr CivilTime Of(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                bool local = true) {
    const CivilTime first{year, month, 0, local};
    return (first.IsTimeOnly() ? first : first.WithDay(day)).WithTime(hour, minute, second);
  }
  /// The local time at a number of seconds after 1970-01-01 00:00:00 GMT.
  static CivilTime FromInstant(int64_t instant);
  /// The local time at a timestamp.
  static CivilTime FromTimestamp(const Timestamp& timestamp);
  static CivilTime Now();

  static constexpr bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
  /// 0 for a month that is none.
  static int DaysInMonth(int year, int month);

  constexpr bool IsTimeOnly() const { return year == 0 && month == 0; }
  constexpr int Day() const { return seconds / kSecondsPerDay + 1; }
  constexpr int SecondOfDay() const { return seconds % kSecondsPerDay; }
  constexpr int Hour() const { return SecondOfDay() / kSecondsPerHour; }
  constexpr int Minute() const { return seconds % kSecondsPerHour / kSecondsPerMinute; }
  constexpr int Second() const { return seconds % kSecondsPerMinute; }
  /// Days since 1970-01-01, by the fields as they stand.
  int64_t DayNumber() const;
  /// A Weekday.
  int DayOfWeek() const;
  int DayOfYear() const;
  int DaysInMonth() const { return DaysInMonth(year, month); }
  /// Weeks begin on Sunday, and day 1 is in week 1.
  int WeekOfMonth() const;
  int WeeksInMonth() const { return WithDay(DaysInMonth()).WeekOfMonth(); }
  /// Which occurrence of its weekday in the month this day is.
  constexpr int WeekdayOfMonth() const { return (Day() - 1) / kDaysPerWeek + 1; }
  /// The day of this month that is its n-th or last such weekday; 0 when there is none.
  int NthWeekday(int n, int weekday) const;
  int LastWeekday(int weekday) const;

  constexpr CivilTime WithDay(int day) const { return WithDate(year, month, day); }
  constexpr CivilTime WithDate(int newYear, int newMonth, int day) const {
    return {newYear, newMonth, (day - 1) * kSecondsPerDay + SecondOfDay(), local};
  }
  constexpr CivilTime WithTime(int hour, int minute, int second) const {
    return {year, month, seconds - SecondOfDay() + hour * kSecondsPerHour + minute * kSecondsPerMinute + second, local};
  }
  constexpr CivilTime Date() const { return WithTime(0, 0, 0); }
  constexpr CivilTime TimeOfDay() const { return {0, 0, SecondOfDay(), local}; }

  /// Conversions use the zone's offset at that instant. A local time that the clocks skip is read by the offset before
  /// the change. A time of day alone moves by the standard offset and stays within its day.
  CivilTime ToGMT() const;
  CivilTime ToLocal() const;
  Timestamp ToTimestamp() const;
  /// Seconds since 1970-01-01 00:00:00 GMT; for a time of day alone, since local midnight.
  int64_t ToInstant() const;
  double JulianDate() const;

  /// Moves the fields, so that a day later is the same time of day also when the clocks change. A span without seconds
  /// stops at the last day of a shorter month. A time of day alone goes round the clock.
  CivilTime operator+(const CivilSpan& span) const;
  CivilTime operator-(const CivilSpan& span) const { return *this + -span; }
  CivilTime& operator+=(const CivilSpan& span) { return *this = *this + span; }
  CivilTime& operator-=(const CivilSpan& span) { return *this = *this - span; }

  /// A local value and the same instant in GMT are equal.
  std::weak_ordering operator<=>(const CivilTime& other) const;
  bool operator==(const CivilTime& other) const { return (*this <=> other) == 0; }
};

/// From the earlier to the later of the two, so never negative. It is taken on the local clock unless both are in GMT.
CivilSpan SpanBetween(CivilTime a, CivilTime b);

}  // namespace zul
