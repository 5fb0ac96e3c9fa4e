/*
 * Holds a calendar date and time, local or GMT, behind a handle whose null form is NoDate. Reads
 * go through Value, which gives a blank CivilTime for null. Calculations build a new object
 * through Derive, while setters and increments replace the stored value through Become; both leave
 * a null date null. CivilTime and CivilSpan do the calendar arithmetic. On the wire a value
 * travels as GMT, with a flag that tells the reader whether to turn it back into local time.
 */
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "foundation/CZulListRep.h"
#include "foundation/CZulRepT.h"
#include "foundation/Text.h"
#include "platform/TimeZone.h"
#include "values/DateEscape.h"

using namespace zul;

class CZulDateTimeRep final : public CZulRepT<CZulDateTimeRep> {
 public:
  static constexpr const char* kClassName = "CZulDateTimeRep";

  explicit CZulDateTimeRep(const CivilTime& value = {}) : m_Value(value) {}

  // Sends the GMT fields with the flag of the stored value, not of the converted one, which would
  // always say GMT. The order and widths must match the reader below.
  void Fields(WireWriter& wire) const {
    CivilTime gmt = m_Value.ToGMT();
    if (!CanTravel(gmt)) gmt = gmt.ToLocal().ToGMT();  // carries what the unchecked setters have let overflow
    wire(static_cast<int16_t>(gmt.year), static_cast<uint8_t>(gmt.month), gmt.seconds, m_Value.local);
  }

  void Fields(WireReader& wire) {
    // The locals have the widths the writer sends. m_Value is assigned only after the check, so
    // rejected fields never reach it.
    int16_t year = 0;
    uint8_t month = 0;
    int32_t seconds = 0;
    bool local = false;
    wire(year, month, seconds, local);
    const CivilTime gmt{year, month, seconds, /*local=*/false};
    if (!CanTravel(gmt)) throw CZulException(Error::StreamRead);
    m_Value = local ? gmt.ToLocal() : gmt;
  }

  void Dump(CZulDump& dump) const override {
    if (dump.IsVerbose()) dump << "CZulDateTime: ";
    dump << (m_Value.year == 0 ? "(time only) "
                               : Format("%02d-%02d-%04d ", m_Value.month, m_Value.Day(), m_Value.year));
    dump << Format("%02d:%02d", m_Value.Hour(), m_Value.Minute());
  }

  CivilTime m_Value;

 private:
  static bool CanTravel(const CivilTime& time) {
    // Seconds count from the start of the month, so the limit is 31 * 86,400 = 2,678,400,
    // whichever month it is. A value without a month passes only if it is time-only.
    constexpr int kLongestMonth = 31 * kSecondsPerDay;
    const bool hasMonth = time.month >= 1 && time.month <= kMonthsPerYear;
    return (hasMonth || time.IsTimeOnly()) && time.seconds >= 0 && time.seconds < kLongestMonth;
  }
};

namespace {

constexpr int kFirstTmYear = 1900;
constexpr std::time_t kNoTime = -1;
constexpr std::time_t kLastTime = 2085955200;  // 2036-02-07 00:00:00 GMT

std::string DateText(const CivilTime& time) { return Format("%04d-%02d-%02d", time.year, time.month, time.Day()); }
std::string TimeText(const CivilTime& time) {
  return Format("%02d:%02d:%02d", time.Hour(), time.Minute(), time.Second());
}

CivilTime FromTm(const std::tm& fields) {
  // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes January
  // 2024.
  return CivilTime::Of(fields.tm_year + kFirstTmYear, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                       fields.tm_sec);
}

// Starting point for local_seconds, which count along the local calendar. Adding them to this date
// avoids treating them as an instant, which would shift them by the zone offset.
constexpr CivilTime kLocalEpoch = CivilTime::Of(1970, 1, 1);

}  // namespace

constinit const CZulDateTime CZulDateTime::NoDate{Null{}};

CZulDateTime::CZulDateTime(const CivilTime& value) : CZulHandle(new CZulDateTimeRep(value)) {}
// The default is the current moment, not an empty date; code that needs "no date" must use NoDate.
CZulDateTime::CZulDateTime() : CZulDateTime(CivilTime::Now()) {}
CZulDateTime::CZulDateTime(int year, int month, int day, int hour, int minute, int second, bool local)
    : CZulDateTime(CivilTime::Of(year, month, day, hour, minute, second, local)) {}
CZulDateTime::CZulDateTime(const Timestamp& timestamp) : CZulDateTime(CivilTime::FromTimestamp(timestamp)) {}
CZulDateTime::CZulDateTime(std::time_t time) : CZulDateTime(CivilTime::FromInstant(time)) {}
CZulDateTime::CZulDateTime(const std::tm& fields) : CZulDateTime(FromTm(fields)) {}
CZulDateTime::CZulDateTime(std::chrono::sys_seconds time) : CZulDateTime(time.time_since_epoch().count()) {}
CZulDateTime::CZulDateTime(std::chrono::local_seconds time)
    : CZulDateTime(kLocalEpoch + CivilSpan{.seconds = time.time_since_epoch().count()}) {}
