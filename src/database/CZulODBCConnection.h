#pragma once

#include <source_location>
#include <string_view>

#include "database/CZulODBCStatement.h"

namespace zul {
struct Dialect;
class Transaction;
}  // namespace zul

/// The calling thread's connection to the database, taken from the pool for as long as the thread has such a handle.
/// Handles made meanwhile share it, and its transaction. A handle stays in the thread that made it.
class CZulODBCConnection {
 public:
  enum class Kind {
    Pooled,    ///< one of six; the seventh thread waits
    Reserved,  ///< the queue writer's, which no command can keep from it
  };

  /// Raises ODBC, with the reason, when the data source cannot be opened.
  explicit CZulODBCConnection(Kind kind = Kind::Pooled);
  CZulODBCConnection(const CZulODBCConnection&) : CZulODBCConnection() {}
  CZulODBCConnection& operator=(const CZulODBCConnection&) = delete;
  ~CZulODBCConnection();

  template <class Class>
  zul::Borrowed<Class> Borrow(std::source_location where = std::source_location::current()) {
    return zul::Borrowed<Class>(Borrow(zul::Borrowed<Class>::kShape, where));
  }

  /// Runs SQL that is needed once, takes no parameters and selects nothing. It may use the words of the dialect.
  void Run(std::string_view sql, std::source_location where = std::source_location::current());

  bool InTransaction() const;
  /// The same for the calling thread, which need not have a connection and gets none.
  static bool ThreadIsInTransaction();
  const zul::Dialect& GetDialect() const;

 private:
  friend class zul::Transaction;

  CZulODBCStatement& Borrow(const zul::StatementShape& shape, std::source_location where);

  zul::DriverConnection& m_Connection;
};

namespace zul {

/// Undoes what was written during its life, unless it is committed. An inner one is undone alone, and what it commits
/// lasts only if the outer ones commit. After a transient failure nothing works until the outermost has ended.
///
/// On SQLite it excludes all other writers, so take object locks and DIDs first.
class Transaction {
 public:
  explicit Transaction(CZulODBCConnection& database, std::source_location where = std::source_location::current());
  Transaction(const Transaction&) = delete;
  ~Transaction();

  void Commit(std::source_location where = std::source_location::current());

 private:
  DriverConnection& m_Connection;
  bool m_Open = true;
};

}  // namespace zul
