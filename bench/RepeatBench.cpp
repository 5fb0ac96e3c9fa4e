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
constexpr int kFloorRuns = 3;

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

/// The best of a few runs of work that cannot be repeated on the same series.
Seconds BestOf(const auto& run) {
  Seconds best = Seconds::max();
  for (int i = 0; i < kFloorRuns; ++i) best = std::min(best, run());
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
    const Floor creating{"100 events", [] {
                           return BestOf([] {
                             const CZulEventRepeatSpec spec = DailyMeeting(kSmall);
                             const Seconds time = TimeOfOne([&] { Generate(spec); });
                             DeleteSeries(spec);
                             return time;
                           });
                         }};
    const Floor deleting{"100 events", [] {
                           return BestOf([] {
                             const CZulEventRepeatSpec spec = DailyMeeting(kSmall);
                             Generate(spec);
                             return TimeOfOne([&] { DeleteSeries(spec); });
                           });
                         }};
    const CZulEventRepeatSpec large = DailyMeeting(kLarge);
    Report("create a series of 1,000 events", kMostRatio * creating, TimeOfOne([&] { Generate(large); }));
    Report("delete a series of 1,000 events", kMostRatio * deleting, TimeOfOne([&] { DeleteSeries(large); }));
  });
}

}  // namespace
}  // namespace zul::test
