#include "database/DataSource.h"

#include <algorithm>
#include <system_error>

#include <zul/foundation/CZulODBCException.h>
#include <zul/foundation/CZulRegistry.h>

#include "database/Failure.h"
#include "foundation/Text.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/SettingsStore.h"

namespace zul {
namespace {

constexpr std::string_view kSection = "ODBC";

/// A path may hold characters that would end an attribute of the connection string; a URI need not.
std::string FileURI(std::string_view path) {
  std::string uri = "file://";
  for (const char c : path) {
    const bool reserved = std::string_view(";%?#{}= ").find(c) != std::string_view::npos;
    uri += reserved ? Format("%%%02X", c) : std::string(1, c);
  }
  return uri;
}

/// SQLite would make the file readable by everyone. Its journal gets the permissions that the file has.
void CreatePrivately(const std::string& path) try {
  if (PathExists(path)) return;
  File(path, File::Mode::Update).Close();
  SyncDirectory(DirectoryOf(path));
} catch (const std::system_error& error) {
  throw CZulODBCException(Error::ODBC, sqlstate::kCannotConnect,
                          std::string("Cannot make the database: ") + error.what());
}

std::string Braced(std::string_view value) {
  std::string braced = "{";
  for (const char c : value) braced.append(c == '}' ? 2 : 1, c);
  return braced + '}';
}

bool HasAttribute(std::string connectionString, std::initializer_list<std::string_view> names) {
  std::erase(connectionString, ' ');
  std::ranges::transform(connectionString, connectionString.begin(), FoldCase<char>);
  connectionString.insert(0, 1, ';');
  return std::ranges::any_of(names, [&](std::string_view name) {
    return connectionString.find(';' + std::string(name) + '=') != std::string::npos;
  });
}

bool Mentions(const Diagnostic& failure, std::string_view words) {
  return failure.text.find(words) != std::string::npos;
}

}  // namespace

DataSource::DataSource(std::string connectionString, bool isDefault)
    : m_ConnectionString(std::move(connectionString)), m_IsDefault(isDefault) {}

DataSource DataSource::FromSettings() {
  // Straight from the file: a password does not belong in the settings' cache, which every process shares.
  const SettingsStore settings = SettingsStore::Read(SettingsStore::Root::Machine);
  const auto setting = [&](std::string_view name, const char* fallback) {
    return settings.Get(kSection, name).value_or(fallback);
  };
  std::string source = setting("ODBC Data Source", "");
  if (source.empty() || source == CZulRegistry::GetDefault(CZulRegistry::ODBCDataSource).ToUtf8()) {
    const std::string path = Instance::PathOf(kFileName);
    CreatePrivately(path);
    return {"Driver=SQLite3;JournalMode=WAL;SyncPragma=FULL;Database=" + FileURI(path), /*isDefault=*/true};
  }
  if (source.find('=') == std::string::npos) source.insert(0, "DSN=");
  if (!source.ends_with(';')) source += ';';
  if (!HasAttribute(source, {"uid", "username"})) source += "UID=" + setting("ODBC User ID", "dba") + ';';
  if (!HasAttribute(source, {"pwd", "password"})) source += "PWD=" + Braced(setting("ODBC Password", "pqx"));
  return {std::move(source), /*isDefault=*/false};
}

std::string DataSource::Advice(const Diagnostic& failure) const {
  if (failure.state.starts_with("IM") || Mentions(failure, "Can't open lib")) {
    return m_IsDefault ? "Install the SQLite ODBC driver (libsqliteodbc)"
                       : "Install the driver or define the DSN that \"ODBC Data Source\" names";
  }
  if (failure.state.starts_with("28") || Mentions(failure, "authentication") || Mentions(failure, "password")) {
    return "Correct \"ODBC User ID\" and \"ODBC Password\"";
  }
  if (m_IsDefault) return Format("Restore %s in the instance directory, or move it away to start anew", kFileName);
  return "Start the database or correct \"ODBC Data Source\"";
}

std::string DataSource::Explain(const Diagnostic& failure) const { return Advice(failure) + ": " + failure.text; }

}  // namespace zul
