#pragma once

#include <chrono>
#include <compare>
#include <ctime>

#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulList.h>
#include <zul/values/CivilTime.h>

class CZulDateTimeSpan;
class CZulString;

/// A date and a time of day, to the second, in local time or in GMT; with year 0 and month 0, a time of day alone.
/// It travels in GMT, and a local value arrives in the receiver's local time.
///
/// Getters, setters and strings work on the fields as they stand, and no argument is checked. Weekdays count from
/// zul::Sunday, 1. zul::CivilTime has the rules of the arithmetic, and serves loops that should not allocate.
class CZulDateTime : public CZulHandle {
 public:
  /// Orders before every date. Setters and arithmetic leave it as it is, and what is derived from it is NoDate again.
  static const CZulDateTime NoDate;

  /// Now. This and all other constructors give local time unless told otherwise.
  CZulDateTime();
  CZulDateTime(int year, int month, int day, int hour, int minute, int second, bool local = true);
  explicit CZulDateTime(const zul::CivilTime& value);
  explicit CZulDateTime(const zul::Timestamp& timestamp);
  explicit CZulDateTime(std::time_t time);
  explicit CZulDateTime(const std::tm& fields);
  explicit CZulDateTime(std::chrono::sys_seconds time);
  explicit CZulDateTime(std::chrono::local_seconds time);
  /// Reads {d'1998-11-24'}, {t'14:05:09'} or {ts'1998-11-24 14:05:09.000'}; anything else raises InvalidDateTime.
  explicit CZulDateTime(const CZulString& escape);

  /// Reads the system's zone rules again and returns GetDiffGMT. No other thread may convert dates meanwhile.
  static int32_t SetCurrentTimezone();
  /// The seconds that turn local standard time into GMT: 18000 in New York.
  static int32_t GetDiffGMT();
  /// What has to be added to GetDiffGMT at this instant: -3600 in daylight time, as a rule.
  int32_t GetDiffDST() const;

  static bool IsLeapYear(int year) { return zul::CivilTime::IsLeapYear(year); }
  static int DaysInMonth(int year, int month) { return zul::CivilTime::DaysInMonth(year, month); }

  zul::CivilTime Value() const;
  int GetYear() const { return Value().year; }
  int GetMonth() const { return Value().month; }
  int GetDayOfMonth() const { return Value().Day(); }
  int GetHour() const { return Value().Hour(); }
  int GetMinute() const { return Value().Minute(); }
  int GetSecond() const { return Value().Second(); }
  int GetDayOfWeek() const { return Value().DayOfWeek(); }
  int GetDayOfYear() const { return Value().DayOfYear(); }
  int GetWeekOfMonth() const { return Value().WeekOfMonth(); }
  /// Which occurrence of its weekday in the month this day is.
  int GetWeekDayOfMonth() const { return Value().WeekdayOfMonth(); }
  int DaysInMonth() const { return Value().DaysInMonth(); }
  int WeeksInMonth() const { return Value().WeeksInMonth(); }
  bool IsLeapYear() const { return IsLeapYear(GetYear()); }
  bool IsLocalTime() const { return Value().local; }
  double GetJulianDate() const { return Value().JulianDate(); }

  /// The day at 00:00:00.
  CZulDateTime GetDate() const;
  /// The time of day alone.
  CZulDateTime GetTime() const;
  CZulDateTime GetGMT() const;
  CZulDateTime GetLocalTime() const;
  /// These keep the time of day. Weekday 0 stands for this value's own; a day that the month lacks is NoDate.
  CZulDateTime GetStartOfWeek() const;
  CZulDateTime GetStartOfMonth() const;
  CZulDateTime GetLastDayOfMonth() const;
  CZulDateTime GetNthWeekDayOfMonth(int n, int weekday = 0) const;
  CZulDateTime GetLastWeekDayOfMonth(int weekday = 0) const;

  void SetYear(int year);
  void SetMonth(int month);
  void SetDayOfMonth(int day);
  void SetHour(int hour);
  void SetMinute(int minute);
  void SetSecond(int second);
  void SetDate(int year, int month, int day);
  void SetDate(const CZulDateTime& date);
  void SetTime(int hour, int minute, int second);
  void SetTime(const CZulDateTime& time);
  /// Moves within the week that begins on Sunday.
  void SetDayOfWeek(int weekday);
  void SetDayOfYear(int day);
  void SetStartOfWeek() { SetDayOfWeek(zul::Sunday); }
  void SetStartOfMonth() { SetDayOfMonth(1); }
  void SetLastDayOfMonth() { SetDayOfMonth(DaysInMonth()); }
  void SetNthWeekDayOfMonth(int n, int weekday = 0) { *this = GetNthWeekDayOfMonth(n, weekday); }
  void SetLastWeekDayOfMonth(int weekday = 0) { *this = GetLastWeekDayOfMonth(weekday); }

  CZulDateTime& operator+=(const CZulDateTimeSpan& span);
  CZulDateTime& operator-=(const CZulDateTimeSpan& span);
  CZulDateTime operator+(const CZulDateTimeSpan& span) const;
  CZulDateTime operator-(const CZulDateTimeSpan& span) const;
  CZulDateTime& IncDays(int days = 1);
  CZulDateTime& DecDays(int days = 1) { return IncDays(-days); }
  CZulDateTime& IncMonths(int months = 1);
  CZulDateTime& DecMonths(int months = 1) { return IncMonths(-months); }
  CZulDateTime& Add(int years, int months, int weeks, int days, int hours, int minutes, int seconds);
  CZulDateTime& Subtract(int years, int months, int weeks, int days, int hours, int minutes, int seconds);

  /// A local value and the same instant in GMT are equal.
  std::weak_ordering operator<=>(const CZulDateTime& other) const;
  bool operator==(const CZulDateTime& other) const { return (*this <=> other) == 0; }

  /// -1 for a value outside 1970-01-01 to 2036-02-07 GMT.
  explicit operator std::time_t() const;
  explicit operator std::chrono::sys_seconds() const;
  explicit operator std::chrono::local_seconds() const;
  /// Fills `out` and returns it; null, with `out` untouched, where the value is no std::time_t.
  std::tm* GetLocalTm(std::tm* out) const;
  /// Fills `out` and returns it; null, with `out` untouched, for NoDate.
  zul::Timestamp* GetSQLTm(zul::Timestamp* out) const;

  /// The three escapes that the constructor reads.
  CZulString GetDateString() const;
  CZulString GetTimeString() const;
  CZulString GetDateTimeString() const;
  /// Digits alone, which sort as the values do: 19981124, 140509 and 19981124140509. NoDate is all zeros.
  CZulString GetDateSortString() const;
  CZulString GetTimeSortString() const;
  CZulString GetDateTimeSortString() const;

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  struct Null {};
  constexpr explicit CZulDateTime(Null) {}

  CZulDateTime Derive(const zul::CivilTime& value) const;
  CZulDateTime& Become(const zul::CivilTime& value);
};

extern template class CZulList<CZulDateTime>;
