#include <vector>

#include "Figure.h"
#include "database/DataSource.h"
#include "database/DatabaseTest.h"
#include "database/Odbc.h"
#include "database/statements/ServerStatements.h"
#include "database/statements/SessionStatements.h"
#include "database/statements/TableStatements.h"

namespace zul::test {
namespace {

/// One statement straight through ODBC, as a program would write it by hand: prepared and bound once, then executed,
/// fetched row by row and closed.
class BareStatement {
 public:
  BareStatement(const std::string& sql, std::vector<int32_t> parameters) : m_Parameters(std::move(parameters)) {
    const std::string source = DataSource::FromSettings().ConnectionString();
    Check(SQLAllocEnv(&m_Environment));
    Check(SQLAllocConnect(m_Environment, &m_Connection));
    Check(SQLDriverConnect(m_Connection, nullptr, OdbcText(source), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    Check(SQLAllocStmt(m_Connection, &m_Statement));
    Check(SQLPrepare(m_Statement, OdbcText(sql), SQL_NTS));
    for (size_t i = 0; i < m_Parameters.size(); ++i) {
      Check(SQLBindParameter(m_Statement, i + 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &m_Parameters[i], 0,
                             nullptr));
    }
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
    if (!m_Cells.empty()) {
      while (SQLFetch(m_Statement) != SQL_NO_DATA) ++rows;
    }
    SQLFreeStmt(m_Statement, SQL_CLOSE);
    return rows;
  }

 private:
  struct Cell {
    SQLLEN length = 0;
    char data[1024]{};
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
                               : type == SQL_DOUBLE || type == SQL_FLOAT             ? SQL_C_DOUBLE
                                                                                     : SQL_C_CHAR;
      Cell& cell = m_Cells[column - 1];
      Check(SQLBindCol(m_Statement, column, host, cell.data, sizeof cell.data, &cell.length));
    }
  }

  std::vector<int32_t> m_Parameters;
  std::vector<Cell> m_Cells;
  SQLHENV m_Environment = nullptr;
  SQLHDBC m_Connection = nullptr;
  SQLHSTMT m_Statement = nullptr;
};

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
  const LID lid = m_Database.Borrow<CZulODBCServerTableLoadStatement>().Fetch()->oid.lid;
  Measure("fetch a row by its key", 1.5 * Bare(TextOf(CZulODBCServerFetchStatement::kSQL), {int32_t(lid), kServer}),
          [&] { DoNotOptimize(m_Database.Borrow<CZulODBCServerFetchStatement>().Fetch(lid, kServer)); });

  constexpr int kSessions = 500;
  {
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

  const auto port = [](int32_t value) { return value % 2 + 80; };
  int32_t writes = 0;
  Measure("change a row outside a transaction",
          1.2 * Bare("update ZULServers set ServerPort = 3 - ServerPort where OID_LID = ? and OID_DID = ?",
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
