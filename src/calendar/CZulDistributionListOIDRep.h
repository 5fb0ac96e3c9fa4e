#pragma once

#include "objects/CZulBlockableOIDRep.h"

/// The shared identifier of a distribution list. It answers the blockable's questions for the list's members, each
/// member that is no list once: what changes time is done to each of them, and what is read is theirs together.
class CZulDistributionListOIDRep : public CZulOIDRepT<CZulDistributionListOIDRep, CZulObjectRep, CZulBlockableOIDRep> {
 public:
  static constexpr const char* kClassName = "CZulDistributionListOIDRep";

  using CZulOIDRepT::CZulOIDRepT;
  CZulDistributionListOIDRep();
  CZulDistributionListOIDRep(const CZulDistributionListOIDRep& other);
  ~CZulDistributionListOIDRep() override;

  // A member that raises stops a change, and the members before it keep theirs; a reader leaves it out. Whether the
  // list is free, and how many events block it, follow from these.

  CZulList<CZulDateTimeRange> GetWorkdayBlockedRanges(int day, bool blocked) override;
  CZulList<CZulDateTimeRange> GetWorkdayBlockedRangesForRange(const CZulDateTimeRange& range, bool blocked) override;
  void SetWorkdayBlockedRanges(int day, const CZulList<CZulDateTimeRange>& ranges, bool blocked) override;
  void BlockTime(const CZulEventList& events) override;
  void BlockTime(const CZulEvent& event) override;
  void FreeTime(const CZulEvent& event) override;
  bool IsBlocking(const CZulEvent& event) override;
  /// Raises InvalidObject: the list keeps no blocks of its own, and those moved onto it would be lost to everyone.
  void TransferTimeBlocks(const CZulBlockable& source) override;
  CZulList<CZulDateTimeRange> GetTimeBlocks(const CZulDateTimeRange& range, bool blocked) override;
  CZulList<CZulDateTimeRange> GetTimeBlocksExceptEvent(const CZulDateTimeRange& range, const CZulEvent& event,
                                                       bool blocked) override;
  /// Each event once, in the order in which the members meet them.
  CZulEventList GetTimeBlockEvents(const CZulDateTimeRange& range) override;
  CZulEventList GetTimeBlockEvents() override;
  CZulEventList GetTimeBlockEventsExceptEvent(const CZulDateTimeRange& range, const CZulEvent& event) override;
  CZulEventList GetTimeBlockEventsExceptEvent(const CZulEvent& event) override;

  /// The shortest dump names the list and its identifier; a verbose one the list; a brief one nothing.
  void Dump(CZulDump& dump) const override;

 private:
  CZulObjectListT<CZulBlockable> Members() const;
};
