#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <tuple>
#include <vector>

#include <zul/foundation/CZulException.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDateTimeRange.h>

#include "objects/CZulBlockableOIDRep.h"

using namespace zul;

namespace {

constexpr int kWeekdays = 7;

/// Each weekday's keyword, from Sunday on.
constexpr std::array<Predefined, kWeekdays> kDayKeywords{
    Predefined::Sunday_Blocked_Times,    Predefined::Monday_Blocked_Times,   Predefined::Tuesday_Blocked_Times,
    Predefined::Wednesday_Blocked_Times, Predefined::Thursday_Blocked_Times, Predefined::Friday_Blocked_Times,
    Predefined::Saturday_Blocked_Times,
};

bool IsDay(int day) { return day >= 1 && day <= kWeekdays; }

Predefined DayKeyword(int day) {
  if (!IsDay(day)) throw CZulException(Error::InvalidDateTimeRange);
  return kDayKeywords[day - 1];
}

CZulDateTimeRangeKeyword DayProbe(const CZulBlockable& blockable, int day) {
  return {DayKeyword(day), CZulDateTimeRange::NoRange, blockable.GetServer()};
}

/// `date` from 00:00:00 to 23:59:59.
CZulDateTimeRange WholeDay(const CZulDateTime& date) {
  const CivilTime midnight = date.Value().Date();
  return {CZulDateTime(midnight), CZulDateTime(midnight.WithTime(23, 59, 59))};
}

/// The stored ranges of every day, read in one pass over the blockable's values.
std::array<CZulList<CZulDateTimeRange>, kWeekdays> ReadWeek(const CZulBlockable& blockable) {
  std::array<CZulList<CZulDateTimeRange>, kWeekdays> week;
  const LID lid = blockable.GetLocationID();
  for (const CZulKeyword& value : blockable.GetKeywords(Scope::DateTimeRangeType)) {
    const CZulType type = value.GetType();
    if (type.GetLocationID() != lid) continue;
    for (int day = 1; day <= kWeekdays; ++day) {
      if (type.GetDataID() != CZulKeyword::GetKeywordDIDFromID(kDayKeywords[day - 1])) continue;
      week[day - 1].push_back(CZulDateTimeRangeKeyword(value).GetValue());
      break;
    }
  }
  return week;
}

/// `time`'s time of day on `date`, on its own clock: hours stored in local time stay local when a span in GMT reads
/// them.
CivilTime OnDate(const CivilTime& date, const CZulDateTime& time) {
  const CivilTime clock = time.Value();
  CivilTime placed = date.WithTime(clock.Hour(), clock.Minute(), clock.Second());
  placed.local = clock.local;
  return placed;
}

/// One piece of the inversion: where it is in the result, and its ends.
struct Piece {
  CivilTime start;
  CivilTime end;
  int index;

  bool operator<(const Piece& other) const {
    if (const auto order = start <=> other.start; order != 0) return order < 0;
    if (const auto order = end <=> other.end; order != 0) return order < 0;
    return index < other.index;
  }
};

}  // namespace

CZulList<CZulDateTimeRange> CZulBlockableOIDRep::GetWorkdayBlockedRanges(int day, bool blocked) {
  if (!IsDay(day)) return {};
  const CZulBlockable blockable = Blockable();
  CZulList<CZulDateTimeRange> ranges;
  for (const CZulKeyword& value : blockable.GetKeywords(DayProbe(blockable, day))) {
    ranges.push_back(CZulDateTimeRangeKeyword(value).GetValue());
  }
  if (blocked || ranges.empty()) return ranges;
  return CZulBlockable::InvertBlockedList(ranges, WholeDay(ranges[0].GetStart()));
}

