#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "foundation/SharedContainers.h"
#include "servers/Notice.h"

namespace zul {

/// What waits for one listener, oldest first. A notice that equals a waiting one is merged into it, in constant time;
/// it takes no memory, but keeps its place in the count. The holder does the locking.
class NoticeQueue {
 public:
  void Add(const Notice& notice);
  /// Add, for a notice that equals a waiting one and would change nothing but the count; false for any other. Unlike
  /// Add, it may run beside other calls of its own, so that a repeat needs no more than a read lock.
  bool MergeIntoWaiting(const Notice& notice);
  /// The next notice, if it is within `budget` places. The places that are passed come off the budget.
  std::optional<Notice> Take(int& budget);

 private:
  /// What two notices must have in common to be merged.
  struct Subject {
    Notification code;
    size_t kind;
    uint64_t number = 0;
    const void* address = nullptr;

    bool operator==(const Subject&) const = default;
  };
  struct SubjectHash {
    size_t operator()(const Subject& subject) const noexcept;
  };
  struct Entry {
    Notice notice;
    std::optional<Subject> subject;
    uint64_t place;
  };

  static std::optional<Subject> SubjectOf(const Notice& notice);

  SharedDeque<Entry> m_Entries;
  SharedHashMap<Subject, Entry*, SubjectHash> m_Waiting;
  std::atomic<uint64_t> m_Added = 0;
  uint64_t m_Passed = 0;
};

}  // namespace zul