CZulDateTime::CZulDateTime(const CZulString& escape) : CZulDateTime(ParseDateEscape(escape.View())) {}

int32_t CZulDateTime::SetCurrentTimezone() {
  TimeZone::Reload();
  return GetDiffGMT();
}

// The sign is turned round: a standard offset of -18000 is reported as 18000.
int32_t CZulDateTime::GetDiffGMT() { return -TimeZone::StandardOffset(); }

// Standard offset minus the offset in force at this moment. With -18000 as standard and -14400 in
// summer the result is -3600, and outside summer time it is 0. A time-only value has no date to
// look up, so it gives 0.
int32_t CZulDateTime::GetDiffDST() const {
  const CivilTime time = Value();
  return time.IsTimeOnly() ? 0 : TimeZone::StandardOffset() - TimeZone::OffsetAt(time.ToInstant());
}

CivilTime CZulDateTime::Value() const { return IsNull() ? CivilTime{} : RepAs<CZulDateTimeRep>()->m_Value; }

CZulDateTime CZulDateTime::GetDate() const { return Derive(Value().Date()); }
CZulDateTime CZulDateTime::GetTime() const { return Derive(Value().TimeOfDay()); }
// The conversion is skipped when the value is already in the wanted form. A null date stays null
// on either branch.
CZulDateTime CZulDateTime::GetGMT() const { return IsLocalTime() ? Derive(Value().ToGMT()) : *this; }
CZulDateTime CZulDateTime::GetLocalTime() const { return IsLocalTime() ? *this : Derive(Value().ToLocal()); }
CZulDateTime CZulDateTime::GetStartOfWeek() const { return Derive(Value() + CivilSpan::Days(Sunday - GetDayOfWeek())); }
CZulDateTime CZulDateTime::GetStartOfMonth() const { return Derive(Value().WithDay(1)); }
CZulDateTime CZulDateTime::GetLastDayOfMonth() const { return Derive(Value().WithDay(DaysInMonth())); }

CZulDateTime CZulDateTime::GetNthWeekDayOfMonth(int n, int weekday) const {
  // Weekday 0 means the weekday of this date. A day of 0 from NthWeekday means the month has no
  // such day, and that becomes NoDate.
  const int day = Value().NthWeekday(n, weekday == 0 ? GetDayOfWeek() : weekday);
  return day == 0 ? NoDate : Derive(Value().WithDay(day));
}

CZulDateTime CZulDateTime::GetLastWeekDayOfMonth(int weekday) const {
  const int day = Value().LastWeekday(weekday == 0 ? GetDayOfWeek() : weekday);
  return day == 0 ? NoDate : Derive(Value().WithDay(day));
}

// The setters for single parts read the other parts back and pass on the full set, so SetDate and
// SetTime are where the change really happens.
void CZulDateTime::SetYear(int year) { SetDate(year, GetMonth(), GetDayOfMonth()); }
void CZulDateTime::SetMonth(int month) { SetDate(GetYear(), month, GetDayOfMonth()); }
void CZulDateTime::SetDayOfMonth(int day) { Become(Value().WithDay(day)); }
void CZulDateTime::SetHour(int hour) { SetTime(hour, GetMinute(), GetSecond()); }
void CZulDateTime::SetMinute(int minute) { SetTime(GetHour(), minute, GetSecond()); }
void CZulDateTime::SetSecond(int second) { SetTime(GetHour(), GetMinute(), second); }
void CZulDateTime::SetDate(int year, int month, int day) { Become(Value().WithDate(year, month, day)); }
void CZulDateTime::SetDate(const CZulDateTime& date) { SetDate(date.GetYear(), date.GetMonth(), date.GetDayOfMonth()); }
void CZulDateTime::SetTime(int hour, int minute, int second) { Become(Value().WithTime(hour, minute, second)); }
void CZulDateTime::SetTime(const CZulDateTime& time) { SetTime(time.GetHour(), time.GetMinute(), time.GetSecond()); }
// Moves by the difference between the wanted and the current weekday, so the date can cross into
// another month. SetDayOfYear works the same way: going from day 60 to day 1 adds -59 days.
void CZulDateTime::SetDayOfWeek(int weekday) { IncDays(weekday - GetDayOfWeek()); }
void CZulDateTime::SetDayOfYear(int day) { IncDays(day - GetDayOfYear()); }

