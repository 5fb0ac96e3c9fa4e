#pragma once

#include <cstdint>

#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulList.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulDateTimeSpan.h>

class CZulString;

/// The time from a start to an end that is not before it.
class CZulDateTimeRange : public CZulHandle {
 public:
  /// Both its ends read as NoDate. It orders before every range, and setters leave it as it is.
  static const CZulDateTimeRange NoRange;

  /// Starts and ends now.
  CZulDateTimeRange();
  /// These two exchange the ends where the second is the earlier.
  CZulDateTimeRange(const CZulDateTime& a, const CZulDateTime& b);
  CZulDateTimeRange(const CZulDateTime& start, const CZulDateTimeSpan& span);

  CZulDateTime GetStart() const { return Start(); }
  CZulDateTime GetEnd() const { return End(); }
  CZulDateTimeSpan GetSpan() const { return {Start(), End()}; }

  /// An end that is moved past the other one takes it along.
  void SetStart(const CZulDateTime& start);
  void SetEnd(const CZulDateTime& end);
  /// These three move the end, as SetEnd does.
  void SetSpan(const CZulDateTimeSpan& span);
  CZulDateTimeRange& operator+=(const CZulDateTimeSpan& span);
  CZulDateTimeRange& operator-=(const CZulDateTimeSpan& span);

  /// Both ends count as inside.
  bool InRange(const CZulDateTime& time) const;
  /// Ranges that only touch do not overlap.
  bool Overlaps(const CZulDateTimeRange& other) const;
  /// NoRange unless the two overlap.
  CZulDateTimeRange IntersectRange(const CZulDateTimeRange& other) const;
  /// The shortest range that covers both, with any gap between them. NoRange adds nothing.
  CZulDateTimeRange UnionRange(const CZulDateTimeRange& other) const;

  /// The time that really passes, in whole units: the day on which daylight time begins has 23 hours. Weeks and days
  /// forgive a few missing seconds, so that 00:00:00 to 23:59:59 is a day.
  int GetTotalWeeks() const;
  int GetTotalDays() const;
  int GetTotalHours() const;
  int64_t GetTotalMinutes() const;
  int64_t GetTotalSeconds() const;

  /// The sort strings of the start and the end, joined.
  CZulString GetDateTimeRangeSortString() const;

  bool operator==(const CZulDateTimeRange& other) const;
  /// Wholly before, and wholly after. Ranges that touch or overlap are neither, so this is no order to sort by.
  bool operator<(const CZulDateTimeRange& other) const;
  bool operator>(const CZulDateTimeRange& other) const { return other < *this; }

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  struct Null {};
  constexpr explicit CZulDateTimeRange(Null) {}

  const CZulDateTime& Start() const;
  const CZulDateTime& End() const;
};

extern template class CZulList<CZulDateTimeRange>;
