#include "database/Dialect.h"

#include <algorithm>
#include <utility>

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
// A site may make a backslash escape the quote that follows it, but the check of a query's statement, and the pass that
// adapts it, read a quoted text as the standard does.
constexpr std::string_view kPostgreSQLSetUp[] = {"set client_encoding = 'UTF8'",
                                                 "set standard_conforming_strings = on"};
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

/// `pattern` with "9" for any digit.
bool HasForm(std::string_view text, std::string_view pattern) {
  return text.size() == pattern.size() && std::ranges::equal(text, pattern, [](char c, char form) {
           return form == '9' ? c >= '0' && c <= '9' : c == form;
         });
}

/// The stored form of a time in an ODBC escape such as "{ts'1998-11-24 14:05:09.000'}", and the escape's length.
std::optional<std::pair<std::string, size_t>> StoredTime(std::string_view sql) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t letters = 1;
  const size_t quote = sql.find('\'', letters);
  const size_t end = sql.find('\'', quote + 1);
  if (quote == std::string_view::npos || end == std::string_view::npos) return std::nullopt;
  const size_t brace = sql.find_first_not_of(kBlanks, end + 1);
  if (brace == std::string_view::npos || sql[brace] != '}') return std::nullopt;
  std::string_view kind = sql.substr(letters, quote - letters);
  kind = kind.substr(0, kind.find_last_not_of(kBlanks) + 1);
  const std::string_view text = sql.substr(quote + 1, end - quote - 1);

  std::string stored;
  if (kind == "d" && HasForm(text, "9999-99-99")) {
    stored = std::string(text) + " 00:00:00.000";
  } else if (kind == "t" && HasForm(text, "99:99:99")) {
    stored = "0001-01-01 " + std::string(text) + ".000";  // where a time of day alone is stored
  } else if (kind == "ts" && HasForm(text, "9999-99-99 99:99:99")) {
    stored = std::string(text) + ".000";
  } else if (kind == "ts" && HasForm(text, "9999-99-99 99:99:99.999")) {
    stored = text;
  } else {
    return std::nullopt;
  }
  return std::pair{'\'' + stored + '\'', brace + 1};
}

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsWord(std::string_view word, std::string_view lower) {
  return std::ranges::equal(word, lower, [](char c, char l) { return (c >= 'A' && c <= 'Z' ? c | 0x20 : c) == l; });
}

/// The pass of AdaptGenerated. An ORDER BY's items end at a comma or a parenthesis of the ORDER BY's own depth, and at
/// the end of the text.
class GeneratedText {
 public:
  GeneratedText(std::string_view sql, bool likePostgreSQL) : m_SQL(sql), m_PostgreSQL(likePostgreSQL) {}

  std::optional<std::string> Adapt() {
    while (m_Next < m_SQL.size()) {
      const char c = m_SQL[m_Next];
      if (c == '\'' || c == '"') {
        Quoted(c);
      } else if (c == '{') {
        if (!Escape()) return std::nullopt;
      } else if (IsWordCharacter(c)) {
        Word();
      } else if (IsBlank(c)) {
        m_Text += c;
        ++m_Next;
      } else {
        Other(c);
      }
    }
    EndItem();
    return std::move(m_Text);
  }

 private:
  void Quoted(char quote) {
    const size_t end = std::min(EndOfQuoted(m_SQL, m_Next), m_SQL.size());
    Emit(m_SQL.substr(m_Next, end - m_Next));
    m_Next = end;
    if (m_PostgreSQL && quote == '\'' && IsWord(m_LastWord, "like")) m_Text += " escape ''";
    m_LastWord = {};
  }

  bool Escape() {
    const auto time = StoredTime(m_SQL.substr(m_Next));
    if (!time) return false;
    Emit(time->first);
    m_Next += time->second;
    m_LastWord = {};
    return true;
  }

  void Word() {
    size_t end = m_Next;
    while (end < m_SQL.size() && IsWordCharacter(m_SQL[end])) ++end;
    const std::string_view word = m_SQL.substr(m_Next, end - m_Next);
    m_Next = end;
    if (IsWord(word, "by") && IsWord(m_LastWord, "order") && m_OrderDepth < 0) {
      m_OrderDepth = m_Depth;
      Emit(word);
      m_ItemEnd = std::string::npos;
    } else {
      Emit(word);
    }
    m_LastWord = word;
  }

  void Other(char c) {
    if ((c == ',' && m_Depth == m_OrderDepth) || (c == ')' && m_Depth == m_OrderDepth)) EndItem();
    if (c == ')' && m_Depth == m_OrderDepth) m_OrderDepth = -1;
    if (c == '(') ++m_Depth;
    if (c == ')') --m_Depth;
    Emit(std::string_view(&c, 1));
    ++m_Next;
    m_LastWord = {};
  }

  void Emit(std::string_view token) {
    m_Text += token;
    if (m_OrderDepth >= 0 && m_Depth >= m_OrderDepth && token != ",") {
      m_ItemEnd = m_Text.size();
      const bool direction = m_Depth == m_OrderDepth && (IsWord(token, "asc") || IsWord(token, "desc"));
      if (m_Depth == m_OrderDepth) m_ItemDescending = IsWord(token, "desc");
      if (!direction) m_ExpressionEnd = m_Text.size();
    }
  }

  /// The NULLs of the item that ends here go where SQLite puts them. On SQLite, the item compares its texts without
  /// regard to case, as the columns do: a value made of a column, such as max(StringValue), has no collation there.
  void EndItem() {
    if (m_OrderDepth < 0 || m_ItemEnd == std::string::npos) return;
    if (m_PostgreSQL) {
      m_Text.insert(m_ItemEnd, m_ItemDescending ? " nulls last" : " nulls first");
    } else {
      m_Text.insert(std::min(m_ExpressionEnd, m_ItemEnd), " collate nocase");
    }
    m_ItemEnd = std::string::npos;
    m_ExpressionEnd = std::string::npos;
    m_ItemDescending = false;
  }

  std::string_view m_SQL;
  bool m_PostgreSQL;
  std::string m_Text;
  size_t m_Next = 0;
  std::string_view m_LastWord;
  int m_Depth = 0;
  /// The depth of the ORDER BY whose items are being read, or -1.
  int m_OrderDepth = -1;
  /// Where the item read so far ends in the text, or npos before its first token.
  size_t m_ItemEnd = std::string::npos;
  /// Where it ends without its direction.
  size_t m_ExpressionEnd = std::string::npos;
  bool m_ItemDescending = false;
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

size_t EndOfQuoted(std::string_view sql, size_t start) {
  const char quote = sql[start];
  for (size_t end = sql.find(quote, start + 1); end != std::string_view::npos; end = sql.find(quote, end + 2)) {
    if (end + 1 == sql.size() || sql[end + 1] != quote) return end + 1;
  }
  return std::string_view::npos;
}

const Dialect* Dialect::Find(std::string_view name) {
  const Dialect* found = std::ranges::find(kDialects, name, &Dialect::name);
  return found != std::end(kDialects) ? found : nullptr;
}

std::optional<std::string> Dialect::AdaptGenerated(std::string_view sql) const {
  return GeneratedText(sql, engine == Engine::PostgreSQL).Adapt();
}

std::string Dialect::Translate(std::string_view sql) const {
  std::string translated(sql);
  for (const Word& word : words) Replace(translated, word);
  return translated;
}

}  // namespace zul
