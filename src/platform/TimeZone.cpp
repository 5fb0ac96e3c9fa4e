/*
 * Answers questions about local time from memos that fill themselves by way of localtime_r. The
 * offset at an instant comes from the offsets at the two ends of its GMT day; where they differ, a
 * search finds the second of the change. Turning a clock time into an instant builds on that
 * look-up. Reload drops what is remembered, as it was worked out under the old rules.
 */
#include "platform/TimeZone.h"

#include <time.h>

#include <array>
#include <atomic>
#include <chrono>
#include <limits>

namespace zul {
namespace {

constexpr int64_t kDay = std::chrono::seconds(std::chrono::days(1)).count();
constexpr int kDaysPerYear = 366;

/// Remembers one number for each day. An entry is a single word, so all threads share the table without a lock.
class DayMemo {
 public:
  int32_t Get(int64_t day, int32_t (*compute)(int64_t day)) {
    // The flipped bit keeps an unused entry from answering for day 0.
    const uint32_t key = static_cast<uint32_t>(day) ^ (1u << 31);
    std::atomic<Entry>& slot = m_Entries[key % kDays];
    Entry entry = slot.load(std::memory_order_relaxed);
    if (entry.key != key) {
      entry = {key, compute(day)};
      slot.store(entry, std::memory_order_relaxed);
    }
    return entry.value;
  }

  void Clear() {
    for (auto& slot : m_Entries) slot.store({}, std::memory_order_relaxed);
  }

 private:
  struct Entry {
    uint32_t key = 0;
    int32_t value = 0;
  };
  /// Some 45 years before two days share an entry.
  static constexpr uint32_t kDays = 16384;

  std::array<std::atomic<Entry>, kDays> m_Entries;
};

constexpr int32_t kNotAsked = std::numeric_limits<int32_t>::min();

constinit DayMemo offsetsAtMidnight;
constinit DayMemo secondsOfChange;
constinit std::atomic<int32_t> standardOffset = kNotAsked;

int32_t AskOffsetAtMidnight(int64_t day) { return static_cast<int32_t>(TimeZone::FieldsAt(day * kDay).tm_gmtoff); }

/// Of a day on which the offset changes, the first second that has the new one.
int32_t AskSecondOfChange(int64_t day) {
  const int32_t oldOffset = AskOffsetAtMidnight(day);
  // `before` keeps the old offset and `after` the new one while the gap halves. For a change at
  // 01:00 GMT the first middle, 43200, lowers `after`, and the search ends with 3599 and 3600.
  int32_t before = 0;
  int32_t after = kDay;
  while (after - before > 1) {
    const int32_t middle = (before + after) / 2;
    (TimeZone::FieldsAt(day * kDay + middle).tm_gmtoff == oldOffset ? before : after) = middle;
  }
  return after;
}

int32_t AskStandardOffset() {
  const time_t now = time(nullptr);
  tm fields = TimeZone::FieldsAt(now);
  // Steps back a day at a time until daylight time is off; 366 steps cover a whole year.
  for (int daysBack = 1; fields.tm_isdst > 0 && daysBack <= kDaysPerYear; ++daysBack) {
    fields = TimeZone::FieldsAt(now - daysBack * kDay);
  }
  return static_cast<int32_t>(fields.tm_gmtoff);
}

}  // namespace

int32_t TimeZone::OffsetAt(int64_t instant) {
  const int64_t day = std::chrono::floor<std::chrono::days>(std::chrono::seconds(instant)).count();
  const int32_t atStart = offsetsAtMidnight.Get(day, AskOffsetAtMidnight);
  const int32_t atEnd = offsetsAtMidnight.Get(day + 1, AskOffsetAtMidnight);
  if (atStart == atEnd) return atStart;
  return instant - day * kDay < secondsOfChange.Get(day, AskSecondOfChange) ? atStart : atEnd;
}

int32_t TimeZone::StandardOffset() {
  if (standardOffset == kNotAsked) standardOffset = AskStandardOffset();
  return standardOffset;
}

int64_t TimeZone::InstantOf(int64_t clock, bool repeated) {
  // Local clocks are less than a day off GMT, so these two instants lie on either side of the true
  // one.
  const int32_t before = OffsetAt(clock - kDay);
  const int32_t after = OffsetAt(clock + kDay);
  if (before == after) return clock - before;

  const auto holds = [clock](int32_t offset) { return OffsetAt(clock - offset) == offset; };
  // With 7200 before and 3600 after, a clock time of 02:30 in the repeated hour fits both, and
  // `repeated` decides. With 3600 before and 7200 after, a skipped 02:30 fits neither, so it
  // becomes 01:30 GMT, which shows as 03:30.
  const bool afterChange = holds(after) && (repeated || !holds(before));
  return clock - (afterChange ? after : before);
}

tm TimeZone::FieldsAt(int64_t instant) {
  tm fields{};
  localtime_r(&instant, &fields);
  return fields;
}

void TimeZone::Reload() {
  // localtime_r need not look at the zone setting again by itself.
  tzset();
  offsetsAtMidnight.Clear();
  secondsOfChange.Clear();
  standardOffset = kNotAsked;
}

}  // namespace zul
