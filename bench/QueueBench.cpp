/*
 * Measures the command queue alone, with entries whose write does nothing. It queues entries
 * behind a short and a long backlog, then waits until all are written, and compares the time per
 * entry of the two rounds.
 */
#include "Figure.h"
#include "database/DatabaseTest.h"
#include "servers/CZulCommandCache.h"
#include "servers/CZulLogEntryRepT.h"
#include "servers/CommandQueue.h"

namespace zul::test {
namespace {

constexpr LID kHere = 1;

enum class MarkOp : int32_t { Mark = 1 };

struct MarkHead : LogHead {
  MarkOp op{};
  uint8_t form = 0;

  void Fields(auto& wire) { wire(op, form); }
};

/// Costs the database nothing, so that only the queue is measured.
struct QueuedMark {
  static constexpr MarkOp kOp = MarkOp::Mark;

  void Fields(auto& /*wire*/) {}
  void Write(const MarkHead& /*head*/, CZulODBCConnection& /*database*/) const {}
};

class MarkLogEntryRep final : public CZulLogEntryRepT<MarkLogEntryRep, MarkHead, QueuedMark> {
 public:
  static constexpr const char* kClassName = "MarkLogEntryRep";
};

void QueueMarks(int count) {
  CZulCommandCache& cache = CZulCommandCache::Load(kHere);
  // One entry is made and then queued `count` times, so making it hardly weighs on the time per
  // entry.
  const CZulLogEntry mark = MarkLogEntryRep::Queued(MarkHead{LogHead::For(kHere, kHere)}, QueuedMark{});
  for (int i = 0; i < count; ++i) cache.CacheCommand(mark);
}

using Queue = DatabaseTest;

/// Each entry costs the same, however many wait before it.
TEST_F(Queue, TakesAndAddsInConstantTime) {
  constexpr int kAdded = 1'000;
  std::vector<double> perEntry;
  for (const int waiting : {1'000, 30'000}) {
    QueueMarks(waiting);
    const Seconds add = TimeOfOne([] { QueueMarks(kAdded); }) / kAdded;
    Report("queue an entry behind " + std::to_string(waiting), 0.1 * kSync, add);
    // Takes the backlog together with the added entries, 2,000 in the first round and 31,000 in
    // the second, and leaves nothing waiting for the next round.
    const Seconds take = TimeOfOne(CommandQueue::WaitUntilWritten) / (waiting + kAdded);
    Report("write and take each of " + std::to_string(waiting + kAdded) + " entries", 0.1 * kSync, take);
    perEntry.push_back(take / Seconds(1));
  }
  // Were the cost of taking an entry to grow with the queue's length, this would be near 15.5.
  ReportCount("time to take an entry, of 31000 against of 2000", perEntry[1] / perEntry[0], 2);
}

}  // namespace
}  // namespace zul::test
