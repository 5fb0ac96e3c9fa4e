#pragma once

#include <compare>
#include <cstdint>

#include <zul/foundation/CZulHandle.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CivilTime.h>

/// A length of calendar time: years, months and seconds, which are kept apart because months differ in length.
/// Streams have room for 68 years' worth of seconds; sending more raises StreamWrite.
class CZulDateTimeSpan : public CZulHandle {
 public:
  /// Orders before every span, and counts as no time in arithmetic.
  static const CZulDateTimeSpan NoSpan;

  CZulDateTimeSpan();
  CZulDateTimeSpan(int years, int months, int weeks, int days, int hours, int minutes, int seconds);
  /// From the earlier to the later of the two, so never negative; empty when either is NoDate.
  CZulDateTimeSpan(const CZulDateTime& a, const CZulDateTime& b);
  explicit CZulDateTimeSpan(const zul::CivilSpan& value);

  zul::CivilSpan Value() const;

  /// The parts of the seconds; years and months do not count here.
  int GetWeeks() const { return Value().WeeksPart(); }
  int GetDays() const { return Value().DaysPart(); }
  int GetHours() const { return Value().HoursPart(); }
  int GetMinutes() const { return Value().MinutesPart(); }
  int GetSeconds() const { return Value().SecondsPart(); }

  /// The whole span in one unit, taking a year as 52 weeks or 365 days and a month as a twelfth of that.
  int GetTotalMonths() const;
  int GetTotalWeeks() const;
  int GetTotalDays() const;
  int GetTotalHours() const;
  int64_t GetTotalMinutes() const;
  int64_t GetTotalSeconds() const;

  CZulDateTimeSpan& operator+=(const CZulDateTimeSpan& other);
  CZulDateTimeSpan& operator-=(const CZulDateTimeSpan& other);
  CZulDateTimeSpan operator+(const CZulDateTimeSpan& other) const { return CZulDateTimeSpan(*this) += other; }
  CZulDateTimeSpan operator-(const CZulDateTimeSpan& other) const { return CZulDateTimeSpan(*this) -= other; }
  CZulDateTimeSpan operator*(int factor) const;

  /// By years, then months, then seconds: 11 months and 40 days are less than a year.
  std::strong_ordering operator<=>(const CZulDateTimeSpan& other) const;
  bool operator==(const CZulDateTimeSpan& other) const { return (*this <=> other) == 0; }

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  struct Null {};
  constexpr explicit CZulDateTimeSpan(Null) {}

  CZulDateTimeSpan& Become(const zul::CivilSpan& value);
};

/// The distance between the two, whichever is the later.
inline CZulDateTimeSpan operator-(const CZulDateTime& a, const CZulDateTime& b) { return {a, b}; }
