#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include <zul/values/CivilTime.h>

// The search for free time on plain values. Times are what the clock shows, as seconds since it showed 1970-01-01
// 00:00:00, so that a whole hour is a multiple of 3600 whatever the zone.

namespace zul {

/// From `start` to `end`, start ≤ end. Two stretches overlap only when each starts before the other ends.
struct Stretch {
  int64_t start = 0;
  int64_t end = 0;

  bool operator==(const Stretch&) const = default;
};

int64_t ClockSeconds(const CivilTime& time);
CivilTime FromClockSeconds(int64_t clock, bool local);
/// The clock moved on by `span`; months and years move the calendar's fields.
int64_t Advance(int64_t clock, const CivilSpan& span);

/// What a meeting needs of a free stretch: the length that must fit, and the step between its possible starts.
struct MeetingGrid {
  CivilSpan length;
  CivilSpan interval;

  bool Fits(const Stretch& stretch) const { return Advance(stretch.start, length) <= stretch.end; }
};

/// The free stretches of a period, in the order in which the cuts leave them: a stretch that a blocked range splits
/// keeps its place and its later part goes to the end. Cuts never leave a stretch of no length. An index by start
/// keeps a cut from visiting more than the stretches that it touches.
class FreeList {
 public:
  explicit FreeList(const Stretch& period);

  /// Cuts every blocked range out, in order.
  void Remove(std::span<const Stretch> blocked);
  /// The stretches in list order.
  std::vector<Stretch> Pieces() const;
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const Piece& piece : m_Pieces) {
      if (piece.alive) visit(piece.stretch);
    }
  }

 private:
  struct Piece {
    Stretch stretch;
    bool alive = true;
  };

  void Cut(int index, const Stretch& blocked);
  void Restart(int index, int64_t start);

  std::vector<Piece> m_Pieces;
  /// The stretches that are left, by start.
  std::map<int64_t, int> m_ByStart;
};

void RemoveBlockedListFromFreeList(std::span<const Stretch> blocked, FreeList& free);
/// Some stretch holds the meeting's length.
bool IsFreeSpan(const FreeList& free, const MeetingGrid& grid);
/// Stretch by stretch in list order, the starts at which the meeting fits. Each stretch's grid begins at the whole hour
/// of its start and advances by the interval; both the interval and the length are more than nothing.
std::vector<int64_t> FindStartTimes(const FreeList& free, const MeetingGrid& grid);

}  // namespace zul
