#pragma once

#include "database/CZulODBCConnection.h"

/// The process's pool of database connections. They are all opened at first use; threads that arrive meanwhile wait,
/// and after a failure the next one tries again. An engine that grants fewer makes a smaller pool.
class CZulODBCStaticEnv {
 public:
  CZulODBCStaticEnv() = delete;

  static constexpr size_t kPoolSize = 6;

  /// Closes the connections; while some are in use, the last to be given back does. A later use opens a new pool.
  static void Destroy();

 private:
  friend class CZulODBCConnection;

  /// The connection that the calling thread has, or else a free one. The last `put_connection` frees it.
  static zul::DriverConnection& get_connection(CZulODBCConnection::Kind kind);
  static void put_connection();
  /// Null when the calling thread has none.
  static const zul::DriverConnection* ThreadConnection();
};
