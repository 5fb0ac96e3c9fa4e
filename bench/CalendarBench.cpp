#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulGroupScheduler.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "Figure.h"
#include "commands/blockable/TimeBlockCommands.h"
#include "objects/BlockableLogEntries.h"
#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Calendars = ServerTest;

constexpr int kInvitees = 50;
constexpr int kBlocksEach = 2'000;
/// Each invitee blocks a window of this many of the meetings, shifted by one meeting from the last one's.
constexpr int kMeetings = kBlocksEach + kInvitees;

CZulDateTimeSpan Minutes(int minutes) { return {0, 0, 0, 0, 0, minutes, 0}; }

/// Meetings of 10 to 40 minutes through a month, 20 minutes apart on average, so that invitees overlap in part.
std::vector<CZulDateTimeRange> MeetingsOfAMonth(const CZulDateTime& first) {
  std::vector<CZulDateTimeRange> meetings;
  CZulDateTime start = first;
  for (int i = 0; i < kMeetings; ++i) {
    meetings.emplace_back(start, Minutes(10 + i % 4 * 10));
    start += Minutes(i % 2 == 0 ? 7 : 33);
  }
  return meetings;
}

/// Stores the blocks of the window that starts at meeting `first`, in one command. Booking real events would change
/// each of them as well, which takes most of a minute for all invitees, while the search reads the blocks alone.
void BlockWindow(const CZulBlockable& invitee, const std::vector<CZulDateTimeRange>& meetings, int first) {
  const LID lid = CZulServer::GetLocalLID();
  const CZulType type = TimeBlockTypeOf(invitee);
  CZulKeywordList blocks;
  for (int meeting = first; meeting < first + kBlocksEach; ++meeting) {
    blocks.push_back(
        CZulTimeBlockKeyword(type, CZulOID::MakeOID(lid, 800000 + meeting, Scope::Event), meetings[meeting]));
  }
  CZulBlockableBlockTimeCmd(invitee, blocks, /*replace=*/true, uint16_t{1},
                            CZulBlockableBlockTimeCmdRep::Logged(lid, invitee, blocks, /*replace=*/true, 1))
      .Send(lid);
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
    const std::vector<CZulDateTimeRange> meetings = MeetingsOfAMonth(month.GetStart());
    CZulObjectListT<CZulBlockable> invitees;
    for (int i = 0; i < kInvitees; ++i) {
      const CZulContact invitee(CZulServer::LocalServer, CZulACL::NoACL);
      BlockWindow(invitee, meetings, i);
      for (int day = zul::Monday; day <= zul::Friday; ++day) {
        invitee.SetWorkdayBlockedRanges(day, {Between("2031-01-06 08:00:00", "2031-01-06 18:00:00")},
                                        /*blocked=*/false);
      }
      invitees.push_back(invitee);
    }
    ASSERT_EQ(invitees[kInvitees - 1].GetTimeBlocks(month, /*blocked=*/true).size(), kBlocksEach);

    // The floor: every invitee's blocks and workday hours read once, and the ends of each range taken as they stand.
    const Floor reading{"one pass", [&] {
                          return TimeOf([&] {
                            int64_t seconds = 0;
                            const auto look = [&](const CZulList<CZulDateTimeRange>& ranges) {
                              for (const auto& range : ranges) {
                                seconds += range.GetEnd().Value().seconds - range.GetStart().Value().seconds;
                              }
                            };
                            for (const CZulBlockable& invitee : invitees) {
                              look(invitee.GetTimeBlocks(month, /*blocked=*/true));
                              look(invitee.GetWorkdayBlockedRangesForRange(month, /*blocked=*/true));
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
