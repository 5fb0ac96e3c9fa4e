/*
 * Holds a length of time as years, months and seconds, kept apart because months and years have no
 * fixed number of days. Weeks, days and smaller units are all carried in the seconds. Totals in
 * days or smaller units therefore use a nominal year of 365 days. A null span reads as zero
 * through Value, yet it sorts before a real zero span.
 */
#include <utility>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "foundation/CZulRepT.h"

using namespace zul;

class CZulDateTimeSpanRep final : public CZulRepT<CZulDateTimeSpanRep> {
 public:
  static constexpr const char* kClassName = "CZulDateTimeSpanRep";

  explicit CZulDateTimeSpanRep(const CivilSpan& value = {}) : m_Value(value) {}

  void Fields(WireWriter& wire) const {
    // Seconds are wider in memory than on the wire. Spans beyond 2,147,483,647 seconds, about
    // 24,855 days, are refused before a field is written instead of being cut off.
    if (!std::in_range<int32_t>(m_Value.seconds)) throw CZulException(Error::StreamWrite);
    wire(m_Value.years, m_Value.months, static_cast<int32_t>(m_Value.seconds));
  }

  void Fields(WireReader& wire) {
    int32_t seconds = 0;
    wire(m_Value.years, m_Value.months, seconds);
    m_Value.seconds = seconds;
  }

  void Dump(CZulDump& dump) const override {
    const CivilSpan& span = m_Value;
    if (dump.IsVerbose())
      dump << "CZulDateTimeSpan: (" << span.years << ',' << span.months << ',' << span.seconds << ") ";
    dump << span.years << "Y " << span.months << "M " << span.WeeksPart() << "W " << span.DaysPart() << "D "
         << span.HoursPart() << "h " << span.MinutesPart() << "m " << span.SecondsPart() << 's';
  }

  CivilSpan m_Value;
};

namespace {

constexpr int kWeeksPerYear = 52;
constexpr int kDaysPerYear = 365;

/// The years and months of a span, in a unit of which a year has `perYear`.
int64_t YearsAndMonthsIn(const CivilSpan& span, int64_t perYear) {
  // Multiplying before dividing keeps the rounding small: 6 months in days are 6 * 365 / 12 = 182,
  // where 365 / 12 first would give 180.
  return span.years * perYear + span.months * perYear / kMonthsPerYear;
}

/// The whole span, in a unit that divides a day.
int64_t Total(const CivilSpan& span, int secondsPerUnit) {
  // Years and months are cut to whole days before scaling. One month and one day in hours is 30 *
  // 24 + 24 = 744. The unit must divide 86,400 or the factor would be truncated.
  return YearsAndMonthsIn(span, kDaysPerYear) * (kSecondsPerDay / secondsPerUnit) + span.seconds / secondsPerUnit;
}

}  // namespace

constinit const CZulDateTimeSpan CZulDateTimeSpan::NoSpan{Null{}};

CZulDateTimeSpan::CZulDateTimeSpan(const CivilSpan& value) : CZulHandle(new CZulDateTimeSpanRep(value)) {}
CZulDateTimeSpan::CZulDateTimeSpan() : CZulDateTimeSpan(CivilSpan{}) {}
CZulDateTimeSpan::CZulDateTimeSpan(int years, int months, int weeks, int days, int hours, int minutes, int seconds)
    : CZulDateTimeSpan(CivilSpan::Of(years, months, weeks, days, hours, minutes, seconds)) {}
CZulDateTimeSpan::CZulDateTimeSpan(const CZulDateTime& a, const CZulDateTime& b)
    : CZulDateTimeSpan(a.IsNull() || b.IsNull() ? CivilSpan{} : SpanBetween(a.Value(), b.Value())) {}

CivilSpan CZulDateTimeSpan::Value() const { return IsNull() ? CivilSpan{} : RepAs<CZulDateTimeSpanRep>()->m_Value; }

// Only years and months count here; days held in the seconds are never turned into months.
int CZulDateTimeSpan::GetTotalMonths() const { return static_cast<int>(YearsAndMonthsIn(Value(), kMonthsPerYear)); }

int CZulDateTimeSpan::GetTotalWeeks() const {
  // Counts 52 weeks to a year, so this is not the day total divided by seven.
  return static_cast<int>(YearsAndMonthsIn(Value(), kWeeksPerYear)) + GetWeeks();
}

int CZulDateTimeSpan::GetTotalDays() const { return static_cast<int>(Total(Value(), kSecondsPerDay)); }
int CZulDateTimeSpan::GetTotalHours() const { return static_cast<int>(Total(Value(), kSecondsPerHour)); }
int64_t CZulDateTimeSpan::GetTotalMinutes() const { return Total(Value(), kSecondsPerMinute); }
int64_t CZulDateTimeSpan::GetTotalSeconds() const { return Total(Value(), 1); }

CZulDateTimeSpan& CZulDateTimeSpan::operator+=(const CZulDateTimeSpan& other) {
  const CivilSpan a = Value();
  const CivilSpan b = other.Value();
  return Become(CivilSpan::Of(a.years + b.years, a.months + b.months, 0, 0, 0, 0, a.seconds + b.seconds));
}

CZulDateTimeSpan& CZulDateTimeSpan::operator-=(const CZulDateTimeSpan& other) {
  const CivilSpan a = Value();
  const CivilSpan b = other.Value();
  // A year is borrowed when the months would go negative: 2 years 1 month less 3 months gives 1
  // year 10 months. Seconds are subtracted on their own and may go negative, since a month has no
  // fixed length to borrow.
  const int borrowed = a.months < b.months ? 1 : 0;
  return Become({a.years - b.years - borrowed, a.months - b.months + borrowed * kMonthsPerYear, a.seconds - b.seconds});
}

CZulDateTimeSpan CZulDateTimeSpan::operator*(int factor) const {
  const CivilSpan span = Value();
  return CZulDateTimeSpan(CivilSpan::Of(span.years * factor, span.months * factor, 0, 0, 0, 0, span.seconds * factor));
}

std::strong_ordering CZulDateTimeSpan::operator<=>(const CZulDateTimeSpan& other) const {
  // Null sorts before any span, and two nulls are equal.
  if (IsNull() || other.IsNull()) return other.IsNull() <=> IsNull();
  return Value() <=> other.Value();
}

bool CZulDateTimeSpan::CanHold(const CZulRep& rep) const {
  return dynamic_cast<const CZulDateTimeSpanRep*>(&rep) != nullptr;
}

CZulDateTimeSpan& CZulDateTimeSpan::Become(const CivilSpan& value) {
  // Unlike a null date, a null span takes the new value, so a total can start from NoSpan and be
  // built up with +=.
  if (IsNull()) return *this = CZulDateTimeSpan(value);
  OwnRepAs<CZulDateTimeSpanRep>()->m_Value = value;
  return *this;
}
