/*
 * Checks how a repeating series makes its events, in the calling thread or in a worker. A test
 * logs in, builds a base event and a weekly spec upon it, and starts the generation through
 * Series; asking the spec for its count or its events afterwards waits for a worker that is still
 * busy. The tests cover the progress reports, a lock held by the caller, the user a worker acts
 * as, the end of the library while a worker runs, and what each new event takes over from the
 * base.
 */
#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "calendar/EventRepeatSpecRep.h"
#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

using enum Notification;
using Generation = ServerTest;

constexpr bool kPolled = true;
const CZulServer& local = CZulServer::LocalServer;

/// The way SetRepeat reaches the generation, for a series made here.
class Series : public CZulEventRepeatSpec {
 public:
  // The copy stands for the same series as its source, so events generated through a passing
  // Series are found through the original spec.
  explicit Series(const CZulEventRepeatSpec& spec) : CZulEventRepeatSpec(spec) {}
  using CZulEventRepeatSpec::GenerateEvents;
};

void LogInAsAdministrator() {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(local);
  SessionStore::Open({{administrator, administrator}});
}

// Does not log in, so each test does that before it calls this.
CZulEvent EventAt(const std::string& start, const std::string& end) {
  const CZulEvent event(CZulEvent::Meeting, local, CZulACL::NoACL);
  event.SetDateTime(Between(start, end));
  return event;
}

// The count includes the base event: a count of 3 from March 4 gives March 4, 11 and 18.
CZulIntervalEventRepeatSpec Weekly(const CZulEvent& base, int count) {
  const CZulIntervalEventRepeatSpec spec(base, count);
  spec.SetPeriod(CZulEventRepeatSpec::Week);
  spec.SetInterval(1);
  return spec;
}

CZulDateTimeSpan Minutes(int minutes) { return {0, 0, 0, 0, 0, minutes, 0}; }

// Puts the events in order of their starts, so that a test can compare them by index without
// relying on the order of the list.
std::vector<CZulEvent> ByStart(const CZulEventList& events) {
  std::vector<CZulEvent> sorted(events.begin(), events.end());
  std::ranges::sort(sorted, [](const CZulEvent& a, const CZulEvent& b) {
    return a.GetDateTime().GetStart() < b.GetDateTime().GetStart();
  });
  return sorted;
}

TEST_F(Generation, AWorkerReportsItsProgressAndTheSeriesWaitsForIt) {
  InClient([] {
    LogInAsAdministrator();
    const CZulIntervalEventRepeatSpec spec = Weekly(EventAt("2024-01-02 09:00", "2024-01-02 10:00"), 53);
    // Has to exist before the generation starts, or the first line, the one with 0, could be
    // missed.
    Listener progress(LongOperation, kPolled);

    Series(spec).GenerateEvents(/*async=*/true);
    // Asked without any wait in between, so the full count shows that the question itself waits
    // for the worker. The base and 52 weeks more lead from January 2 to December 31.
    EXPECT_EQ(spec.GetEventCount(), 53);
    EXPECT_EQ(spec.GetEndDate(), At("2024-12-31 09:00"));

    Heard heard;
    // The lines may come in over several polls. They are gathered until the one with 100 is last,
    // as that closes the report.
    WaitUntil([&] {
      for (std::string& line : progress.Poll()) heard.push_back(std::move(line));
      return !heard.empty() && heard.back() == "Creating repeating events 100";
    });
    Heard expected{"Creating repeating events 0"};
    // Every new event adds one line and the base is the first event, so the numbers run from 2 to
    // 53 in steps of one.
    for (int percent = 2; percent <= 53; ++percent)
      expected.push_back("Creating repeating events " + std::to_string(percent));
    expected.emplace_back("Creating repeating events 100");
    EXPECT_EQ(heard, expected);
  });
}

TEST_F(Generation, ACallerThatHoldsTheSeriesItselfGetsItsEventsAllTheSame) {
  InClient([] {
    LogInAsAdministrator();
    const CZulIntervalEventRepeatSpec spec = Weekly(EventAt("2024-01-02 09:00", "2024-01-02 10:00"), 4);
    {
      // Holds the series' own lock for reading while the generation is started. A call that waited
      // here for a worker in need of the same lock for writing would never return. The count is
      // therefore asked for after the braces, when the lock is gone.
      const CZulEventRepeatOIDRepReadAccessor data(spec);
      // Declared after the accessor and so released before it, as the mutex belongs to the data
      // that the accessor reaches.
      const CZulReadLock held(data->m_Mutex);
      Series(spec).GenerateEvents(/*async=*/true);
    }
    EXPECT_EQ(spec.GetEventCount(), 4);
  });
}

