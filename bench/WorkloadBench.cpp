#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include <zul/calendar/CZulEvent.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSharedHeap.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "BareStatement.h"
#include "Figure.h"
#include "database/FirstRows.h"
#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Workload = ServerTest;

constexpr int kFewEvents = 2'000;
constexpr int kManyEvents = 100'000;
constexpr int kEventsOfADay = 8;
constexpr int kEventsOfAWeek = 7 * kEventsOfADay;
/// Far above the DIDs that the server gives out meanwhile.
constexpr DID kFirstDID = 1'000'000;
/// The week lies among the first events, so that it holds the same events with few and with many stored.
const char* const kWeek =
    "events [start(_Time_Range) between {ts '2027-03-01 00:00:00'} and {ts '2027-03-07 23:59:59'}]";
/// 250 days after that week, which hold as many events as the few.
const char* const kDays =
    "events [start(_Time_Range) between {ts '2027-03-08 00:00:00'} and {ts '2027-11-12 23:59:59'}]";
/// Events are created in a year of their own, outside both queries.
const char* const kFirstCreated = "2040-01-02 09:00";
constexpr int kCreationsPerRun = 40;
constexpr int kCreationRuns = 5;

/// Events of the local server with the DIDs from `first` on, each an hour long, a day's one after another from
/// 9 o'clock GMT, from 4 January 2027 on, written straight into the database, as a server that has run for years would
/// hold them. The times are reckoned in SQLite's words, since the figures run on the default data source.
void InsertEvents(TestServer& server, int first, int count) {
  const std::string lid = std::to_string(server.InClient([] { return CZulServer::LocalServer.GetServerLID(); }));
  const std::string administrator = std::to_string(kAdministratorDID);
  const std::string numbers = "with recursive n(i) as (select " + std::to_string(first) + " union all select i + 1 " +
                              "from n where i < " + std::to_string(first + count - 1) + ") ";
  const std::string start = "strftime('%Y-%m-%d %H:%M:%S.000', '2027-01-04 09:00:00', '+' || (i / " +
                            std::to_string(kEventsOfADay) + ") || ' days', '+' || (i % " +
                            std::to_string(kEventsOfADay) + ") || ' hours'";
  server.Query(numbers +
               "insert into ZULObjects (OID_Type, OID_LID, OID_DID, Owner_DID, ACL, LastModifierLID, LastModifierDID, "
               "xTimestamp, ConflictTime, Local, _Title, _Time_Range_Start, _Time_Range_Finish, _Completion, "
               "_Priority, _Event_Type) select " +
               std::to_string(static_cast<int32_t>(Scope::Event)) + ", " + lid + ", " + std::to_string(kFirstDID) +
               " + i, " + administrator + ", '', " + lid + ", " + administrator +
               ", '2027-01-01 10:00:00.000', '2027-01-01 10:00:00.000', 1, 'Event ' || i, " + start + "), " + start +
               ", '+1 hours'), 0, 0, 0 from n");
}

void LogIn() {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(CZulServer::LocalServer);
  SessionStore::Open({{administrator, administrator}});
}

/// A step's time and that of its floor, each the best of two turns, one after the other, so that a machine that slows
/// down meanwhile slows both alike.
struct Timing {
  double step = 0;
  double floor = 0;
};

Timing InTurn(const std::function<Seconds()>& step, const std::function<Seconds()>& floor) {
  constexpr int kTurns = 2;
  Seconds bestStep = Seconds::max();
  Seconds bestFloor = Seconds::max();
  for (int turn = 0; turn < kTurns; ++turn) {
    bestStep = std::min(bestStep, step());
    bestFloor = std::min(bestFloor, floor());
  }
  return {bestStep.count(), bestFloor.count()};
}

/// The four steps of the workload, each with its floor.
struct Times {
  Timing create;
  Timing readTitle;
  Timing rename;
  Timing query;
};

