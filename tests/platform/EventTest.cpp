/*
 * Two processes pass a turn back and forth through a pair of events in shared memory, to show that
 * no signal is lost or counted twice.
 */
#include <chrono>

#include "platform/Event.h"
#include "support/Shared.h"
#include "support/Test.h"

namespace zul::test {
namespace {

struct Rally {
  static constexpr int kRounds = 2000;

  Event ping;
  Event pong;
  int returned = 0;
};

TEST(Event, EachSignalWakesOneWaitInAnotherProcess) {
  Rally& rally = Shared<Rally>();
  auto partner = Spawn([] {
    for (Rally& own = Shared<Rally>(); own.returned < Rally::kRounds; own.pong.Set()) {
      own.ping.Wait();
      ++own.returned;
    }
  });
  for (int round = 1; round <= Rally::kRounds; ++round) {
    rally.ping.Set();
    rally.pong.Wait();
    ASSERT_EQ(rally.returned, round);
  }
  partner.Wait();
  // 2000 sets met 2000 waits, so a signal left over here would be a surplus one.
  EXPECT_FALSE(rally.pong.WaitFor(std::chrono::milliseconds(1)));
}

}  // namespace
}  // namespace zul::test