// The process's login is the administrator's; Ben's thread asks for the events, and the worker makes them as Ben.
TEST_F(Generation, AWorkerActsForItsCallerAndLeavesItLoggedIn) {
  InClient([] {
    LogInAsAdministrator();
    const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
    // The thread is joined in the same statement, so the locals it captures by reference outlive
    // it.
    std::thread([&] {
      {
        const CZulSystemUserScope systemUser;
        SessionStore::Open({{ben, ben}});
      }
      const CZulIntervalEventRepeatSpec spec = Weekly(EventAt("2024-01-02 09:00", "2024-01-02 10:00"), 3);
      Series(spec).GenerateEvents(/*async=*/true);
      ASSERT_EQ(spec.GetEventCount(), 3);
      // Takes in every event of the series, so none may bear the administrator's name, although
      // that is the login of the process.
      for (const CZulEvent& event : spec.GetEvents()) EXPECT_EQ(event.GetLastModifier(), ben);
      EXPECT_EQ(CZulSession::GetEffectiveUser(local.GetServerLID()), ben);
    }).join();
    EXPECT_EQ(CZulSession::GetEffectiveUser(local.GetServerLID()), CZulUser::Administrator(local));
  });
}

// The client ends as soon as the worker has the series; the library's end waits for it.
TEST_F(Generation, TheLibraryEndsOnlyAfterItsWorker) {
  const auto [specLID, specDID] = InClient([] {
    LogInAsAdministrator();
    const CZulIntervalEventRepeatSpec spec = Weekly(EventAt("2024-01-02 09:00", "2024-01-02 10:00"), 120);
    // Nothing is asked of the spec after this but its ids. Asking for the count would wait for the
    // worker, and the client would no longer end while events are being made.
    Series(spec).GenerateEvents(/*async=*/true);
    return std::pair{spec.GetLocationID(), spec.GetDataID()};
  });
  InClient(
      [](LID lid, DID did) {
        LogInAsAdministrator();
        EXPECT_EQ(CZulEventRepeatSpec(lid, did).GetEventCount(), 120);
      },
      specLID, specDID);
}

// Carries ids from the first client to the second, which opens both objects anew after the
// restart. One lid serves the series and the room alike.
struct Made {
  LID lid;
  DID did;
  DID room;
};

// A to-do due the evening before, booked, reminded and blocking a room: each new event is all that at its own time,
// and the room keeps the first event's block where it was.
TEST_F(Generation, EachNewEventTakesItsOwnTimeAndTheLastOneStaysWhereItWas) {
  const Made stored = InClient([] {
    LogInAsAdministrator();
    const CZulEvent base = EventAt("2024-03-04 09:00", "2024-03-04 10:00");
    base.SetEventType(CZulEvent::ToDo);
    // Sixteen hours before the start. Each later event must keep that distance, so the one on
    // March 11 is due on March 10 at 17:00.
    base.SetDueDate(At("2024-03-03 17:00"));
    base.SetReminderOffset(Minutes(15));
    base.SetBookingRange(base.GetDateTime());
    const CZulContact room(local, CZulACL::NoACL);
    room.BlockTime(base);
    const CZulIntervalEventRepeatSpec spec = Weekly(base, 3);
    // Runs in this thread, so all three events exist when the call returns.
    Series(spec).GenerateEvents(/*async=*/false);
    return Made{spec.GetLocationID(), spec.GetDataID(), room.GetDataID()};
  });
  RestartServer();
  InClient(
      [](Made made) {
        LogInAsAdministrator();
        const CZulEventRepeatSpec spec(made.lid, made.did);
        const std::vector<CZulEvent> events = ByStart(spec.GetEvents());
        ASSERT_EQ(events.size(), 3U);
        const std::vector<std::string> days{"2024-03-04", "2024-03-11", "2024-03-18"};
        const std::vector<std::string> eves{"2024-03-03", "2024-03-10", "2024-03-17"};
        for (size_t i = 0; i < events.size(); ++i) {
          const CZulDateTimeRange own = Between(days[i] + " 09:00", days[i] + " 10:00");
          EXPECT_EQ(events[i].GetDateTime(), own) << i;
          EXPECT_EQ(events[i].GetEventType(), CZulEvent::ToDo) << i;
          EXPECT_EQ(events[i].GetDueDate(), At(eves[i] + " 17:00")) << i;
          EXPECT_EQ(events[i].GetBookingRange(), own) << i;
          EXPECT_EQ(events[i].GetReminder(), At(days[i] + " 08:45")) << i;
        }
        const CZulContact room(CZulOID::MakeOID(made.lid, made.room, Scope::Contact));
        // Looks at the room's whole month, so that a block that was moved along instead of added
        // for each event would show as a missing week.
        const CZulList<CZulDateTimeRange> blocks =
            room.GetTimeBlocks(Between("2024-03-01 00:00", "2024-04-01 00:00"), /*blocked=*/true);
        std::vector<CZulDateTimeRange> sorted(blocks.begin(), blocks.end());
        std::ranges::sort(sorted, [](const auto& a, const auto& b) { return a.GetStart() < b.GetStart(); });
        EXPECT_EQ(sorted, (std::vector{Between("2024-03-04 09:00", "2024-03-04 10:00"),
                                       Between("2024-03-11 09:00", "2024-03-11 10:00"),
                                       Between("2024-03-18 09:00", "2024-03-18 10:00")}));
      },
      stored);
}

}  // namespace
}  // namespace zul::test
