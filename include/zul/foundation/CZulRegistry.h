#pragma once

#include <cstdint>

#include <zul/foundation/CZulList.h>
#include <zul/foundation/CZulString.h>

class CZulMemoryBlock;

/// The settings of the instance, which docs/settings.md lists. The first use in any process reads them from their files
/// into a cache that all processes share, and adds the missing ones to the files.
///
/// An identifier that names no setting raises Registry. Trouble with the files raises nothing: a read gives the default
/// and a write is skipped. The settings of the section "Debug" exist only in the cache.
class CZulRegistry {
 public:
  CZulRegistry() = delete;

  enum REGISTRY_INT : int32_t {
    TCPIPPortNumber,
    TCPIPMaxRetries,
    LocalServerLID,
    NewLocalServerLID,
    LocalServerTimeout,
    MessageDisplayLevel,
    SimulateVersion,
    HeapTrackingLevel,
    BreakOnMallocValue,
    TraceReferencesToRep,
    TraceHandles,
    TemporaryFlags,
    ServerSyncInterval,
    ServerWindowX,
    ServerWindowY,
    HeapBaseAddress,
    HeapSize,
    TCPIPStallTimeout,
    TCPIPPeerRequestMegabytes,
  };
  enum REGISTRY_BOOL : int32_t {
    UseWindowsUserName,
    MinimizeAtStartup,
    RunAsService,
    ShowServerIcon,
    BreakOnDeadLocks,
    BreakOnExceptions,
    MassiveCorruptionDetection,
    ShowLeaks,
    SaveQueryText,
    QueueCommands,
    ReplayQueuedCommands,
  };
  enum REGISTRY_STRING : int32_t {
    Win32UserName,
    UserName,
    ProxyUserName,
    LastRealUserName,
    LastEffectiveUserName,
    ServerExecutableFilename,
    ServerPath,
    ServerLogDirectory,
    TCPIPAddress,
    ODBCDataSource,
  };
  enum REGISTRY_INT_LIST : int32_t {
    UnusedListOfInts,
  };
  enum REGISTRY_STRING_LIST : int32_t {
    DLLExecutableNames,
    BlockedAddresses,
    AcceptedAddresses,
  };

  /// Where a setting stands, for telling people what to edit. The section is empty at the top of the file.
  struct Key {
    CZulString file;
    CZulString section;
    CZulString name;
  };

  /// Without `cached`, what the file says now. Cached numbers and flags are read without a lock.
  static int32_t Get(REGISTRY_INT id, bool cached = true);
  static bool Get(REGISTRY_BOOL id, bool cached = true);
  static CZulString Get(REGISTRY_STRING id, bool cached = true);
  static CZulList<int32_t> Get(REGISTRY_INT_LIST id, bool cached = true);
  static CZulList<CZulString> Get(REGISTRY_STRING_LIST id, bool cached = true);

  /// Writes the file. With `alsoCache` every process sees the value at once; without, after the next start.
  static void Set(REGISTRY_INT id, int32_t value, bool alsoCache = true);
  static void Set(REGISTRY_BOOL id, bool value, bool alsoCache = true);
  static void Set(REGISTRY_STRING id, const CZulString& value, bool alsoCache = true);
  static void Set(REGISTRY_INT_LIST id, const CZulList<int32_t>& value, bool alsoCache = true);
  /// In the file, a list ends at its first empty text.
  static void Set(REGISTRY_STRING_LIST id, const CZulList<CZulString>& value, bool alsoCache = true);

  static int32_t GetDefault(REGISTRY_INT id);
  static bool GetDefault(REGISTRY_BOOL id);
  static CZulString GetDefault(REGISTRY_STRING id);
  static void ResetToDefaults();

  static Key GetHKEY(REGISTRY_INT id);
  static Key GetHKEY(REGISTRY_BOOL id);
  static Key GetHKEY(REGISTRY_STRING id);
  static Key GetHKEY(REGISTRY_STRING_LIST id);

  /// Values of the application's own, never cached. A missing one is 0 or empty; of a block, 1,024 bytes are read.
  static int32_t GetInt(const CZulString& section, const CZulString& name, bool perUser);
  static void SetInt(const CZulString& section, const CZulString& name, int32_t value, bool perUser);
  static CZulMemoryBlock GetBinary(const CZulString& section, const CZulString& name, bool perUser);
  static void SetBinary(const CZulString& section, const CZulString& name, const CZulMemoryBlock& value, bool perUser);
  static void DeleteValue(const CZulString& section, const CZulString& name, bool perUser);
};
