#include "database/Dialect.h"

#include <algorithm>

#include "database/Failure.h"

namespace zul {
namespace {

enum SQLiteCode : int32_t {
  kBusy = 5,
  kLocked = 6,
  kNoMemory = 7,
  kReadOnly = 8,
  kInputOutput = 10,
  kCorrupt = 11,
  kFull = 13,
  kCannotOpen = 14,
  kLockProtocol = 15,
  kConstraint = 19,
  kNotADatabase = 26,
};

std::string_view SQLiteState(const Diagnostic& diagnostic) {
  switch (diagnostic.native) {
    case kBusy:
    case kLocked:
    case kLockProtocol: return sqlstate::kBusy;
    case kNoMemory:
    case kFull: return sqlstate::kFull;
    case kReadOnly: return sqlstate::kReadOnly;
    case kInputOutput:
    case kCorrupt:
    case kCannotOpen:
    case kNotADatabase: return sqlstate::kStorage;
    case kConstraint:
      if (diagnostic.text.find("UNIQUE") != std::string::npos) return sqlstate::kDuplicateKey;
      [[fallthrough]];
    default: return diagnostic.state;
  }
}

std::string_view PostgreSQLState(const Diagnostic& diagnostic) {
  if (diagnostic.state == "23505") return sqlstate::kDuplicateKey;
  if (diagnostic.state.starts_with("08") && diagnostic.state != "08P01") return sqlstate::kConnectionLost;
  if (diagnostic.state.starts_with("57P")) return sqlstate::kConnectionLost;
  return diagnostic.state;
}

constexpr Dialect::Word kSQLiteWords[] = {
    {"$text", "varchar(%) collate nocase"},
    {"$bytes", "blob"},
    {"$clustered", "without rowid"},
    {"$exact", "nullif(quote(%), 'NULL')"},
    {"$unsigned", "%"},
    {"$has_table", "exists (select 1 from sqlite_master where name = '%' collate nocase)"},
};
constexpr std::string_view kSQLiteSetUp[] = {"pragma synchronous = full"};

constexpr Dialect::Word kPostgreSQLWords[] = {
    {"$text", "citext"},
    {"$bytes", "bytea"},
    {"$clustered", ""},
    {"$exact", "%"},
    {"$unsigned", "(0::bigint + %)::bit(32)::integer"},
    {"$has_table", "to_regclass('%') is not null"},
};
constexpr std::string_view kPostgreSQLSetUp[] = {"set client_encoding = 'UTF8'"};
constexpr std::string_view kPostgreSQLSchemaSetUp[] = {"create extension if not exists citext"};

constexpr Dialect kDialects[] = {
    {.engine = Dialect::Engine::SQLite,
     .name = "SQLite",
     .words = kSQLiteWords,
     .connectionSetUp = kSQLiteSetUp,
     .schemaSetUp = {},
     // A transaction that began by reading could not wait for its turn to write.
     .begin = "begin immediate",
     .oneWriter = true,
     .commonState = SQLiteState},
    {.engine = Dialect::Engine::PostgreSQL,
     .name = "PostgreSQL",
     .words = kPostgreSQLWords,
     .connectionSetUp = kPostgreSQLSetUp,
     .schemaSetUp = kPostgreSQLSchemaSetUp,
     .begin = "begin",
     .oneWriter = false,
     .commonState = PostgreSQLState},
};

void Replace(std::string& sql, const Dialect::Word& word) {
  for (size_t start = sql.find(word.name); start != std::string::npos; start = sql.find(word.name, start)) {
    size_t end = start + word.name.size();
    std::string text(word.text);
    if (sql[end] == '(') {
      const size_t argument = end + 1;
      end = sql.find(')', argument) + 1;
      if (const size_t place = text.find('%'); place != std::string::npos) {
        text.replace(place, 1, sql, argument, end - 1 - argument);
      }
    }
    sql.replace(start, end - start, text);
  }
}

}  // namespace

const Dialect* Dialect::Find(std::string_view name) {
  const Dialect* found = std::ranges::find(kDialects, name, &Dialect::name);
  return found != std::end(kDialects) ? found : nullptr;
}

std::string Dialect::Translate(std::string_view sql) const {
  std::string translated(sql);
  for (const Word& word : words) Replace(translated, word);
  return translated;
}

}  // namespace zul
