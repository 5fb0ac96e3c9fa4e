#include <algorithm>
#include <string>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "Figure.h"
#include "commands/blockable/TimeBlockCommands.h"
#include "objects/BlockableLogEntries.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using BlockFigures = ServerTest;

/// A block of an hour for each of `count` events, each a day later than the one before.
CZulKeywordList Blocks(const CZulBlockable& blockable, int count, int hour) {
  const CZulType type = TimeBlockTypeOf(blockable);
  const CZulDateTime first = At("2027-01-04 00:00");
  CZulKeywordList blocks;
  for (int event = 0; event < count; ++event) {
    const CZulDateTime start = first + CZulDateTimeSpan(0, 0, 0, event, hour, 0, 0);
    blocks.push_back(CZulTimeBlockKeyword(type,
                                          CZulOID::MakeOID(CZulServer::GetLocalLID(), 800000 + event, Scope::Event),
                                          CZulDateTimeRange(start, CZulDateTimeSpan(0, 0, 0, 0, 1, 0, 0))));
  }
  return blocks;
}

void BlockTime(const CZulBlockable& blockable, const CZulKeywordList& blocks) {
  CZulBlockableBlockTimeCmd(blockable, blocks, /*replace=*/true, uint16_t{1},
                            CZulBlockableBlockTimeCmdRep::Logged(CZulServer::GetLocalLID(), blockable, blocks, true, 1))
      .SendLocal();
}

/// Moving the blocks of `count` events that the blockable holds, in one command, until the rows are written: the
/// numbering, the copy's update and the inserts. The best of three.
double MoveBlocks(int count) {
  const CZulSystemUserScope systemUser;
  Seconds best = Seconds::max();
  for (int run = 0; run < 3; ++run) {
    const CZulBlockable blockable(Scope::Resource, CZulServer::LocalServer, CZulACL::NoACL);
    BlockTime(blockable, Blocks(blockable, count, 9));
    const CZulKeywordList moved = Blocks(blockable, count, 14);
    CZulServer::LocalServer.FlushCommandCache(/*replaySaved=*/false);
    best = std::min(best, TimeOfOne([&] {
                      BlockTime(blockable, moved);
                      CZulServer::LocalServer.FlushCommandCache(/*replaySaved=*/false);
                    }));
  }
  return best.count();
}

// Twice the events cost twice the time; a walk through the list for each event would cost four times as much.
TEST_F(BlockFigures, BlockingTimeForTwiceTheEventsInOneCommand) {
  constexpr int kEvents = 1'000;
  const double once = InClient(MoveBlocks, kEvents);
  const double twice = InClient(MoveBlocks, 2 * kEvents);
  const Floor floor{"n events", [once] { return Seconds(once); }};
  Report("block time for 2n events in one command, n = " + std::to_string(kEvents), 2.5 * floor, Seconds(twice));
}

/// The blockable's own operation, from events that it does not block yet: each becomes one of the event's uninvited
/// blockables, and all go in one command. The best of three, each on a new resource.
double BlockEvents(int count) {
  const AsAdministrator administrator;
  CZulEventList events;
  const CZulDateTime first = At("2031-01-06 09:00");
  for (int day = 0; day < count; ++day) {
    const CZulEvent event(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
    event.SetDateTime(
        CZulDateTimeRange(first + CZulDateTimeSpan(0, 0, 0, day, 0, 0, 0), CZulDateTimeSpan(0, 0, 0, 0, 1, 0, 0)));
    events.push_back(event);
  }
  Seconds best = Seconds::max();
  for (int run = 0; run < 3; ++run) {
    const CZulBlockable resource(Scope::Resource, CZulServer::LocalServer, CZulACL::NoACL);
    best = std::min(best, TimeOfOne([&] {
                      resource.BlockTime(events);
                      CZulServer::LocalServer.FlushCommandCache(/*replaySaved=*/false);
                    }));
  }
  return best.count();
}

TEST_F(BlockFigures, BlockingTheTimeOfTwiceTheEvents) {
  constexpr int kEvents = 300;
  const double once = InClient(BlockEvents, kEvents);
  const double twice = InClient(BlockEvents, 2 * kEvents);
  const Floor floor{"n events", [once] { return Seconds(once); }};
  Report("BlockTime of a list of 2n events, n = " + std::to_string(kEvents), 2.5 * floor, Seconds(twice));
}

}  // namespace
}  // namespace zul::test
