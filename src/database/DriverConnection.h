#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <source_location>
#include <string_view>
#include <unordered_map>

#include <zul/foundation/CZulODBCException.h>

#include "database/CZulODBCStatement.h"
#include "database/DataSource.h"
#include "database/Dialect.h"

namespace zul {

/// What the connections to one data source have in common.
class OdbcEnvironment {
 public:
  explicit OdbcEnvironment(DataSource source);
  OdbcEnvironment(const OdbcEnvironment&) = delete;
  ~OdbcEnvironment();

  void* henv() const { return m_Handle; }
  const DataSource& Source() const { return m_Source; }

  /// Where one writer excludes the others they queue here, because the driver would wait by polling.
  void AwaitTurnToWrite(std::source_location where);
  void EndTurnToWrite();

  /// Counts dropped connections. An engine that dropped one has usually dropped them all.
  std::atomic<uint32_t> losses = 0;

 private:
  DataSource m_Source;
  void* m_Handle = nullptr;
  std::mutex m_Mutex;
  std::condition_variable m_WriterDone;
  bool m_Writing = false;
};

/// One connection of the driver, with its statements and its transaction; used by one thread at a time. When the engine
/// drops it, it is opened again at its next use outside a transaction.
class DriverConnection {
 public:
  /// Lasts for one execution: a write outside a transaction has the turn to write for that long.
  class Use {
   public:
    Use(DriverConnection& connection, bool writes, std::source_location where);
    Use(const Use&) = delete;
    ~Use();

   private:
    DriverConnection& m_Connection;
  };

  explicit DriverConnection(OdbcEnvironment& environment);
  DriverConnection(const DriverConnection&) = delete;
  ~DriverConnection();

  void* Handle() const { return m_Handle; }
  const Dialect& GetDialect() const { return *m_Dialect; }

  CZulODBCStatement& Borrow(const StatementShape& shape, std::source_location where);
  void Run(std::string_view sql, std::source_location where);

  bool InTransaction() const { return m_Depth != 0; }
  void Begin(std::source_location where);
  /// After a failure the transaction is still to be rolled back.
  void Commit(std::source_location where);
  void Rollback() noexcept;

  /// Raises the failure of the last call on `statement`, or on the connection when that is null.
  [[noreturn]] void Fail(void* statement, std::source_location where);
  /// Runs `action`, and once more on a new connection if the old one turns out to be lost outside a transaction.
  void Retrying(const std::function<void()>& action);
  /// For a connection that lay idle: closes it if another has been lost since it was opened.
  void CloseIfStale() noexcept;

 private:
  void Open(std::source_location where);
  void Connect(std::source_location where);
  void Close() noexcept;
  void Send(std::string_view sql, std::source_location where);
  Diagnostic Diagnose(void* statement) const;
  bool IsDead() const;
  void ReleaseTurnToWrite() noexcept;

  OdbcEnvironment& m_Environment;
  const Dialect* m_Dialect = nullptr;
  void* m_Handle = nullptr;
  /// For SQL that belongs to no statement class.
  void* m_Scratch = nullptr;
  uint32_t m_LossesAtOpen = 0;
  std::unordered_map<const StatementShape*, std::list<CZulODBCStatement>> m_Statements;
  int m_Depth = 0;
  bool m_HasTurnToWrite = false;
  /// The engine may have ended the transaction by itself; what follows must not be committed piecemeal.
  std::optional<CZulODBCException> m_TransactionFailure;
};

}  // namespace zul
