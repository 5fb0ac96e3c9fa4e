#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zul {

/// What a driver says about a failure.
struct Diagnostic {
  std::string state;
  std::string text;
  int32_t native = 0;
};

/// All that differs between the engines.
struct Dialect {
  enum class Engine { SQLite, PostgreSQL };

  /// `$name` or `$name(argument)` in our SQL, and the engine's text for it, with "%" for the argument.
  struct Word {
    std::string_view name;
    std::string_view text;
  };

  /// By the name that the driver reports; null for an engine that is not supported.
  static const Dialect* Find(std::string_view name);

  /// Replaces the words:
  /// - `$text(width)`, a column type that compares without regard to case, and `$bytes`, a binary one;
  /// - `$clustered`, after a table whose rows are best stored in the order of their key;
  /// - `$exact(column)`, which selects a double with all its digits;
  /// - `$unsigned(sum)`, which may pass 2^31 on its way into an integer column;
  /// - `$has_table(name)`, a condition.
  std::string Translate(std::string_view sql) const;
  /// A statement made elsewhere, such as a query's, as this engine must read it, in one pass over its tokens, where a
  /// quoted text is one token and is kept as it is. ODBC's time escapes become the stored form of the time, since
  /// the engines read them wrongly or not at all; nothing when another escape is found. PostgreSQL also gets an
  /// empty escape character after a LIKE's pattern, and NULLs first in each ascending item of an ORDER BY and last in
  /// each descending one, as SQLite orders them.
  std::optional<std::string> AdaptGenerated(std::string_view sql) const;

  Engine engine;
  std::string_view name;
  std::span<const Word> words;
  /// Run on every new connection.
  std::span<const std::string_view> connectionSetUp;
  /// Run before the tables are created.
  std::span<const std::string_view> schemaSetUp;
  std::string_view begin;
  /// True when a writer excludes all others.
  bool oneWriter;
  /// The state of Failure.h for what the driver said, or else the driver's own.
  std::string_view (*commonState)(const Diagnostic& diagnostic);
};

/// Just after the quoted text that begins with the quote at `start`, where a doubled quote stands for one; npos when
/// it is never closed. Every engine reads a ' or " text so, unless a letter goes before it, as in PostgreSQL's E'…'.
size_t EndOfQuoted(std::string_view sql, size_t start);

}  // namespace zul
