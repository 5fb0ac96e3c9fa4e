#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>

#include "Figure.h"
#include "database/DataSource.h"
#include "database/Dialect.h"
#include "database/Odbc.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Queries = ServerTest;

constexpr int kFewEvents = 2'000;
constexpr int kManyEvents = 100'000;
constexpr int kEventsOfAWeek = 56;
/// The week lies among the first events, so that it holds the same events with few and with many stored.
const char* const kWeek =
    "events [start(_Time_Range) between {ts '2027-03-01 00:00:00'} and {ts '2027-03-07 23:59:59'}]";

/// The query's statement straight through ODBC, as a program would write it by hand for its engine: prepared once,
/// then executed, fetched row by row into bound columns and closed.
class BareStatement {
 public:
  explicit BareStatement(const std::string& sql) {
    const std::string source = DataSource::FromSettings().ConnectionString();
    Check(SQLAllocEnv(&m_Environment));
    Check(SQLAllocConnect(m_Environment, &m_Connection));
    Check(SQLDriverConnect(m_Connection, nullptr, OdbcText(source), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    char engine[SQL_MAX_MESSAGE_LENGTH]{};
    Check(SQLGetInfo(m_Connection, SQL_DBMS_NAME, engine, sizeof engine, nullptr));
    const Dialect* dialect = Dialect::Find(engine);
    const std::optional<std::string> adapted = dialect ? dialect->AdaptGenerated(sql) : std::nullopt;
    if (!adapted) throw std::runtime_error("The engine cannot read the statement");
    Check(SQLAllocStmt(m_Connection, &m_Statement));
    Check(SQLPrepare(m_Statement, OdbcText(*adapted), SQL_NTS));
    BindColumns();
  }
  BareStatement(const BareStatement&) = delete;
  ~BareStatement() {
    SQLFreeStmt(m_Statement, SQL_DROP);
    SQLDisconnect(m_Connection);
    SQLFreeConnect(m_Connection);
    SQLFreeEnv(m_Environment);
  }

  /// The number of rows.
  size_t Run() {
    Check(SQLExecute(m_Statement));
    size_t rows = 0;
    while (SQLFetch(m_Statement) != SQL_NO_DATA) ++rows;
    SQLFreeStmt(m_Statement, SQL_CLOSE);
    return rows;
  }

 private:
  struct Cell {
    SQLLEN length = 0;
    char data[256]{};
  };

  static void Check(SQLRETURN result) {
    if (!SQL_SUCCEEDED(result)) throw std::runtime_error("The bare statement failed");
  }

  /// Numbers and times as such, all else as text.
  void BindColumns() {
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(m_Statement, &count));
    m_Cells.resize(count);
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
      SQLSMALLINT type = 0;
      Check(SQLDescribeCol(m_Statement, column, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr));
      const SQLSMALLINT host = type == SQL_INTEGER || type == SQL_SMALLINT           ? SQL_C_SLONG
                               : type == SQL_TYPE_TIMESTAMP || type == SQL_TIMESTAMP ? SQL_C_TIMESTAMP
                                                                                     : SQL_C_CHAR;
      Cell& cell = m_Cells[column - 1];
      Check(SQLBindCol(m_Statement, column, host, cell.data, sizeof cell.data, &cell.length));
    }
  }

  std::vector<Cell> m_Cells;
  SQLHENV m_Environment = nullptr;
  SQLHDBC m_Connection = nullptr;
  SQLHSTMT m_Statement = nullptr;
};

/// Events of the local server with the DIDs from `first` on, each an hour long, 8 a day from 9 o'clock GMT, from
/// 4 January 2027 on, written straight into the database, as a server that has run for years would hold them. The
/// times are reckoned in SQLite's words, since the figures run on the default data source.
void InsertEvents(TestServer& server, int first, int count) {
  const std::string lid = std::to_string(server.InClient([] { return CZulServer::LocalServer.GetServerLID(); }));
  const std::string numbers = "with recursive n(i) as (select " + std::to_string(first) + " union all select i + 1 " +
                              "from n where i < " + std::to_string(first + count - 1) + ") ";
  const std::string start =
      "strftime('%Y-%m-%d %H:%M:%S.000', '2027-01-04 09:00:00', '+' || (i / 8) || ' days', '+' || (i % 8) || "
      "' hours'";
  server.Query(numbers +
               "insert into ZULObjects (OID_Type, OID_LID, OID_DID, Owner_DID, ACL, LastModifierLID, LastModifierDID, "
               "xTimestamp, ConflictTime, Local, _Title, _Time_Range_Start, _Time_Range_Finish, _Completion, "
               "_Priority, _Event_Type) select 16, " +
               lid + ", 1000000 + i, 37, '', " + lid + ", 37, '2027-01-01 10:00:00.000', '2027-01-01 10:00:00.000', " +
               "1, 'Event ' || i, " + start + "), " + start + ", '+1 hours'), 0, 0, 0 from n");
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
  BareStatement bare(query.GetSQL().ToUtf8());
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
