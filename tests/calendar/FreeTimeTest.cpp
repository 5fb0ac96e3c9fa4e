/*
 * Checks the arithmetic that finds meeting times, on plain seconds and without a server. A
 * FreeList starts as one period, blocked stretches are cut out of it calendar by calendar, and
 * FindStartTimes lays a grid of starts over each piece that remains. Fixed cases settle the order
 * of the pieces, where a grid begins and how months count. A random test then compares the result
 * with a slow search that does no cutting.
 */
#include <algorithm>
#include <random>
#include <set>

#include "calendar/FreeTime.h"
#include "support/Test.h"

namespace zul::test {
namespace {

constexpr int64_t kMinute = kSecondsPerMinute;
constexpr int64_t kHour = kSecondsPerHour;

/// A time on Monday 2027-01-04.
int64_t At(int hour, int minute = 0) { return ClockSeconds(CivilTime::Of(2027, 1, 4, hour, minute, 0)); }

// Cuts all calendars out of the same list, so that what remains is free for every invitee at once.
std::vector<int64_t> Starts(const Stretch& period, const std::vector<std::vector<Stretch>>& calendars,
                            const MeetingGrid& grid) {
  FreeList free(period);
  for (const std::vector<Stretch>& blocked : calendars) RemoveBlockedListFromFreeList(blocked, free);
  return FindStartTimes(free, grid);
}

const MeetingGrid kHourBySteps{.length = {.seconds = kHour}, .interval = {.seconds = 30 * kMinute}};

// The cuts leave 9:20 to 12:00 and 13:00 to 17:00. The first grid runs from 9:00, so 9:30 is its
// first start inside the piece, and 11:00 is the last because that meeting ends at 12:00 sharp.
TEST(FreeTime, AWorkdayWithAnEarlyBlockLeavesHalfHoursAroundLunch) {
  const std::vector<Stretch> block{{At(9), At(9, 20)}};
  const std::vector<Stretch> workday{{At(0), At(9)}, {At(12), At(13)}, {At(17), At(23, 59) + 59}};
  EXPECT_EQ(Starts({At(8), At(18)}, {block, workday}, kHourBySteps),
            (std::vector{At(9, 30), At(10), At(10, 30), At(11), At(13), At(13, 30), At(14), At(14, 30), At(15),
                         At(15, 30), At(16)}));
}

// A cut inside a piece keeps the front part in place and puts the rest at the end of the list.
// Cutting 12 to 13 gives 9-12, 13-17; cutting 10 to 11 then gives 9-10, 13-17, 11-12. Start times
// follow that order, so they are not sorted by time.
TEST(FreeTime, ListsEachPieceInTheOrderTheCutsLeaveIt) {
  FreeList free({At(9), At(17)});
  RemoveBlockedListFromFreeList(std::vector<Stretch>{{At(12), At(13)}, {At(10), At(11)}}, free);
  EXPECT_EQ(free.Pieces(), (std::vector<Stretch>{{At(9), At(10)}, {At(13), At(17)}, {At(11), At(12)}}));
  const MeetingGrid hourly{.length = {.seconds = kHour}, .interval = {.seconds = kHour}};
  EXPECT_EQ(FindStartTimes(free, hourly), (std::vector{At(9), At(13), At(14), At(15), At(16), At(11)}));
}

// The cuts overhang both ends, split the middle, touch the edges of pieces and at last cover the
// piece from 10 to 11 exactly. Each edge that meets another must vanish rather than leave an empty
// piece.
TEST(FreeTime, CutsLeaveNoPieceOfNoLength) {
  FreeList free({At(9), At(17)});
  RemoveBlockedListFromFreeList(
      std::vector<Stretch>{
          {At(8), At(10)}, {At(16), At(18)}, {At(12), At(13)}, {At(11), At(12)}, {At(13), At(14)}, {At(10), At(11)}},
      free);
  EXPECT_EQ(free.Pieces(), (std::vector<Stretch>{{At(14), At(16)}}));
  RemoveBlockedListFromFreeList(std::vector<Stretch>{{At(8), At(18)}}, free);
  EXPECT_TRUE(free.Pieces().empty());
  EXPECT_FALSE(IsFreeSpan(free, kHourBySteps));
}

// The grid counts from the whole hour at or before the piece's start, and starts before the piece
// are skipped. For 9:20 with steps of 50 minutes it holds 9:00, 9:50 and 10:40: the first is too
// early, and the last would end after 11:00.
TEST(FreeTime, EachPiecesGridStartsAtItsWholeHour) {
  const struct {
    Stretch piece;
    int64_t interval;
    std::vector<int64_t> starts;
  } cases[] = {
      {{At(9, 20), At(11)}, 15 * kMinute, {At(9, 30), At(9, 45), At(10)}},
      {{At(9), At(10, 30)}, 15 * kMinute, {At(9), At(9, 15), At(9, 30)}},
      {{At(9, 30), At(11)}, 30 * kMinute, {At(9, 30), At(10)}},
      {{At(9), At(10)}, 30 * kMinute, {At(9)}},
      {{At(9, 20), At(11)}, 50 * kMinute, {At(9, 50)}},
      {{At(9, 50), At(10, 40)}, 40 * kMinute, {}},
  };
  for (const auto& [piece, interval, starts] : cases) {
    const MeetingGrid grid{.length = {.seconds = kHour}, .interval = {.seconds = interval}};
    // A failure prints the piece's start in minutes after midnight and the interval in seconds, so
    // the first case shows as 560 900.
    EXPECT_EQ(FindStartTimes(FreeList(piece), grid), starts) << (piece.start - At(0)) / kMinute << " " << interval;
  }
}

// Each step counts from the start before it, not from the first one: January 31 becomes February
// 28, and from there March 28 rather than March 31.
TEST(FreeTime, AMonthlyStepMovesTheCalendar) {
  const int64_t january = ClockSeconds(CivilTime::Of(2027, 1, 31, 9, 0, 0));
  const MeetingGrid monthly{.length = {.seconds = kHour}, .interval = CivilSpan::Months(1)};
  EXPECT_EQ(FindStartTimes(FreeList({january, ClockSeconds(CivilTime::Of(2027, 4, 1, 0, 0, 0))}), monthly),
            (std::vector{january, ClockSeconds(CivilTime::Of(2027, 2, 28, 9, 0, 0)),
                         ClockSeconds(CivilTime::Of(2027, 3, 28, 9, 0, 0))}));
}

TEST(FreeTime, AMeetingFitsWhenItEndsInTimeWhateverItsUnits) {
  // January 1 to February 6 is a month and five days, yet shorter than 40 days.
  const FreeList free(
      {ClockSeconds(CivilTime::Of(2027, 1, 1, 0, 0, 0)), ClockSeconds(CivilTime::Of(2027, 2, 6, 0, 0, 0))});
  EXPECT_TRUE(IsFreeSpan(free, {.length = CivilSpan::Months(1), .interval = CivilSpan::Days(1)}));
  // Forty days from January 1 end on February 10, past the end of the stretch.
  EXPECT_FALSE(IsFreeSpan(free, {.length = CivilSpan::Days(40), .interval = CivilSpan::Days(1)}));
}

/// Every start on the hour's grid at which no invitee has anything that overlaps the meeting.
std::set<int64_t> FreeStartsByBruteForce(const Stretch& period, const std::vector<std::vector<Stretch>>& calendars,
                                         int64_t length, int64_t interval) {
  std::set<int64_t> starts;
  // Begins at the whole hour at or before the period, as the grid does; starts that fall before
  // the period are left out further down.
  for (int64_t start = period.start - period.start % kHour; start + length <= period.end; start += interval) {
    // Meetings and blocks that merely touch don't overlap. A block of no length counts when it
    // lies strictly inside the meeting, just as cutting at that point splits a piece in two.
    const auto busy = [&](const Stretch& b) { return b.start < start + length && start < b.end; };
    const bool free =
        std::ranges::none_of(calendars, [&](const auto& blocked) { return std::ranges::any_of(blocked, busy); });
    if (start >= period.start && free) starts.insert(start);
  }
  return starts;
}

TEST(FreeTime, OnRandomCalendarsFindsJustTheFreeStartsOfTheGrid) {
  std::mt19937 random(20270104);
  // Each step divides the hour, so one grid over the whole period agrees with grids begun anew at
  // each piece's hour. Steps of 50 minutes would not agree: from 9:00 they pass 10:40 but miss
  // 10:00.
  const int64_t steps[] = {5 * kMinute, 10 * kMinute, 12 * kMinute, 15 * kMinute, 20 * kMinute, 30 * kMinute, kHour};
  for (int round = 0; round < 300; ++round) {
    const int64_t unit = 5 * kMinute;
    const int64_t first = At(0) + std::uniform_int_distribution<int64_t>(0, 40)(random) * unit;
    const Stretch period{first, first + std::uniform_int_distribution<int64_t>(12, 600)(random) * unit};
    std::vector<std::vector<Stretch>> calendars(std::uniform_int_distribution(0, 5)(random));
    for (std::vector<Stretch>& blocked : calendars) {
      for (int count = std::uniform_int_distribution(0, 25)(random); count > 0; --count) {
        // Blocks may begin up to 100 minutes before the period, and also after its end, so that
        // some overhang it and some miss it.
        const int64_t start = period.start + std::uniform_int_distribution<int64_t>(-20, 620)(random) * unit;
        blocked.push_back({start, start + std::uniform_int_distribution<int64_t>(0, 30)(random) * unit});
      }
    }
    const int64_t interval = steps[std::uniform_int_distribution<size_t>(0, std::size(steps) - 1)(random)];
    const int64_t length = std::uniform_int_distribution<int64_t>(1, 36)(random) * unit;
    const MeetingGrid grid{.length = {.seconds = length}, .interval = {.seconds = interval}};

    FreeList free(period);
    for (const std::vector<Stretch>& blocked : calendars) RemoveBlockedListFromFreeList(blocked, free);
    const std::vector<int64_t> found = FindStartTimes(free, grid);
    const std::set<int64_t> expected = FreeStartsByBruteForce(period, calendars, length, interval);
    EXPECT_EQ(std::set(found.begin(), found.end()), expected) << "round " << round;
    // The sets above hide a start that was found twice; comparing the sizes reveals it.
    EXPECT_EQ(found.size(), expected.size()) << "round " << round;
    // Holds in one direction only. A piece from 9:20 to 10:25 is long enough for an hour, yet a
    // grid of half hours has no start that fits in it.
    EXPECT_TRUE(IsFreeSpan(free, grid) || expected.empty()) << "round " << round;
  }
}

}  // namespace
}  // namespace zul::test