CZulList<CZulDateTimeRange> CZulBlockableOIDRep::GetWorkdayBlockedRangesForRange(const CZulDateTimeRange& range,
                                                                                 bool blocked) {
  const auto week = ReadWeek(Blockable());
  CZulList<CZulDateTimeRange> result;
  const CivilTime last = range.GetEnd().Value();
  CivilTime date = range.GetStart().Value().Date();
  for (int day = date.DayOfWeek(); date <= last; date += CivilSpan::Days(1), day = day % kWeekdays + 1) {
    for (const CZulDateTimeRange& stored : week[day - 1]) {
      // The end follows a start that passes it: a range that crossed midnight when it was written shrinks to its end.
      CZulDateTimeRange placed = stored;
      placed.SetStart(CZulDateTime(OnDate(date, stored.GetStart())));
      placed.SetEnd(CZulDateTime(OnDate(date, stored.GetEnd())));
      if (placed.Overlaps(range)) result.push_back(placed);
    }
  }
  return blocked ? result : CZulBlockable::InvertBlockedList(result, range);
}

void CZulBlockableOIDRep::SetWorkdayBlockedRanges(int day, const CZulList<CZulDateTimeRange>& ranges, bool blocked) {
  const CZulBlockable blockable = Blockable();
  const CZulDateTimeRangeKeyword probe = DayProbe(blockable, day);
  blockable.RemoveKeywords(probe);
  if (ranges.empty()) return;

  CZulList<CZulDateTimeRange> copy;
  const CivilTime date = ranges[0].GetStart().Value().Date();
  for (const CZulDateTimeRange& range : ranges) {
    if (copy.empty()) {
      copy.push_back(range);
      continue;
    }
    CZulDateTimeRange moved = range;
    moved.SetStart(CZulDateTime(OnDate(date, range.GetStart())));
    moved.SetEnd(CZulDateTime(OnDate(date, range.GetEnd())));
    copy.push_back(moved);
  }
  if (!blocked) copy = CZulBlockable::InvertBlockedList(copy, WholeDay(CZulDateTime(date)));
  for (const CZulDateTimeRange& range : copy) blockable.AddKeyword(CZulDateTimeRangeKeyword(probe.GetType(), range));
}

// Each blocked range cuts the pieces that overlap it when its turn begins, in the order of the result; what is left
// past the cut is appended. A piece of no length is never cut again: a cut would only copy it, and every range that
// covers it would double the copies. So only pieces with a length are kept in order by time. They never overlap one
// another, and those that a range overlaps lie next to each other in that order: each cut costs a search and its
// pieces.
CZulList<CZulDateTimeRange> CZulBlockable::InvertBlockedList(const CZulList<CZulDateTimeRange>& blocked,
                                                             const CZulDateTimeRange& span) {
  std::vector<Piece> pieces{{span.GetStart().Value(), span.GetEnd().Value(), 0}};
  std::set<Piece> order;
  const auto keep = [&](const Piece& piece) {
    if (piece.start < piece.end) order.insert(piece);
  };
  keep(pieces.front());
  std::vector<Piece> cut;
  for (const CZulDateTimeRange& range : blocked) {
    if (range.IsNull()) continue;
    const CivilTime start = range.GetStart().Value();
    const CivilTime end = range.GetEnd().Value();
    auto at = order.lower_bound({start, start, -1});
    if (at != order.begin() && std::prev(at)->end > start) --at;
    cut.clear();
    for (; at != order.end() && at->start < end; ++at) {
      if (at->end > start) cut.push_back(*at);
    }
    std::ranges::sort(cut, {}, &Piece::index);
    for (const Piece& piece : cut) {
      const CivilTime cutStart = std::max(piece.start, start);
      const CivilTime cutEnd = std::min(piece.end, end);
      const Piece rest{cutEnd, piece.end, static_cast<int>(pieces.size())};
      const Piece kept{piece.start, cutStart, piece.index};
      order.erase(piece);
      keep(kept);
      keep(rest);
      pieces[piece.index] = kept;
      pieces.push_back(rest);
    }
  }
  CZulList<CZulDateTimeRange> result;
  for (const Piece& piece : pieces) result.push_back({CZulDateTime(piece.start), CZulDateTime(piece.end)});
  return result;
}
