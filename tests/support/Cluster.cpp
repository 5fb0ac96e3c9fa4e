/*
 * Gives test instances databases of their own on a PostgreSQL cluster that an environment variable
 * names. GiveOwnDatabase creates the database, leaves a mark file under the test directory and
 * writes the instance's settings to point at it. DropDatabases later goes by those marks, so the
 * directory must still exist when it runs.
 */
#include "support/Cluster.h"

#include <fstream>
#include <stdexcept>

#include "database/Odbc.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "support/Scratch.h"

namespace zul::test {

std::optional<std::string> Cluster() { return EnvironmentVariable("ZUL_TEST_POSTGRESQL"); }

void Administer(const std::string& sql) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  SQLHSTMT statement = nullptr;
  SQLAllocEnv(&environment);
  SQLAllocConnect(environment, &connection);
  // Without a cluster, value() throws.
  const std::string source = Cluster().value() + ";Database=postgres;UID=dba;PWD=pqx";
  const bool done = SQL_SUCCEEDED(SQLDriverConnect(connection, nullptr, OdbcText(source), SQL_NTS, nullptr, 0, nullptr,
                                                   SQL_DRIVER_NOPROMPT)) &&
                    SQL_SUCCEEDED(SQLAllocStmt(connection, &statement)) &&
                    SQL_SUCCEEDED(SQLExecDirect(statement, OdbcText(sql), SQL_NTS));
  std::string said;
  if (!done) {
    SQLCHAR state[6] = {};
    SQLCHAR text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // The diagnostics belong to the handles, so they are fetched before these are freed. If
    // connecting failed, the statement is still null and the connection's error is given.
    if (SQL_SUCCEEDED(SQLError(environment, connection, statement, state, &native, text, sizeof text, &length))) {
      said =
          std::string(" (") + reinterpret_cast<const char*>(state) + ": " + reinterpret_cast<const char*>(text) + ")";
    }
  }
  SQLDisconnect(connection);
  SQLFreeConnect(connection);
  SQLFreeEnv(environment);
  if (!done) throw std::runtime_error("The cluster refused: " + sql + said);
}

void GiveOwnDatabase(const std::string& testDirectory, const std::string& instance) {
  if (!Cluster()) return;
  const std::string name = FileNameOf(testDirectory) + "-" + instance;
  const std::string marks = JoinPath(testDirectory, folder::kDatabases);
  // The mark makes a second call for the same instance return early.
  if (PathExists(JoinPath(marks, name))) return;
  // The quotes are needed because the name contains a hyphen.
  Administer("create database \"" + name + '"');
  MakeDirectories(marks);
  // Written after Administer, which throws on failure, so a database that could not be created
  // leaves no mark.
  std::ofstream{JoinPath(marks, name)};

  const std::string home = JoinPath(JoinPath(testDirectory, folder::kInstances), instance);
  MakeDirectories(home);
  SettingsStore settings("");
  settings.Set("ODBC", "ODBC Data Source", *Cluster() + ";Database=" + name);
  ReplaceFile(JoinPath(home, FileNameOf(SettingsStore::PathOf(SettingsStore::Root::Machine))), settings.Text());
}

void DropDatabases(const std::string& testDirectory) {
  for (const std::string& name : ListDirectory(JoinPath(testDirectory, folder::kDatabases))) {
    // Force ends sessions still open on the database, which would otherwise make the drop fail.
    Administer("drop database \"" + name + "\" with (force)");
  }
}

}  // namespace zul::test
