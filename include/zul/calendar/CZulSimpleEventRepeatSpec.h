#pragma once

#include <cstdint>

#include <zul/calendar/CZulIntervalEventRepeatSpec.h>

class CZulSimpleEventRepeatSpecRep;

/// An interval specification set up by named presets. Each preset sets period, interval, patterns and description from
/// the date of the base event, records which preset it was, and sends the whole specification at once; the end date
/// and the count stay.
///
/// A monthly or yearly preset first drops the patterns it does not name. The daily and weekly ones keep the patterns
/// that an earlier preset left: after RepeatWeekdays, RepeatWeekly still repeats on every weekday.
class CZulSimpleEventRepeatSpec : public CZulIntervalEventRepeatSpec {
 public:
  /// The preset applied last. Stored.
  enum TYPE : int32_t {
    NoSimpleType = 0,
    Daily = 1,
    Weekdays = 2,
    MWF = 3,
    TTh = 4,
    Weekly = 5,
    Biweekly = 6,
    Triweekly = 7,
    Monthly = 8,
    Yearly = 9,
    ThisDayAndWeekMonthly = 10,
    ThisDayWeekAndMonthYearly = 11,
    ThisDayAndLastWeekMonthly = 12,
    ThisDayLastWeekAndMonthYearly = 13,
    LastDayOfMonth = 14,
  };

  /// A new specification with empty simple data and no base event; nothing is stored until SetBaseEvent.
  CZulSimpleEventRepeatSpec();
  explicit CZulSimpleEventRepeatSpec(const CZulEventRepeatSpec& spec);
  explicit CZulSimpleEventRepeatSpec(const CZulOID& oid);
  /// A new specification, stored on the server of `base`.
  explicit CZulSimpleEventRepeatSpec(const CZulEvent& base, const CZulDateTime& endDate);
  explicit CZulSimpleEventRepeatSpec(const CZulEvent& base, int count);
  CZulSimpleEventRepeatSpec(const CZulSimpleEventRepeatSpec& other) = default;
  CZulSimpleEventRepeatSpec(CZulSimpleEventRepeatSpec&& other) noexcept = default;
  CZulSimpleEventRepeatSpec& operator=(const CZulSimpleEventRepeatSpec& other) = default;
  ~CZulSimpleEventRepeatSpec() override;

  TYPE GetSimpleRepeatType() const;

  // The presets read the date of the base event; without one they raise InvalidDateTimeRange.

  void RepeatDaily() const;
  void RepeatWeekdays() const;
  void RepeatMWF() const;
  void RepeatTTh() const;
  void RepeatWeekly() const;
  void RepeatBiweekly() const;
  void RepeatTriweekly() const;
  /// On the base event's day of the month, or the last day of shorter months.
  void RepeatMonthly() const;
  void RepeatLastDayOfMonth() const;
  void RepeatYearly() const;
  /// On the base event's weekday in the same week of the month: the n-th of them, or the last where there are fewer.
  void RepeatThisDayAndWeekMonthly() const;
  void RepeatThisDayWeekAndMonthYearly() const;
  void RepeatThisDayAndLastWeekMonthly() const;
  void RepeatThisDayLastWeekAndMonthYearly() const;

 protected:
  explicit CZulSimpleEventRepeatSpec(CZulEventRepeatOIDRep* rep);
  explicit CZulSimpleEventRepeatSpec(CZulSimpleEventRepeatSpecRep* data);

 private:
  void ApplyPreset(TYPE preset) const;
};

extern template class CZulOIDReferenceT<CZulSimpleEventRepeatSpec>;
