#pragma once

#include <cstdint>

#include <zul/calendar/CZulEventRepeatSpec.h>

class CZulIntervalEventRepeatSpecRep;

/// A specification that repeats every `interval` periods, until an end date or until there are `count` events. While
/// the count is above 0 it governs and the end date is NoDate: setting one clears the other, here as in the row.
///
/// Its operations raise WrongDataType on a specification of another kind; a simple specification is an interval one.
class CZulIntervalEventRepeatSpec : public CZulEventRepeatSpec {
 public:
  /// A new specification with empty interval data and no base event; nothing is stored until SetBaseEvent.
  CZulIntervalEventRepeatSpec();
  explicit CZulIntervalEventRepeatSpec(const CZulEventRepeatSpec& spec);
  explicit CZulIntervalEventRepeatSpec(const CZulOID& oid);
  /// A new specification, stored on the server of `base`.
  explicit CZulIntervalEventRepeatSpec(const CZulEvent& base, const CZulDateTime& endDate);
  explicit CZulIntervalEventRepeatSpec(const CZulEvent& base, int count);
  CZulIntervalEventRepeatSpec(const CZulIntervalEventRepeatSpec& other) = default;
  CZulIntervalEventRepeatSpec(CZulIntervalEventRepeatSpec&& other) noexcept = default;
  CZulIntervalEventRepeatSpec& operator=(const CZulIntervalEventRepeatSpec& other) = default;
  ~CZulIntervalEventRepeatSpec() override;

  int GetInterval() const;
  CZulDateTime GetIntervalEndDate() const;
  /// 0 when the end date bounds the series.
  int GetIntervalEventCount() const;

  void SetInterval(int interval) const;
  /// Sets the count to 0.
  void SetIntervalEndDate(const CZulDateTime& endDate) const;
  /// Sets the end date to NoDate.
  void SetIntervalEventCount(int count) const;

 protected:
  explicit CZulIntervalEventRepeatSpec(CZulEventRepeatOIDRep* rep);
  explicit CZulIntervalEventRepeatSpec(CZulIntervalEventRepeatSpecRep* data);
};

extern template class CZulOIDReferenceT<CZulIntervalEventRepeatSpec>;
