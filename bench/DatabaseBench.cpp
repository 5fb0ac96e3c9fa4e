/*
 * Sets the library's borrowed statements beside the same kind of SQL run through BareStatement,
 * for a fetch by key, a read of many rows and an update. A last figure takes the borrowing alone
 * and compares it with a lock.
 */
#include <string>
#include <vector>

#include "BareStatement.h"
#include "Figure.h"
#include "database/DatabaseTest.h"
#include "database/statements/ServerStatements.h"
#include "database/statements/SessionStatements.h"
#include "database/statements/TableStatements.h"

namespace zul::test {
namespace {

// Captures copies, since the floor is measured after this function has returned. The statement is
// built outside TimeOf, so connecting and preparing do not count.
Floor Bare(std::string sql, std::vector<int32_t> parameters = {}) {
  return {"sql", [=] {
            BareStatement statement(sql, parameters);
            return TimeOf([&] { DoNotOptimize(statement.Run()); });
          }};
}

std::string TextOf(const SQL& sql) {
  std::string text;
  for (const std::string_view piece : sql.pieces) text += piece;
  return text;
}

using Database = DatabaseTest;

TEST_F(Database, Statements) {
  constexpr DID kServer = 1;
  // The key comes from the first row of the server table.
  const LID lid = m_Database.Borrow<CZulODBCServerTableLoadStatement>().Fetch()->oid.lid;
  Measure("fetch a row by its key", 1.5 * Bare(TextOf(CZulODBCServerFetchStatement::kSQL), {int32_t(lid), kServer}),
          [&] { DoNotOptimize(m_Database.Borrow<CZulODBCServerFetchStatement>().Fetch(lid, kServer)); });

  constexpr int kSessions = 500;
  {
    // The floor reads through a connection of its own, so the rows must be committed before it can
    // count on them.
    Transaction transaction(m_Database);
    for (DID session = 1; session <= kSessions; ++session) {
      m_Database.Borrow<CZulODBCSessionInsertStatement>().Execute(session, 7, 7);
    }
    transaction.Commit();
  }
  Measure("read 500 rows", 1.5 * Bare("select SessionDID from ZulSessions where RealUserDID = ?", {7}), [&] {
    size_t rows = 0;
    m_Database.Borrow<CZulODBCSessionFetchStatement>().ForEachRow(7, 7, [&](DID) { ++rows; });
    DoNotOptimize(rows);
  });

  // The floor writes the same two columns, with the time as a literal where the statement binds it.
  const auto port = [](int32_t value) { return value % 2 + 80; };
  // Counting up makes the port alternate, 81 for write 1 and 80 for write 2, so that successive
  // writes change the value. The floor's `3 - ServerPort` alternates too: 80, -77, 80.
  int32_t writes = 0;
  Measure("change a row outside a transaction",
          1.2 * Bare("update ZULServers set ServerPort = 3 - ServerPort, xTimestamp = '2027-01-05 10:00:00.000' "
                     "where OID_LID = ? and OID_DID = ?",
                     {int32_t(lid), kServer}),
          [&] {
            const CZulDateTime time;
            m_Database.Borrow<CZulODBCServerSetPortStatement>().Execute(port(++writes), time, lid, kServer);
          });

  Measure("borrow a statement and give it back", 20 * kLock, [&] {
    CZulODBCConnection database;  // lives as long as the statement that it lends
    const auto statement = database.Borrow<CZulODBCServerFetchStatement>();
    DoNotOptimize(&statement);
  });
}

}  // namespace
}  // namespace zul::test
