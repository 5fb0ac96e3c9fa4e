#pragma once

#include <cstdint>

#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>

class CZulBlockableOIDRep;
class CZulDateTimeRange;
class CZulEvent;
class CZulEventList;

/// An object that can be booked and then blocks time in the calendar: a contact, a resource or a distribution list,
/// which answers for its members. Its identifier representation is a CZulBlockableOIDRep, in every process.
///
/// Its time blocks are values of "_Time_Block" on its server, one for each event that takes up its time, and each
/// change of them goes there as one command, made as the system user: booking needs no rights on the blockable.
/// Each weekday has its own list of hours at which it is never free. Every operation but the workday ones and
/// TransferTimeBlocks raises InvalidServer for a blockable whose server is unknown.
class CZulBlockable : public CZulObject {
 public:
  constexpr CZulBlockable() = default;
  /// Creates a new blockable of `scope` (Contact, Resource or DistributionList) on `server`, stored before it
  /// returns. NoACL stands for the effective user's default list.
  CZulBlockable(Scope scope, const CZulServer& server, const CZulACL& acl);
  explicit CZulBlockable(const CZulObject& object) : CZulObject(object) {}
  explicit CZulBlockable(const CZulOID& oid) : CZulObject(oid) {}
  /// With `saveAsNew` a new object with a copy of the contents, made on the same server; otherwise the same one.
  CZulBlockable(const CZulBlockable& other, bool saveAsNew);
  CZulBlockable(const CZulBlockable& other) = default;
  CZulBlockable& operator=(const CZulBlockable& other) = default;
  ~CZulBlockable() override;

  // Workdays. Days are numbered from 1 (Sunday) to 7 (Saturday); another day has no hours, and storing some for it
  // raises InvalidDateTimeRange. Only the times of day of the stored ranges count.

  /// The day's blocked hours, or with `blocked` false its free ones, on the date of the first stored range. A day
  /// without ranges reads as empty either way.
  CZulList<CZulDateTimeRange> GetWorkdayBlockedRanges(int day, bool blocked) const;
  /// The blocked hours of every day that `range` touches, on their own dates and whole; with `blocked` false the free
  /// parts of `range`.
  CZulList<CZulDateTimeRange> GetWorkdayBlockedRangesForRange(const CZulDateTimeRange& range, bool blocked) const;
  /// Replaces the day's ranges; with `blocked` false `ranges` are the free hours, and the rest of the day is stored.
  void SetWorkdayBlockedRanges(int day, const CZulList<CZulDateTimeRange>& ranges, bool blocked) const;

  // Time blocks.

  /// Takes up the event's time, or moves the block to the event's present time. A blockable that is no invitee
  /// becomes one of the event's uninvited blockables; an invitee that had answered No answers Maybe again. Raises
  /// InvalidObject for an event that is not valid, or new and temporary, which has no identifier to block by yet, and
  /// for a new temporary blockable, whose server could store no block of it.
  void BlockTime(const CZulEvent& event) const;
  /// The same for every valid event of the list, in one command, which is sent even when none is left. A new
  /// temporary blockable raises InvalidObject.
  void BlockTime(const CZulEventList& events) const;
  /// Gives the event's time back: an invitee answers No, an uninvited blockable is no longer one. Nothing happens
  /// when the event blocks none of this blockable's time. A deleted event is accepted, so that its blocks can be
  /// freed; an empty handle raises InvalidObject.
  void FreeTime(const CZulEvent& event) const;
  /// Also for a deleted event; false for an empty handle.
  bool IsBlocking(const CZulEvent& event) const;
  /// Moves every time block of `source` onto this blockable. When this one refuses them, `source` gets them back and
  /// the error is raised. Raises InvalidObject for a `source` that is not valid.
  void TransferTimeBlocks(const CZulBlockable& source) const;

  /// The invitations addressed to this blockable.
  CZulObjectListT<CZulObject> GetInvitations() const;
  CZulList<uint32_t> GetInvitationDIDs() const;

  /// The whole blocks that overlap `range`, in stored order; with `blocked` false the free pieces of `range`.
  CZulList<CZulDateTimeRange> GetTimeBlocks(const CZulDateTimeRange& range, bool blocked) const;
  CZulList<CZulDateTimeRange> GetTimeBlocksExceptEvent(const CZulDateTimeRange& range, const CZulEvent& event,
                                                       bool blocked) const;
  /// The events that take up time and that the effective user may read, once for each of their blocks.
  CZulEventList GetTimeBlockEvents() const;
  CZulEventList GetTimeBlockEvents(const CZulDateTimeRange& range) const;
  CZulEventList GetTimeBlockEventsExceptEvent(const CZulEvent& event) const;
  CZulEventList GetTimeBlockEventsExceptEvent(const CZulDateTimeRange& range, const CZulEvent& event) const;
  /// Neither a time block nor a workday's blocked hours overlap `range`.
  bool IsFreeTime(const CZulDateTimeRange& range) const;
  int GetBlockingEventCount(const CZulDateTimeRange& range) const;

  /// The free pieces of `span` once `blocked` is cut out, in the order in which the cuts make them. A cut can leave a
  /// piece of no length at either side of a blocked range; it is kept, and no later range cuts it again.
  static CZulList<CZulDateTimeRange> InvertBlockedList(const CZulList<CZulDateTimeRange>& blocked,
                                                       const CZulDateTimeRange& span);

  CZulBlockableOIDRep& GetBlockableOIDRep() const;

 protected:
  explicit CZulBlockable(CZulBlockableOIDRep* rep);

  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulBlockable>;
extern template class CZulOIDListT<CZulBlockable>;
extern template class CZulOIDReferenceT<CZulBlockable>;
extern template class CZulObjectListT<CZulBlockable>;
