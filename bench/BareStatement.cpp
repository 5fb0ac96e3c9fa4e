/*
 * Connects, prepares and binds once, so that a caller can time Run alone and repeat it. The public
 * constructors delegate to the private one for the connection and then call Prepare, which binds
 * the parameters and the result columns. ODBC keeps the addresses of m_Parameters and m_Cells, so
 * neither may be resized after that.
 */
#include "BareStatement.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "database/DataSource.h"
#include "database/Dialect.h"

namespace zul::test {
namespace {

// A success with information, such as a truncated text, passes as well.
void Check(SQLRETURN result) {
  if (!SQL_SUCCEEDED(result)) throw std::runtime_error("The bare statement failed");
}

}  // namespace

BareStatement::BareStatement() {
  const std::string source = DataSource::FromSettings().ConnectionString();
  Check(SQLAllocEnv(&m_Environment));
  Check(SQLAllocConnect(m_Environment, &m_Connection));
  Check(SQLDriverConnect(m_Connection, nullptr, OdbcText(source), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
}

// The parameters must be in place before Prepare binds their addresses. If Prepare throws, the
// destructor still runs, because the delegated constructor has completed.
BareStatement::BareStatement(const std::string& sql, std::vector<int32_t> parameters) : BareStatement() {
  m_Parameters = std::move(parameters);
  Prepare(sql);
}

BareStatement::BareStatement(const Generated& statement) : BareStatement() {
  char engine[SQL_MAX_MESSAGE_LENGTH]{};
  Check(SQLGetInfo(m_Connection, SQL_DBMS_NAME, engine, sizeof engine, nullptr));
  const Dialect* dialect = Dialect::Find(engine);
  const std::optional<std::string> adapted = dialect ? dialect->AdaptGenerated(statement.sql) : std::nullopt;
  if (!adapted) throw std::runtime_error("The engine cannot read the statement");
  Prepare(*adapted);
}

BareStatement::~BareStatement() {
  // ODBC wants the handles released from the inside out: statement, connection, environment.
  if (m_Statement != nullptr) SQLFreeStmt(m_Statement, SQL_DROP);
  SQLDisconnect(m_Connection);
  SQLFreeConnect(m_Connection);
  SQLFreeEnv(m_Environment);
}

size_t BareStatement::Run() {
  Check(SQLExecute(m_Statement));
  size_t rows = 0;
  // A statement without result columns, such as an update, has no cells and nothing to fetch.
  if (!m_Cells.empty()) {
    while (SQLFetch(m_Statement) != SQL_NO_DATA) ++rows;
  }
  // SQL_CLOSE ends only the cursor. The prepared statement and its bindings stay for the next Run.
  SQLFreeStmt(m_Statement, SQL_CLOSE);
  return rows;
}

void BareStatement::Prepare(const std::string& sql) {
  Check(SQLAllocStmt(m_Connection, &m_Statement));
  Check(SQLPrepare(m_Statement, OdbcText(sql), SQL_NTS));
  for (size_t i = 0; i < m_Parameters.size(); ++i) {
    Check(SQLBindParameter(m_Statement, i + 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &m_Parameters[i], 0,
                           nullptr));
  }
  BindColumns();
}

/// Numbers and times as such, all else as text.
void BareStatement::BindColumns() {
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(m_Statement, &count));
  m_Cells.resize(count);
  for (SQLUSMALLINT column = 1; column <= count; ++column) {
    SQLSMALLINT type = 0;
    Check(SQLDescribeCol(m_Statement, column, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr));
    // For example, a SQL_SMALLINT is widened to a 32-bit integer, while a SQL_DECIMAL arrives as
    // text.
    const SQLSMALLINT host = type == SQL_INTEGER || type == SQL_SMALLINT           ? SQL_C_SLONG
                             : type == SQL_TYPE_TIMESTAMP || type == SQL_TIMESTAMP ? SQL_C_TIMESTAMP
                             : type == SQL_DOUBLE || type == SQL_FLOAT             ? SQL_C_DOUBLE
                                                                                   : SQL_C_CHAR;
    Cell& cell = m_Cells[column - 1];
    Check(SQLBindCol(m_Statement, column, host, cell.data, sizeof cell.data, &cell.length));
  }
}

}  // namespace zul::test
