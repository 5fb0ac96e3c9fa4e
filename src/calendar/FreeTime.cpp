/*
 * Cuts blocked ranges out of a period and then walks a grid over what is left to find where a
 * meeting can start. The cuts come first, since the searches see the stretches as they are when
 * called. Pieces sit in a vector that never shrinks, and a map finds the live ones by start; the
 * two must change together. Times are plain seconds, turned into calendar fields just for steps of
 * months or years.
 */
#include "calendar/FreeTime.h"

#include <algorithm>
#include <chrono>

namespace zul {
namespace {

namespace chrono = std::chrono;

// `%` takes the sign of the number, and clocks before 1970 are negative: -1 modulo 3600 gives 3599
// here, not -1. The divisor must be positive.
int64_t FloorMod(int64_t number, int64_t divisor) { return (number % divisor + divisor) % divisor; }

/// The start of the stretch's first possible meeting: its own start on a whole hour, else the first step of the grid
/// from that hour that is no earlier.
int64_t FirstStart(const Stretch& stretch, const CivilSpan& interval) {
  const int64_t intoHour = FloorMod(stretch.start, kSecondsPerHour);
  if (intoHour == 0) return stretch.start;
  // With a step of 15 minutes, a stretch from 10:20 tries 10:00 and 10:15 and returns 10:30. The
  // result may lie past the stretch's end, which the caller checks.
  int64_t start = stretch.start - intoHour;
  while (start < stretch.start) start = Advance(start, interval);
  return start;
}

}  // namespace

int64_t ClockSeconds(const CivilTime& time) {
  // `seconds` counts from the start of the month, so it carries the day too: 01:00 on 2 January
  // 1970 has 90000.
  const chrono::sys_days first = chrono::year(time.year) / time.month / 1;
  return first.time_since_epoch().count() * kSecondsPerDay + time.seconds;
}

CivilTime FromClockSeconds(int64_t clock, bool local) {
  // Taking the remainder off first rounds days down: clock -1 gives day -1, with 86399 seconds
  // left.
  const int64_t days = (clock - FloorMod(clock, kSecondsPerDay)) / kSecondsPerDay;
  const chrono::year_month_day date{chrono::sys_days(chrono::days(days))};
  return CivilTime::Of(int{date.year()}, static_cast<int>(unsigned{date.month()}),
                       static_cast<int>(unsigned{date.day()}), 0, 0, static_cast<int>(FloorMod(clock, kSecondsPerDay)),
                       local);
}

int64_t Advance(int64_t clock, const CivilSpan& span) {
  if (span.years == 0 && span.months == 0) return clock + span.seconds;
  return ClockSeconds(FromClockSeconds(clock, /*local=*/true) + span);
}

FreeList::FreeList(const Stretch& period) : m_Pieces{{period}}, m_ByStart{{period.start, 0}} {}

void FreeList::Remove(std::span<const Stretch> blocked) {
  for (const Stretch& range : blocked) {
    // Stretches do not overlap, so only the last one that starts no later than the range can reach into it; every one
    // after it that starts before the range ends lies partly inside.
    auto next = m_ByStart.upper_bound(range.start);
    if (next != m_ByStart.begin()) {
      const int index = std::prev(next)->second;
      Cut(index, range);
      // The cut may have added an entry at the range's end, ahead of the old `next`; the loop
      // below stops there.
      next = m_ByStart.upper_bound(range.start);
    }
    while (next != m_ByStart.end() && next->first < range.end) {
      const int index = next->second;
      // Moves on before the cut, which erases the entry that the iterator would still point to.
      ++next;
      Cut(index, range);
    }
  }
}

std::vector<Stretch> FreeList::Pieces() const {
  std::vector<Stretch> pieces;
  ForEach([&](const Stretch& stretch) { pieces.push_back(stretch); });
  return pieces;
}

void FreeList::Cut(int index, const Stretch& blocked) {
  Stretch& piece = m_Pieces[index].stretch;
  if (piece.start >= blocked.end || blocked.start >= piece.end) return;
  const Stretch common{std::max(piece.start, blocked.start), std::min(piece.end, blocked.end)};
  if (common.start == piece.start && common.end == piece.end) {
    m_ByStart.erase(piece.start);
    // The dead piece keeps its slot, because the map holds positions in the vector.
    m_Pieces[index].alive = false;
  } else if (common.start == piece.start) {
    Restart(index, common.end);
  } else if (common.end == piece.end) {
    piece.end = common.start;
  } else {
    // A cut of 40–60 out of 0–100 leaves 0–40 in place and appends 60–100. The append comes last,
    // as it may move the vector's storage and leave `piece` dangling.
    const int64_t end = piece.end;
    piece.end = common.start;
    m_ByStart.emplace(common.end, static_cast<int>(m_Pieces.size()));
    m_Pieces.push_back({{common.end, end}});
  }
}

void FreeList::Restart(int index, int64_t start) {
  Stretch& piece = m_Pieces[index].stretch;
  // The old start is the map's key, so the entry must go before the start changes.
  m_ByStart.erase(piece.start);
  piece.start = start;
  m_ByStart.emplace(start, index);
}

void RemoveBlockedListFromFreeList(std::span<const Stretch> blocked, FreeList& free) { free.Remove(blocked); }

bool IsFreeSpan(const FreeList& free, const MeetingGrid& grid) {
  bool found = false;
  free.ForEach([&](const Stretch& stretch) { found = found || grid.Fits(stretch); });
  return found;
}

std::vector<int64_t> FindStartTimes(const FreeList& free, const MeetingGrid& grid) {
  std::vector<int64_t> starts;
  free.ForEach([&](const Stretch& stretch) {
    int64_t start = FirstStart(stretch, grid.interval);
    if (start >= stretch.end) return;
    // Starts lie an interval apart, so the meetings may overlap: one hour every 30 minutes in
    // 9:00–11:00 gives 9:00, 9:30 and 10:00.
    while (grid.Fits({start, stretch.end})) {
      starts.push_back(start);
      start = Advance(start, grid.interval);
    }
  });
  return starts;
}

}  // namespace zul