/// A new one-hour event with its title, stored in one step as a program stores what its user has filled in: the best
/// of a few runs, each of as many events, since every one adds a row. `next` numbers the events, so that none is made
/// twice.
Seconds TimeToCreate(int& next) {
  Seconds best = Seconds::max();
  for (int run = 0; run < kCreationRuns; ++run) {
    const Seconds time = TimeOfOne([&] {
      for (int i = 0; i < kCreationsPerRun; ++i, ++next) {
        const CZulTempEvent draft(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
        const CZulDateTime start =
            At(kFirstCreated) + CZulDateTimeSpan(0, 0, 0, next / kEventsOfADay, next % kEventsOfADay, 0, 0);
        draft.SetDateTime(CZulDateTimeRange(start, CZulDateTimeSpan(0, 0, 0, 0, 1, 0, 0)));
        draft.SetTitle("Created " + std::to_string(next));
        DoNotOptimize(CZulEvent(draft, /*saveAsNew=*/true, /*copyTimeBlocking=*/false));
      }
    });
    best = std::min(best, time / kCreationsPerRun);
  }
  return best;
}

/// `first` numbers the events that this run creates.
Times RunWorkload(int first) {
  LogIn();
  Times times;
  int next = first;
  times.create = InTurn([&] { return TimeToCreate(next); }, kSync.measure);

  CZulQuery week(kWeek, CZulServer::LocalServer);
  const CZulObjectListT<CZulObject> found = week.Execute();
  if (found.size() != kEventsOfAWeek) throw std::runtime_error("The week holds other events");
  week.Parse(/*throwOnError=*/true);
  BareStatement bare(BareStatement::Generated{week.GetSQL().ToUtf8()});
  if (bare.Run() != kEventsOfAWeek) throw std::runtime_error("The bare statement finds other rows");
  times.query = InTurn([&] { return TimeOf([&] { DoNotOptimize(week.Execute()); }); },
                       [&] { return TimeOf([&] { DoNotOptimize(bare.Run()); }); });

  const CZulEvent event(*found.begin());
  times.readTitle = InTurn([&] { return TimeOf([&] { DoNotOptimize(event.GetTitle()); }); }, kLock.measure);
  const CZulString titles[] = {"Review", "Review, moved"};
  int title = 0;
  times.rename = InTurn([&] { return TimeOf([&] { event.SetTitle(titles[title++ % 2]); }); }, kSync.measure);
  return times;
}

struct HeapUse {
  /// Of one event, with the handle that the query's result holds.
  double bytesPerEvent = 0;
  /// Of all events, once the server has cached every object.
  double megabytesOfAll = 0;
  /// Of the heap, in megabytes.
  int heapSize = 0;
};

HeapUse HeapOfEvents() {
  LogIn();
  const auto used = [] { return double(CZulSharedHeap::get_size() - CZulSharedHeap::get_page_overhead()); };
  const double before = used();
  HeapUse use;
  {
    CZulQuery days(kDays, CZulServer::LocalServer);
    const CZulObjectListT<CZulObject> found = days.Execute();
    if (found.size() != kFewEvents) throw std::runtime_error("The days hold other events");
    use.bytesPerEvent = (used() - before) / kFewEvents;
  }
  CZulServer::LocalServer.CacheObjects();
  use.megabytesOfAll = (used() - before) / (1024 * 1024);
  use.heapSize = CZulRegistry::Get(CZulRegistry::HeapSize);
  return use;
}

Floor Measured(const std::string& name, double seconds) {
  return {name, [seconds] { return Seconds(seconds); }};
}

void ReportStored(const std::string& stored, const Times& times) {
  const auto report = [](const std::string& name, const Target& target, const Timing& timing) {
    Report(name, target, Seconds(timing.step), Seconds(timing.floor));
  };
  report("create a one-hour event, " + stored + " stored", 3 * kSync, times.create);
  report("read the title of an event, " + stored + " stored", 40 * kLock, times.readTitle);
  report("rename an event, " + stored + " stored", 3 * kSync, times.rename);
  report("find a week's 56 events of " + stored + " by a query", 3 * Measured("sql", times.query.floor), times.query);
}

// The reference workload of a calendar: one-hour events, eight a day, created, read, renamed and found by the week,
// first among 2,000 events and then among 100,000. No step grows with the number of events stored: the commands touch
// one row, and the query reads its week by the index of starts.
TEST_F(Workload, OneHourEventsEightADay) {
  InsertEvents(m_Server, 0, kFewEvents);
  const Times few = InClient(RunWorkload, 0);
  InsertEvents(m_Server, kFewEvents, kManyEvents - kFewEvents);
  const Times many = InClient(RunWorkload, 2 * kCreationRuns * kCreationsPerRun);
  const HeapUse heap = InClient(HeapOfEvents);

  ReportStored("2,000", few);
  ReportStored("100,000", many);
  Report("create: 100,000 events stored against 2,000", 2 * Measured("2,000", few.create.step),
         Seconds(many.create.step));
  Report("read the title: 100,000 stored against 2,000", 2 * Measured("2,000", few.readTitle.step),
         Seconds(many.readTitle.step));
  Report("rename: 100,000 events stored against 2,000", 2 * Measured("2,000", few.rename.step),
         Seconds(many.rename.step));
  Report("that query with 100,000 events stored, against 2,000", 2 * Measured("2,000", few.query.step),
         Seconds(many.query.step));
  // The default heap holds 100,000 events with room to spare.
  ReportCount("bytes of the shared heap per cached event", heap.bytesPerEvent,
              heap.heapSize * 1024.0 * 1024 / kManyEvents);
  ReportCount("megabytes of the default heap that all events take", heap.megabytesOfAll, heap.heapSize);
}

}  // namespace
}  // namespace zul::test
