#include <algorithm>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>

#include "Figure.h"
#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Repeats = ServerTest;

constexpr int kSmall = 100;
constexpr int kLarge = 1'000;
/// A series grows with each event, so a cost that grows faster than the events shows as a ratio above 10.
constexpr double kMostRatio = 12;
constexpr int kRuns = 3;

/// The way SetRepeat reaches the generation.
class Series : public CZulEventRepeatSpec {
 public:
  explicit Series(const CZulEventRepeatSpec& spec) : CZulEventRepeatSpec(spec) {}
  using CZulEventRepeatSpec::GenerateEvents;
};

/// A daily meeting of `count` events.
CZulEventRepeatSpec DailyMeeting(int count) {
  const CZulEvent base(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
  base.SetDateTime(Between("2032-01-05 09:00", "2032-01-05 10:00"));
  const CZulIntervalEventRepeatSpec spec(base, count);
  spec.SetPeriod(CZulEventRepeatSpec::Day);
  spec.SetInterval(1);
  return spec;
}

void Generate(const CZulEventRepeatSpec& spec) { Series(spec).GenerateEvents(/*async=*/false); }

void DeleteSeries(const CZulEventRepeatSpec& spec) { spec.GetEvents().Delete(); }

struct Costs {
  Seconds creating = Seconds::max();
  Seconds deleting = Seconds::max();
};

/// The best of a few series of `count` events, since one sync that the machine delays weighs on a single run.
Costs BestOf(int count) {
  Costs best;
  for (int run = 0; run < kRuns; ++run) {
    const CZulEventRepeatSpec spec = DailyMeeting(count);
    best.creating = std::min(best.creating, TimeOfOne([&] { Generate(spec); }));
    best.deleting = std::min(best.deleting, TimeOfOne([&] { DeleteSeries(spec); }));
  }
  return best;
}

// Each event of a series is one insert and one entry in the series' list, so a series of ten times the events costs
// ten times as much, to create and to delete.
TEST_F(Repeats, ASeriesOfAThousandEvents) {
  InClient([] {
    {
      const CZulSystemUserScope systemUser;
      const CZulUser administrator = CZulUser::Administrator(CZulServer::LocalServer);
      SessionStore::Open({{administrator, administrator}});
    }
    const Costs small = BestOf(kSmall);
    const Costs large = BestOf(kLarge);
    Report("create a series of 1,000 events", kMostRatio * Floor{"100 events", [&] { return small.creating; }},
           large.creating);
    Report("delete a series of 1,000 events", kMostRatio * Floor{"100 events", [&] { return small.deleting; }},
           large.deleting);
  });
}

}  // namespace
}  // namespace zul::test
