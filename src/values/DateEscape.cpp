#include "values/DateEscape.h"

#include <zul/foundation/CZulException.h>

#include "foundation/Text.h"

namespace zul {
namespace {

constexpr size_t kShortestEscape = 12;
constexpr int kLastYear = 5000;
constexpr int kLastHour = 23;
constexpr int kLastMinute = 59;
constexpr int kLastSecond = 59;

void Require(bool condition) {
  if (!condition) throw CZulException(Error::InvalidDateTime, "CZulDateTime", __LINE__);
}

class EscapeReader {
 public:
  explicit EscapeReader(std::u16string_view text) : m_Rest(text) {}

  CivilTime Read() {
    Require(m_Rest.size() >= kShortestEscape);
    if (Open(u"{d")) {
      ReadDate();
    } else if (Open(u"{ts")) {
      ReadTimestamp();
    } else {
      Require(Open(u"{t"));
      ReadTime();
    }
    Close();
    return m_Time;
  }

 private:
  bool Open(std::u16string_view tag) {
    if (!Take(tag)) return false;
    SkipSpace();
    Require(Take(u"'"));
    return true;
  }

  void Close() {
    Require(Take(u"'"));
    SkipSpace();
    Require(m_Rest == u"}");
  }

  void ReadTimestamp() {
    ReadDate();
    Require(Take(u" "));
    SkipSpace();
    Require(!m_Rest.empty() && IsDigit(m_Rest.front()));
    ReadTime();
    if (Take(u".")) TakeAllOf(kDigits);
  }

  void ReadDate() {
    const int year = Number(kLastYear);
    Require(Take(u"-"));
    const int month = Number(kMonthsPerYear);
    Require(Take(u"-"));
    const int day = Number(CivilTime::DaysInMonth(year, month));
    if (year == 0 && month == 0) return;  // a time of day alone
    Require(year > 0 && day > 0);
    m_Time = m_Time.WithDate(year, month, day);
  }

  void ReadTime() {
    const int hour = Number(kLastHour);
    Require(Take(u":"));
    const int minute = Number(kLastMinute);
    Require(Take(u":"));
    m_Time = m_Time.WithTime(hour, minute, Number(kLastSecond));
  }

  /// No digits at all read as 0.
  int Number(int largest) {
    int number = 0;
    for (const char16_t digit : TakeAllOf(kDigits)) {
      number = number * 10 + (digit - u'0');
      Require(number <= largest);
    }
    return number;
  }

  void SkipSpace() { TakeAllOf(u" \t\n\v\f\r"); }

  bool Take(std::u16string_view text) {
    if (!m_Rest.starts_with(text)) return false;
    m_Rest.remove_prefix(text.size());
    return true;
  }

  std::u16string_view TakeAllOf(std::u16string_view units) {
    const std::u16string_view run = m_Rest.substr(0, m_Rest.find_first_not_of(units));
    m_Rest.remove_prefix(run.size());
    return run;
  }

  static constexpr std::u16string_view kDigits = u"0123456789";

  std::u16string_view m_Rest;
  CivilTime m_Time;
};

}  // namespace

CivilTime ParseDateEscape(std::u16string_view text) { return EscapeReader(text).Read(); }

}  // namespace zul
