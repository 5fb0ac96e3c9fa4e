#pragma once

#include <cstdint>

#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulList.h>

class CZulEventRepeatPatternRep;

/// Narrows the steps of a repeating event to particular weekdays, days of the month, weeks of the month or months.
///
/// Copies share one representation, and the setters change it in place for every copy: build a new pattern, set it
/// up, and only then hand it on. Two patterns are equal when their scopes are, whatever their occurrences, so that
/// removing a pattern from a list removes every pattern of its scope.
class CZulEventRepeatPattern : public CZulHandle {
 public:
  /// What the occurrence values count.
  enum SCOPE : int32_t {
    None = 0,
    /// 1 Sunday to 7 Saturday.
    DayOfWeek = 1,
    /// 1 to 31; -1 is the last day of the month.
    DayOfMonth = 2,
    /// The n-th time the weekday occurs in the month, 1 to 5; -1 is the last time.
    WeekOfMonth = 3,
    /// 1 January to 12 December.
    MonthOfYear = 4,
  };

  CZulEventRepeatPattern();
  explicit CZulEventRepeatPattern(SCOPE scope);
  CZulEventRepeatPattern(SCOPE scope, const CZulList<int32_t>& occurrences);
  CZulEventRepeatPattern(const CZulEventRepeatPattern& other);
  CZulEventRepeatPattern& operator=(const CZulEventRepeatPattern& other);
  ~CZulEventRepeatPattern() override;

  SCOPE GetScope() const;
  void SetScope(SCOPE scope);
  CZulList<int32_t> GetOccurrences() const;
  void SetOccurrences(const CZulList<int32_t>& occurrences);

  /// By scope alone; a pattern without a representation equals only another such.
  bool operator==(const CZulEventRepeatPattern& other) const;

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  CZulEventRepeatPatternRep& Edit();
};

extern template class CZulList<CZulEventRepeatPattern>;
