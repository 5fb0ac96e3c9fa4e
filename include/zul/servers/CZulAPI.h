#pragma once

#include <cstdint>

/// The front door of the library: an application calls Start before its first request, and Stop when it is done.
class CZulAPI {
 public:
  CZulAPI() = delete;

  /// Returns when the instance's server is ready, and starts it if it is not running. Raises InvalidLocalServerUse when
  /// it cannot be started, and LocalConnectionBroken once the server of this process's heap has ended.
  static void Start();
  /// Ends the library's threads and this process's use of the shared tables. No other thread may be using the library,
  /// but for one that waits on the login prompt: the prompt closes as Cancel first, and Stop returns once it has.
  /// Listeners that are kept meanwhile go on taking notifications, which they are given after the next Start.
  static void Stop();

  static constexpr uint32_t GetProductMajorVersion() { return 4; }
  static constexpr uint32_t GetProductMinorVersion() { return 0; }
  static constexpr uint32_t GetBuildVersion() { return 484; }
  /// Of the formats of streams and commands. Servers work together when their major versions are equal.
  static uint32_t GetCommandMajorVersion();
  static uint32_t GetCommandMinorVersion();
  /// The database schema that this build writes, and the oldest that it opens.
  static uint32_t GetSchemaVersion();
  static uint32_t GetLowestSupportedSchemaVersion();

  /// The part of Start that a login needs: a running server, and CZulServer::LocalServer. Cheap once it has succeeded.
  static void EnsureLocalServerStarted();

 private:
  static void DestroySharedTables();
};
