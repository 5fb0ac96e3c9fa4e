#include "database/DataSource.h"

#include <algorithm>
#include <optional>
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
/// Less room than this on the disk of the default database counts as none: opening it makes its journal.
constexpr uint64_t kLeastRoom = 1 << 20;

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

std::string Unbraced(std::string_view value) {
  if (!value.starts_with('{') || !value.ends_with('}') || value.size() < 2) return std::string(value);
  std::string plain;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    plain += value[i];
    if (value[i] == '}') ++i;
  }
  return plain;
}

/// Drivers may repeat what they were given, the password too.
std::string WithoutSecret(std::string text, std::string_view secret) {
  if (secret.empty()) return text;
  for (size_t place = text.find(secret); place != std::string::npos; place = text.find(secret, place)) {
    text.replace(place, secret.size(), "…");
  }
  return text;
}

/// The value of the first of `names` that the connection string has, as written there.
std::optional<std::string> AttributeOf(std::string_view text, std::initializer_list<std::string_view> names) {
  for (size_t start = 0; start < text.size();) {
    const size_t equals = text.find('=', start);
    if (equals == std::string_view::npos) break;
    const size_t value = std::min(text.find_first_not_of(' ', equals + 1), text.size());
    size_t end = value;
    // A braced value may hold ";", and "}}" stands for "}".
    if (text.substr(end).starts_with('{')) {
      for (++end; end < text.size(); ++end) {
        if (text[end] == '}' && !text.substr(end + 1).starts_with('}')) break;
        if (text[end] == '}') ++end;
      }
    }
    end = std::min(text.find(';', end), text.size());
    std::string name(text.substr(start, equals - start));
    std::erase(name, ' ');
    std::ranges::transform(name, name.begin(), FoldCase<char>);
    if (std::ranges::find(names, name) != names.end()) {
      const std::string_view found = text.substr(value, end - value);
      return std::string(found.substr(0, found.find_last_not_of(' ') + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

/// The file, in the instance directory, that holds the database's password: readable by the owner alone, since the
/// settings of an instance shared with a group are the group's to read.
constexpr const char* kPasswordFile = "odbc-password";
constexpr std::string_view kPasswordSetting = "ODBC Password";

[[noreturn]] void CannotKeep(const std::system_error& error) {
  throw CZulODBCException(Error::ODBC, sqlstate::kCannotConnect,
                          std::string("Cannot keep the database password where only the owner of the instance reads "
                                      "it: ") +
                              error.what());
}

/// A password that someone typed into the settings moves into its own file, and leaves the settings.
void MovePasswordOutOfSettings(const SettingsStore& settings) try {
  const std::optional<std::string> typed = settings.Get(kSection, kPasswordSetting);
  if (!typed || !Instance::IsOwnedByThisUser()) return;
  ReplaceFile(Instance::PathOf(kPasswordFile), *typed + '\n', Access::Owner);
  SettingsStore::Update(SettingsStore::Root::Machine,
                        [](SettingsStore& store) { store.Remove(kSection, kPasswordSetting); });
} catch (const std::system_error& error) {
  CannotKeep(error);
}

/// The first line of the file, which is made the owner's alone should its owner have made it readable to others.
std::optional<std::string> StoredPassword() try {
  const std::string path = Instance::PathOf(kPasswordFile);
  if (!PathExists(path)) return std::nullopt;
  const bool owner = Instance::IsOwnedByThisUser();
  File file(path, owner ? File::Mode::Update : File::Mode::Read, Access::Owner);
  std::string text = file.ReadToEnd();
  text.erase(std::min(text.find_first_of("\r\n"), text.size()));
  return text;
} catch (const std::system_error& error) {
  CannotKeep(error);
}

bool Mentions(const Diagnostic& failure, std::string_view words) {
  return failure.text.find(words) != std::string::npos;
}

}  // namespace

DataSource::DataSource(std::string connectionString, bool isDefault, std::string password)
    : m_ConnectionString(std::move(connectionString)), m_Password(std::move(password)), m_IsDefault(isDefault) {}

DataSource DataSource::FromSettings() {
  // Straight from the file: a password does not belong in the settings' cache, which every process shares.
  const SettingsStore settings = SettingsStore::Read(SettingsStore::Root::Machine);
  MovePasswordOutOfSettings(settings);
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
  if (!AttributeOf(source, {"uid", "username"})) source += "UID=" + setting("ODBC User ID", "dba") + ';';
  std::optional<std::string> password = AttributeOf(source, {"pwd", "password"});
  if (!password) {
    std::optional<std::string> secret = settings.Get(kSection, kPasswordSetting);
    if (!secret) secret = StoredPassword();
    password = Braced(secret.value_or("pqx"));
    source += "PWD=" + *password;
  }
  return {std::move(source), /*isDefault=*/false, Unbraced(*password)};
}

std::string DataSource::Advice(const Diagnostic& failure) const {
  if (failure.state.starts_with("IM") || Mentions(failure, "Can't open lib")) {
    return m_IsDefault ? "Install the SQLite ODBC driver (libsqliteodbc)"
                       : "Install the driver or define the DSN that \"ODBC Data Source\" names";
  }
  if (failure.state.starts_with("28") || Mentions(failure, "authentication") || Mentions(failure, "password")) {
    return Format("Correct \"ODBC User ID\" and the password in %s", kPasswordFile);
  }
  if (m_IsDefault) {
    // SQLite takes a full disk for a damaged file, which must not be given up for it.
    if (FreeSpaceAt(Instance::PathOf(kFileName)).value_or(kLeastRoom) < kLeastRoom) {
      return Format("Make room on the disk that holds %s", kFileName);
    }
    return Format("Restore %s in the instance directory, or move it away to start anew", kFileName);
  }
  return "Start the database or correct \"ODBC Data Source\"";
}

std::string DataSource::Explain(const Diagnostic& failure) const {
  return Advice(failure) + ": " + WithoutSecret(failure.text, m_Password);
}

}  // namespace zul