CZulDateTime& CZulDateTime::operator+=(const CZulDateTimeSpan& span) { return Become(Value() + span.Value()); }
CZulDateTime& CZulDateTime::operator-=(const CZulDateTimeSpan& span) { return Become(Value() - span.Value()); }
CZulDateTime CZulDateTime::operator+(const CZulDateTimeSpan& span) const { return Derive(Value() + span.Value()); }
CZulDateTime CZulDateTime::operator-(const CZulDateTimeSpan& span) const { return Derive(Value() - span.Value()); }
CZulDateTime& CZulDateTime::IncDays(int days) { return Become(Value() + CivilSpan::Days(days)); }
CZulDateTime& CZulDateTime::IncMonths(int months) { return Become(Value() + CivilSpan::Months(months)); }

CZulDateTime& CZulDateTime::Add(int years, int months, int weeks, int days, int hours, int minutes, int seconds) {
  return Become(Value() + CivilSpan::Of(years, months, weeks, days, hours, minutes, seconds));
}

CZulDateTime& CZulDateTime::Subtract(int years, int months, int weeks, int days, int hours, int minutes, int seconds) {
  return Become(Value() - CivilSpan::Of(years, months, weeks, days, hours, minutes, seconds));
}

std::weak_ordering CZulDateTime::operator<=>(const CZulDateTime& other) const {
  // The operands are swapped on purpose: if only this one is null, false <=> true gives less, so
  // null sorts before any date. Two nulls are equivalent.
  if (IsNull() || other.IsNull()) return other.IsNull() <=> IsNull();
  return Value() <=> other.Value();
}

CZulDateTime::operator std::time_t() const {
  // A time-only value names no instant, so it gives -1. So does anything before 1970 or after
  // kLastTime, which means callers must test for -1 before using the result.
  if (Value().IsTimeOnly()) return kNoTime;
  const std::time_t time = Value().ToInstant();
  return time >= 0 && time <= kLastTime ? time : kNoTime;
}

CZulDateTime::operator std::chrono::sys_seconds() const {
  return std::chrono::sys_seconds(std::chrono::seconds(Value().ToInstant()));
}

CZulDateTime::operator std::chrono::local_seconds() const {
  // Converts to local time first, because the result is a reading of the local clock and a GMT
  // value would otherwise come out unshifted.
  const CivilTime time = Value().ToLocal();
  return std::chrono::local_days(std::chrono::days(time.DayNumber())) + std::chrono::seconds(time.SecondOfDay());
}

std::tm* CZulDateTime::GetLocalTm(std::tm* out) const {
  const auto time = static_cast<std::time_t>(*this);
  // On failure the caller's struct is left untouched, so the returned pointer has to be checked
  // before reading it.
  if (time == kNoTime) return nullptr;
  *out = TimeZone::FieldsAt(time);
  return out;
}

Timestamp* CZulDateTime::GetSQLTm(Timestamp* out) const {
  if (IsNull()) return nullptr;
  *out = Value().ToTimestamp();
  return out;
}

CZulString CZulDateTime::GetDateString() const { return "{d'" + DateText(Value()) + "'}"; }
CZulString CZulDateTime::GetTimeString() const { return "{t'" + TimeText(Value()) + "'}"; }

CZulString CZulDateTime::GetDateTimeString() const {
  // The fraction is fixed text, since the value is kept in whole seconds.
  return "{ts'" + DateText(Value()) + ' ' + TimeText(Value()) + ".000'}";
}

CZulString CZulDateTime::GetDateSortString() const {
  // Zero-padded fields with the largest unit first make text order follow date order. The day is
  // forced to 0 for null, where the blank value would not supply a day of its own.
  return Format("%04d%02d%02d", GetYear(), GetMonth(), IsNull() ? 0 : GetDayOfMonth());
}

CZulString CZulDateTime::GetTimeSortString() const {
  return Format("%02d%02d%02d", GetHour(), GetMinute(), GetSecond());
}
CZulString CZulDateTime::GetDateTimeSortString() const { return GetDateSortString() + GetTimeSortString(); }

bool CZulDateTime::CanHold(const CZulRep& rep) const { return dynamic_cast<const CZulDateTimeRep*>(&rep) != nullptr; }

// Counterpart of Become for results that are new objects. The null test keeps calculations on the
// blank value from producing a real date.
CZulDateTime CZulDateTime::Derive(const CivilTime& value) const { return IsNull() ? NoDate : CZulDateTime(value); }

// Replaces the whole value in the rep obtained from OwnRepAs. On a null date it does nothing, so
// setters and += cannot bring NoDate to life.
CZulDateTime& CZulDateTime::Become(const CivilTime& value) {
  if (!IsNull()) OwnRepAs<CZulDateTimeRep>()->m_Value = value;
  return *this;
}

// A default-constructed element would hold the current time, so blank list elements are given as
// NoDate. The specialisations stand before the list is instantiated because C++ requires them to
// be declared before a use that would instantiate the general template.
template <>
CZulDateTime zul::BlankListElement<CZulDateTime>() {
  return CZulDateTime::NoDate;
}

template <>
const CZulClassInfo CZulListRep<CZulDateTime>::kClassInfo = Register("CZulListRep_CZulDateTime");
template class CZulList<CZulDateTime>;
