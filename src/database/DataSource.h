#pragma once

#include <string>
#include <string_view>

#include "database/Dialect.h"

namespace zul {

/// Where the database is, and who we are there.
class DataSource {
 public:
  /// The default database, in the instance directory.
  static constexpr const char* kFileName = "zul.db";

  /// From "ODBC Data Source", "ODBC User ID" and "ODBC Password". Makes the default database's file when it is meant
  /// and missing.
  static DataSource FromSettings();

  /// May hold the password, so it belongs in no message.
  const std::string& ConnectionString() const { return m_ConnectionString; }

  /// What to do about a failure to connect, followed by the driver's words.
  std::string Explain(const Diagnostic& failure) const;

 private:
  DataSource(std::string connectionString, bool isDefault, std::string password = {});

  std::string Advice(const Diagnostic& failure) const;

  std::string m_ConnectionString;
  std::string m_Password;
  bool m_IsDefault;
};

}  // namespace zul
