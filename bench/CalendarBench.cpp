#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulGroupScheduler.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "Figure.h"
#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Calendars = ServerTest;

constexpr int kInvitees = 50;
constexpr int kBlocksEach = 2'000;
/// Each invitee blocks a window of this many of the events, shifted by one event from the last one's.
constexpr int kEvents = kBlocksEach + kInvitees;

CZulDateTimeSpan Minutes(int minutes) { return {0, 0, 0, 0, 0, minutes, 0}; }

/// Meetings of 10 to 40 minutes through a month, 20 minutes apart on average, so that invitees overlap in part.
CZulEventList MeetingsOfAMonth(const CZulDateTime& first) {
  CZulEventList events;
  CZulDateTime start = first;
  for (int i = 0; i < kEvents; ++i) {
    const CZulEvent event(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
    event.SetDateTime({start, Minutes(10 + i % 4 * 10)});
    events.push_back(event);
    start += Minutes(i % 2 == 0 ? 7 : 33);
  }
  return events;
}

// Finding the free hours of fifty busy people costs little more than reading their calendars once: each
// invitee's blocks and workday hours are read once, and the free pieces are cut through an index by start.
TEST_F(Calendars, FindTimesForFiftyBusyInvitees) {
  InClient([] {
    {
      const CZulSystemUserScope systemUser;
      const CZulUser administrator = CZulUser::Administrator(CZulServer::LocalServer);
      SessionStore::Open({{administrator, administrator}});
    }
    const CZulDateTimeRange month = Between("2031-01-01 00:00:00", "2031-02-01 00:00:00");
    const CZulEventList events = MeetingsOfAMonth(month.GetStart());
    CZulObjectListT<CZulBlockable> invitees;
    for (int i = 0; i < kInvitees; ++i) {
      const CZulContact invitee(CZulServer::LocalServer, CZulACL::NoACL);
      CZulEventList window;
      for (int event = i; event < i + kBlocksEach; ++event) window.push_back(events[event]);
      invitee.BlockTime(window);
      for (int day = zul::Monday; day <= zul::Friday; ++day) {
        invitee.SetWorkdayBlockedRanges(day, {Between("2031-01-06 08:00:00", "2031-01-06 18:00:00")},
                                        /*blocked=*/false);
      }
      invitees.push_back(invitee);
    }

    // The floor: every invitee's blocks and workday hours read once, each range looked at.
    const Floor reading{"one pass", [&] {
                          return TimeOf([&] {
                            int64_t seconds = 0;
                            for (const CZulBlockable& invitee : invitees) {
                              for (const auto& range : invitee.GetTimeBlocks(month, /*blocked=*/true)) {
                                seconds += range.GetTotalSeconds();
                              }
                              for (const auto& range : invitee.GetWorkdayBlockedRangesForRange(month, true)) {
                                seconds += range.GetTotalSeconds();
                              }
                            }
                            DoNotOptimize(seconds);
                          });
                        }};
    CZulGroupScheduler scheduler(month, Minutes(10), Minutes(5));
    scheduler.InviteAll(invitees, /*required=*/true);
    Measure("find free times for 50 invitees of 2,000 blocks", 3 * reading,
            [&] { DoNotOptimize(scheduler.FindTimes(CZulEvent(CZulObject::NoObject))); });
  });
}

}  // namespace
}  // namespace zul::test
