#include <stdexcept>
#include <string>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>

#include "BareStatement.h"
#include "Figure.h"
#include "database/FirstRows.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Queries = ServerTest;

constexpr int kFewEvents = 2'000;
constexpr int kManyEvents = 100'000;
constexpr int kEventsOfADay = 8;
constexpr int kEventsOfAWeek = 7 * kEventsOfADay;
/// Far above the DIDs that the server gives out meanwhile.
constexpr DID kFirstDID = 1'000'000;
/// The week lies among the first events, so that it holds the same events with few and with many stored.
const char* const kWeek =
    "events [start(_Time_Range) between {ts '2027-03-01 00:00:00'} and {ts '2027-03-07 23:59:59'}]";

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

Seconds TimeOfTheWeek() {
  LogIn();
  CZulQuery query(kWeek, CZulServer::LocalServer);
  if (query.Execute().size() != kEventsOfAWeek) throw std::runtime_error("The week holds other events");
  return TimeOf([&] { DoNotOptimize(query.Execute()); });
}

struct WithMany {
  Seconds query;
  Seconds bare;
};

WithMany TimesOfTheWeek() {
  const Seconds withQuery = TimeOfTheWeek();
  CZulQuery query(kWeek, CZulServer::LocalServer);
  query.Parse(/*throwOnError=*/true);
  BareStatement bare(BareStatement::Generated{query.GetSQL().ToUtf8()});
  if (bare.Run() != kEventsOfAWeek) throw std::runtime_error("The bare statement finds other rows");
  return {.query = withQuery, .bare = TimeOf([&] { DoNotOptimize(bare.Run()); })};
}

// A query costs a few times its statement, for the command's round trip and each object's check of its cache, and
// stays near that cost whatever the number of events stored, since the statement reads them by the index of starts.
TEST_F(Queries, OneWeekOfEvents) {
  InsertEvents(m_Server, 0, kFewEvents);
  const Seconds withFew = InClient(TimeOfTheWeek);
  InsertEvents(m_Server, kFewEvents, kManyEvents - kFewEvents);
  const WithMany withMany = InClient(TimesOfTheWeek);
  const Floor bare{"sql", [seconds = withMany.bare] { return seconds; }};
  Report("find a week's 56 events of 100,000 by a query", 3 * bare, withMany.query);
  const Floor few{"2,000", [withFew] { return withFew; }};
  Report("that query with 100,000 events stored, against 2,000", 2 * few, withMany.query);
}

}  // namespace
}  // namespace zul::test
