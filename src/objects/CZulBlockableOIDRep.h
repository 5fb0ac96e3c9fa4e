#pragma once

#include <cstdint>

#include <zul/calendar/CZulEventList.h>
#include <zul/foundation/CZulList.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/values/CZulDateTimeRange.h>

#include "objects/CZulObjectRep.h"

/// The shared identifier of a contact or a resource: an object that can be booked. Its data is that of every object;
/// its time blocks and workday hours are values of it.
///
/// Each CZulBlockable operation calls the virtual of the same name here. A kind that answers for others, as the
/// distribution list does for its members, overrides them; the base class works on this object's own values. The
/// workday operations and TransferTimeBlocks work whatever the server; the others raise InvalidServer when it is
/// unknown.
class CZulBlockableOIDRep : public CZulOIDRepT<CZulBlockableOIDRep, CZulObjectRep, CZulObjectOIDRep> {
 public:
  static constexpr const char* kClassName = "CZulBlockableOIDRep";

  using CZulOIDRepT::CZulOIDRepT;
  CZulBlockableOIDRep();
  CZulBlockableOIDRep(const CZulBlockableOIDRep& other);
  ~CZulBlockableOIDRep() override;

  virtual CZulList<CZulDateTimeRange> GetWorkdayBlockedRanges(int day, bool blocked);
  virtual CZulList<CZulDateTimeRange> GetWorkdayBlockedRangesForRange(const CZulDateTimeRange& range, bool blocked);
  virtual void SetWorkdayBlockedRanges(int day, const CZulList<CZulDateTimeRange>& ranges, bool blocked);
  virtual void BlockTime(const CZulEventList& events);
  virtual void BlockTime(const CZulEvent& event);
  virtual void FreeTime(const CZulEvent& event);
  virtual bool IsBlocking(const CZulEvent& event);
  virtual void TransferTimeBlocks(const CZulBlockable& source);
  virtual CZulObjectListT<CZulObject> GetInvitations();
  virtual CZulList<uint32_t> GetInvitationDIDs();
  virtual CZulList<CZulDateTimeRange> GetTimeBlocks(const CZulDateTimeRange& range, bool blocked);
  virtual CZulList<CZulDateTimeRange> GetTimeBlocksExceptEvent(const CZulDateTimeRange& range, const CZulEvent& event,
                                                               bool blocked);
  virtual CZulEventList GetTimeBlockEvents(const CZulDateTimeRange& range);
  virtual CZulEventList GetTimeBlockEvents();
  virtual CZulEventList GetTimeBlockEventsExceptEvent(const CZulDateTimeRange& range, const CZulEvent& event);
  virtual CZulEventList GetTimeBlockEventsExceptEvent(const CZulEvent& event);
  virtual bool IsFreeTime(const CZulDateTimeRange& range);
  virtual int GetBlockingEventCount(const CZulDateTimeRange& range);

  /// Under the heading of a blockable, whatever its kind; the kind's own part follows.

 protected:
  /// A handle on this object.
  CZulBlockable Blockable() const;
  void DumpClass(CZulDump& dump) const override;
  const char* DumpTitle() const override;
};
