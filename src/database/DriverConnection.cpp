/*
 * Keeps a connection to the engine usable: it opens it, sends SQL, nests transactions and turns
 * driver errors into exceptions. An execution starts with a Use, which raises a failure the
 * transaction has already met, reopens a closed connection and then, where the engine allows one
 * writer, queues for the turn in the shared OdbcEnvironment. Errors pass through Fail, which
 * closes a lost connection and remembers a transient failure inside a transaction. That memory
 * blocks further work until the outermost Rollback clears it.
 */
#include "database/DriverConnection.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "database/Failure.h"
#include "database/Odbc.h"

namespace zul {
namespace {

constexpr std::chrono::seconds kLongestWaitToWrite{100};
constexpr SQLULEN kLoginSeconds = 10;

/// Without the tags in front, such as "[unixODBC][Driver Manager]", and on one line.
std::string PlainText(std::string_view message) {
  // "[unixODBC][Driver Manager]No such source" becomes "No such source". A bracket that is never
  // closed ends the loop and stays in the text.
  while (message.starts_with('[') && message.find(']') != std::string_view::npos) {
    message.remove_prefix(message.find(']') + 1);
  }
  std::string text(message);
  std::ranges::replace(text, '\n', ' ');
  return text;
}

}  // namespace

// This makes an ODBC 2 environment. In version 3 an update that matches no row would not count as a success.
OdbcEnvironment::OdbcEnvironment(DataSource source) : m_Source(std::move(source)) {
  if (!SQL_SUCCEEDED(SQLAllocEnv(&m_Handle))) {
    throw CZulODBCException(Error::ODBC, sqlstate::kCannotConnect, "The ODBC driver manager does not start");
  }
}

OdbcEnvironment::~OdbcEnvironment() { SQLFreeEnv(m_Handle); }

// A timeout throws before m_Writing is set, so the caller has no turn to give back. The state
// kBusy begins with "40", which Classify counts as transient.
void OdbcEnvironment::AwaitTurnToWrite(std::source_location where) {
  std::unique_lock lock(m_Mutex);
  if (!m_WriterDone.wait_for(lock, kLongestWaitToWrite, [this] { return !m_Writing; })) {
    throw CZulODBCException(Error::ODBC, sqlstate::kBusy, "Another transaction does not end", 0, where);
  }
  m_Writing = true;
}

void OdbcEnvironment::EndTurnToWrite() {
  const std::lock_guard lock(m_Mutex);
  m_Writing = false;
  // One waiter is enough to wake, since only one can take the turn.
  m_WriterDone.notify_one();
}

// The order matters. The stored failure comes first, because reopening in mid-transaction would
// run the remaining statements outside it. The turn comes last, because the destructor does not
// run when this constructor throws, and the turn would then stay taken.
DriverConnection::Use::Use(DriverConnection& connection, bool writes, std::source_location where)
    : m_Connection(connection) {
  if (connection.m_TransactionFailure) connection.m_TransactionFailure->ThrowException();
  if (!connection.m_Handle) connection.Open(where);
  // Within a transaction the turn is already held, and waiting for it again would mean waiting for
  // oneself until the time runs out.
  if (writes && connection.m_Dialect->oneWriter && !connection.m_HasTurnToWrite) {
    connection.m_Environment.AwaitTurnToWrite(where);
    connection.m_HasTurnToWrite = true;
  }
}

DriverConnection::Use::~Use() {
  if (!m_Connection.InTransaction()) m_Connection.ReleaseTurnToWrite();
}

void DriverConnection::ReleaseTurnToWrite() noexcept {
  if (std::exchange(m_HasTurnToWrite, false)) m_Environment.EndTurnToWrite();
}

DriverConnection::DriverConnection(OdbcEnvironment& environment) : m_Environment(environment) {
  Open(std::source_location::current());
}

DriverConnection::~DriverConnection() { Close(); }

void DriverConnection::Open(std::source_location where) {
  // Read before connecting, so that a loss on another connection in the meantime makes this one
  // stale instead of going unnoticed.
  m_LossesAtOpen = m_Environment.losses;
  try {
    Connect(where);
    for (const std::string_view sql : m_Dialect->connectionSetUp) Send(sql, where);
  } catch (const CZulODBCException& failure) {
    // Leaves the handle null even after a half-finished opening, so that the next Use starts
    // afresh. A failed set-up statement is then reported as kCannotConnect, like a failed login.
    Close();
    if (failure.GetSQLState() == sqlstate::kCannotConnect) throw;
    const std::string text = m_Environment.Source().Explain({.state = {}, .text = std::string(failure.GetSQLError())});
    throw CZulODBCException(Error::ODBC, sqlstate::kCannotConnect, text, failure.GetNativeError(), where);
  }
}

void DriverConnection::Connect(std::source_location where) {
  const auto check = [&](SQLRETURN result) {
    if (SQL_SUCCEEDED(result)) return;
    const Diagnostic failure = Diagnose(nullptr);
    const std::string text = m_Environment.Source().Explain(failure);
    throw CZulODBCException(Error::ODBC, sqlstate::kCannotConnect, text, failure.native, where);
  };
  check(SQLAllocConnect(m_Environment.henv(), &m_Handle));
  // The time limit has to be set before the connection is made to apply to it.
  check(SQLSetConnectOption(m_Handle, SQL_LOGIN_TIMEOUT, kLoginSeconds));
  check(SQLDriverConnect(m_Handle, nullptr, OdbcText(m_Environment.Source().ConnectionString()), SQL_NTS, nullptr, 0,
                         nullptr, SQL_DRIVER_NOPROMPT));
  // Open sends the dialect's set-up statements through this handle as soon as Connect returns.
  check(SQLAllocStmt(m_Handle, &m_Scratch));

  char engine[SQL_MAX_MESSAGE_LENGTH]{};
  check(SQLGetInfo(m_Handle, SQL_DBMS_NAME, engine, sizeof engine, nullptr));
  const Dialect* dialect = Dialect::Find(engine);
  if (!dialect) {
    const std::string text = "\"ODBC Data Source\" must name SQLite or PostgreSQL, not " + std::string(engine);
    throw CZulODBCException(Error::ODBC, sqlstate::kCannotConnect, text, 0, where);
  }
  m_Dialect = dialect;
}

// Statements go before the connection they belong to. Their objects stay in the lists, so
// references handed out by Borrow remain valid. The null handle marks the connection as closed,
// and a second call does nothing.
void DriverConnection::Close() noexcept {
  if (!m_Handle) return;
  for (auto& [shape, statements] : m_Statements) {
    for (CZulODBCStatement& statement : statements) statement.Drop();
  }
  if (m_Scratch) SQLFreeStmt(std::exchange(m_Scratch, nullptr), SQL_DROP);
  SQLDisconnect(m_Handle);
  SQLFreeConnect(std::exchange(m_Handle, nullptr));
}

void DriverConnection::CloseIfStale() noexcept {
  if (m_LossesAtOpen != m_Environment.losses) Close();
}

// Statements are found by the address of their shape, so a shape must stay in place while the
// connection exists. Several may exist for one shape, as one can still be in use when the next is
// wanted; a list keeps the earlier ones where they are as it grows.
CZulODBCStatement& DriverConnection::Borrow(const StatementShape& shape, std::source_location where) {
  std::list<CZulODBCStatement>& statements = m_Statements[&shape];
  for (CZulODBCStatement& statement : statements) {
    if (statement.TryBorrow(where)) return statement;
  }
  statements.emplace_back(*this, shape).TryBorrow(where);
  return statements.back();
}

void DriverConnection::Run(std::string_view sql, std::source_location where) {
  const Use use(*this, /*writes=*/true, where);
  Send(sql, where);
}

void DriverConnection::Send(std::string_view sql, std::source_location where) {
  if (!SQL_SUCCEEDED(SQLExecDirect(m_Scratch, OdbcText(sql), static_cast<SQLINTEGER>(sql.size())))) {
    Fail(m_Scratch, where);
  }
  // Closes the cursor but keeps the handle for the next SQL.
  SQLFreeStmt(m_Scratch, SQL_CLOSE);
}

void DriverConnection::Begin(std::source_location where) {
  // The Use is made inside the action, so a second attempt opens the new connection. The depth
  // grows after success only: from 0 "begin" leads to 1, then a savepoint to 2. Savepoints can
  // share a name because the engine takes the innermost.
  Retrying([&] {
    const Use use(*this, /*writes=*/true, where);
    Send(InTransaction() ? "savepoint nested" : m_Dialect->begin, where);
    ++m_Depth;
  });
}

void DriverConnection::Commit(std::source_location where) {
  const Use use(*this, /*writes=*/true, where);
  Send(m_Depth == 1 ? "commit" : "release savepoint nested", where);
  // Done while `use` still lives: at depth 0 its destructor gives up the turn to write. If Send
  // throws, the depth is unchanged and Rollback is still due.
  --m_Depth;
}

// Makes no Use, which would throw the stored failure. An inner level with such a failure sends
// nothing, as the whole transaction must be undone by the outermost one.
void DriverConnection::Rollback() noexcept {
  const auto where = std::source_location::current();
  const bool outermost = m_Depth == 1;
  try {
    if (outermost) {
      if (m_Handle) Send("rollback", where);
    } else if (!m_TransactionFailure) {
      Send("rollback to savepoint nested", where);
      // Rolling back to a savepoint does not remove it, so it is released as well.
      Send("release savepoint nested", where);
    }
  } catch (const CZulODBCException& failure) {
    // Closing is the one sure way left to undo the transaction.
    Close();
    // Levels further out must not go on as if their work were still there; their next Use throws
    // this.
    m_TransactionFailure.emplace(Error::ODBC, sqlstate::kConnectionLost, failure.GetSQLError(),
                                 failure.GetNativeError());
  }
  // From depth 2 to 1 the failure and the turn are kept; from 1 to 0 both are given up.
  if (--m_Depth != 0) return;
  m_TransactionFailure.reset();
  ReleaseTurnToWrite();
}

void DriverConnection::Retrying(const std::function<void()>& action) {
  try {
    action();
  } catch (const CZulODBCException& failure) {
    // In a transaction the earlier statements went down with the connection, so repeating the last
    // one alone would be wrong. A failure of the second attempt goes to the caller.
    if (InTransaction() || failure.GetSQLState() != sqlstate::kConnectionLost) throw;
    action();
  }
}

Diagnostic DriverConnection::Diagnose(void* statement) const {
  char sqlState[SQL_SQLSTATE_SIZE + 1]{};
  char text[SQL_MAX_MESSAGE_LENGTH]{};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLError(SQL_NULL_HENV, m_Handle, statement, reinterpret_cast<SQLCHAR*>(sqlState), &native,
           reinterpret_cast<SQLCHAR*>(text), sizeof text, &length);
  return {sqlState, PlainText(text), native};
}

// A driver that cannot answer counts as alive; the dialect may still recognise the loss from the
// diagnostic.
bool DriverConnection::IsDead() const {
  SQLULEN dead = SQL_CD_FALSE;
  return SQL_SUCCEEDED(SQLGetConnectAttr(m_Handle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

void DriverConnection::Fail(void* statement, std::source_location where) {
  // The diagnostic must be read before Close frees the handles it comes from.
  const Diagnostic diagnostic = Diagnose(statement);
  const std::string_view sqlState = IsDead() ? sqlstate::kConnectionLost : m_Dialect->commonState(diagnostic);
  const CZulODBCException failure(Error::ODBC, sqlState, diagnostic.text, diagnostic.native, where);
  if (sqlState == sqlstate::kConnectionLost) {
    ++m_Environment.losses;
    Close();
  }
  // A deadlock (40001) bars the rest of the transaction, while a duplicate key (23000) lets it go
  // on.
  if (InTransaction() && Classify(failure) == Failure::Transient) m_TransactionFailure = failure;
  failure.ThrowException();
}

}  // namespace zul
