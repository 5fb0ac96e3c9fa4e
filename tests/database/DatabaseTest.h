/*
 * Gives database tests a connection that PrepareDatabase has already set up, and shortcuts that
 * run any query and read its first column as text. Tests can thus state the expected contents of
 * tables as plain strings.
 */
#pragma once

#include <string>
#include <vector>

#include <zul/foundation/CZulODBCException.h>

#include "database/CZulODBCConnection.h"
#include "database/Schema.h"
#include "support/Test.h"

namespace zul::test {

struct Select : GeneratedStatement {
  using Row = Text<2000, std::string>;
};

/// The first column of each row, as text.
inline std::vector<std::string> ColumnOf(CZulODBCConnection& database, const std::string& sql) {
  std::vector<std::string> column;
  database.Borrow<Select>().ForEachRow(sql, [&](const std::string& text) { column.push_back(text); });
  return column;
}

inline std::string ValueOf(CZulODBCConnection& database, const std::string& sql) {
  // A query without a row makes value() throw, so the test fails instead of comparing an empty
  // text.
  return database.Borrow<Select>().Fetch(sql).value();
}

CZulODBCException FailureOf(auto&& action) {
  try {
    action();
  } catch (const CZulODBCException& failure) {
    return failure;
  }
  // Reached only if the action threw nothing; exceptions of other types pass through uncaught.
  throw std::logic_error("The database did not refuse");
}

/// A new database with its first rows.
class DatabaseTest : public testing::Test {
 protected:
  DatabaseTest() { PrepareDatabase(m_Database); }

  std::vector<std::string> Column(const std::string& sql) { return ColumnOf(m_Database, sql); }
  std::string Value(const std::string& sql) { return ValueOf(m_Database, sql); }

  CZulODBCConnection m_Database;
};

}  // namespace zul::test
