#pragma once

#include <cstdint>

#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulList.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/objects/CZulObjectListT.h>

class CZulDateTime;
class CZulDateTimeRange;
class CZulDateTimeSpan;
class CZulEvent;
class CZulGroupSchedulerRep;

/// Finds the times at which a meeting of a given length can start, and says who is free for a proposed start. Copies
/// share their settings until one of them is changed. It works in the calling process alone: each question reads the
/// invitees' time blocks and workday hours afresh from their servers, and nothing is changed or sent.
///
/// Specific invitees must attend. An invitee list asks for a number of its members, whichever are free. Either kind
/// is required or optional; invitees are kept in the order in which they were added, duplicates too.
class CZulGroupScheduler : public CZulHandle {
 public:
  /// No period, and a length and interval of nothing: FindTimes refuses it until they are set.
  CZulGroupScheduler();
  CZulGroupScheduler(const CZulDateTimeRange& scheduleRange, const CZulDateTimeSpan& eventLength,
                     const CZulDateTimeSpan& scheduleInterval);
  CZulGroupScheduler(const CZulGroupScheduler& other);
  CZulGroupScheduler& operator=(const CZulGroupScheduler& other);
  ~CZulGroupScheduler() override;

  CZulDateTimeRange GetScheduleRange() const;
  CZulDateTimeSpan GetEventLength() const;
  CZulDateTimeSpan GetScheduleInterval() const;
  void SetScheduleRange(const CZulDateTimeRange& range);
  void SetEventLength(const CZulDateTimeSpan& length);
  void SetScheduleInterval(const CZulDateTimeSpan& interval);

  void Invite(const CZulBlockable& invitee, bool required);
  void InviteAll(const CZulObjectListT<CZulBlockable>& invitees, bool required);
  /// Asks for any `count` members of `invitees`. Raises TooFewAttendees, and changes nothing, when the list is shorter.
  void InviteAny(const CZulObjectListT<CZulBlockable>& invitees, int count, bool required);
  /// Removes the invitee wherever it stands, and every invitee list that it leaves empty. The other lists keep their
  /// counts, even where a count now exceeds the members left.
  void Uninvite(const CZulBlockable& invitee);

  /// The starts at which every required invitee, and the asked number of each required list, is free. The meeting's own
  /// blocks do not count, unless it is NoObject. Optional invitees play no part. Of a list, the first members in order
  /// that still leave room for the meeting are taken, and a member taken for one list may be taken again for another.
  ///
  /// The free time is cut into pieces, and each piece offers the starts on a grid that begins at the whole hour of the
  /// piece's start and advances by the interval. The starts come piece by piece in the order in which the cuts leave
  /// the pieces, so they are not sorted. Raises InvalidDateTimeRange for NoRange, and for a length or an interval of
  /// nothing or less, which could never advance.
  CZulList<CZulDateTime> FindTimes(const CZulEvent& event) const;

  // For a meeting from `start` for the event length. Each raises InvalidDateTimeRange for a start of NoDate, or a
  // length of NoSpan, nothing or less, which make no meeting. Here every block counts, the meeting's own too.

  /// The invitees who are not free, each once: specific ones, list members, then the same of the optional ones.
  CZulObjectListT<CZulBlockable> GetConflicts(const CZulDateTime& start) const;
  /// All specific required invitees, free or not, then of each required list the first members that are free, as many
  /// as it asks for.
  CZulObjectListT<CZulBlockable> GetRequiredInvitees(const CZulDateTime& start) const;
  CZulObjectListT<CZulBlockable> GetOptionalInvitees(const CZulDateTime& start) const;
  /// The required ones, then the optional ones.
  CZulObjectListT<CZulBlockable> GetInvitees(const CZulDateTime& start) const;

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  const CZulGroupSchedulerRep& Rep() const;
  CZulGroupSchedulerRep& Edit();
};

extern template class CZulList<CZulObjectListT<CZulBlockable>>;
