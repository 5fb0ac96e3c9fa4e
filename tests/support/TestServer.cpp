/*
 * Controls a real server process for a test and reads its log and database. Start spawns the
 * program and watches the log for the ready line; Stop and Kill both end in Join, which empties
 * m_Process so that a later Start spawns anew. Queries and clients run in child processes under
 * m_Environment, whose first entry is the instance directory from which PathOf builds its paths.
 */
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <iostream>
#include <stdexcept>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>

#include "database/DriverConnection.h"
#include "database/Odbc.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "servers/CZulSlotConnection.h"
#include "support/Scratch.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

constexpr std::string_view kReady = "The server is ready.";

std::string ColumnText(SQLHSTMT statement, SQLSMALLINT column) {
  std::array<char, 4096> text{};
  SQLLEN length = 0;
  // The buffer holds 4095 characters and the terminator. A missing value is told by its length, so
  // an empty string stays distinct from it.
  SQLGetData(statement, column, SQL_C_CHAR, text.data(), text.size(), &length);
  return length == SQL_NULL_DATA ? "NULL" : text.data();
}

Rows RunQuery(const std::string& sql) {
  OdbcEnvironment environment(DataSource::FromSettings());
  DriverConnection connection(environment);
  SQLHSTMT statement = nullptr;
  SQLAllocStmt(connection.Handle(), &statement);
  if (!SQL_SUCCEEDED(SQLExecDirect(statement, OdbcText(sql), SQL_NTS))) {
    connection.Fail(statement, std::source_location::current());
  }
  SQLSMALLINT columns = 0;
  SQLNumResultCols(statement, &columns);
  Rows rows;
  // A statement without a result, such as an update, has 0 columns and gives no rows. Three
  // columns holding a, no value and 3 give "a|NULL|3".
  while (columns > 0 && SQL_SUCCEEDED(SQLFetch(statement))) {
    std::string& row = rows.emplace_back(ColumnText(statement, 1));
    for (SQLSMALLINT column = 2; column <= columns; ++column) row += "|" + ColumnText(statement, column);
  }
  SQLFreeStmt(statement, SQL_DROP);
  return rows;
}

}  // namespace

std::string ServerProgram() { return JoinPath(DirectoryOf(LibraryPath()), "../bin/zulserver"); }

TestServer::TestServer() : m_Environment{{Instance::kVariable, Instance::Directory()}} {}

TestServer::TestServer(const std::string& name) : m_Environment(OtherInstance(name)) { MakeDirectories(PathOf("")); }

TestServer::~TestServer() {
  // Join empties m_Process here, so the next line does not kill a server that is already gone.
  if (m_Process && !m_Process->IsAlive()) ADD_FAILURE() << "The server has ended by itself, with " << Join();
  if (m_Process) Kill();
  // An exception in flight may not be recorded as a failure yet, so it is asked for separately.
  if (testing::Test::HasFailure() || std::uncaught_exceptions() > 0) {
    std::cout << PathOf(CZulSlotConnection::kLogFile) << ":\n" << Log() << std::flush;
  }
}

void TestServer::Start() {
  if (m_Process) return;
  // The log may hold the ready line of an earlier server. With 500 bytes logged so far, the search
  // starts at offset 500.
  const size_t logged = Log().size();
  m_Process = Process::Spawn(
      {.program = ServerProgram(), .environment = m_Environment, .outputFile = PathOf(CZulSlotConnection::kLogFile)});
  // A server that dies while starting ends the wait at once, instead of at the time limit.
  WaitUntil([&] { return Log().find(kReady, logged) != std::string::npos || !m_Process->IsAlive(); });
  if (!m_Process->IsAlive()) throw std::runtime_error("The server did not start: status " + std::to_string(Join()));
}

void TestServer::Stop() {
  // Without a running server, value() throws std::bad_optional_access.
  m_Process.value().Signal(SIGTERM);
  EXPECT_EQ(Join(), 0) << "is the exit status of the server";
}

void TestServer::Kill() {
  m_Process.value().Kill();
  Join();
}

int TestServer::Join() {
  const int status = m_Process.value().Join();
  m_Process.reset();
  return status;
}

Rows TestServer::Query(const std::string& sql) const { return InChild(m_Environment, RunQuery, sql); }

void TestServer::AwaitWritten() {
  InClient([] {
    const CZulSystemUserScope systemUser;
    // The result is dropped; the query is made for the wait that it brings.
    CZulQuery("events", CZulServer::LocalServer).Execute();
  });
}

std::string TestServer::Log() const { return ReadFile(PathOf(CZulSlotConnection::kLogFile)).value_or(""); }

std::string TestServer::PathOf(const std::string& name) const { return JoinPath(m_Environment.front().second, name); }

}  // namespace zul::test
