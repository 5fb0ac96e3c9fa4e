#pragma once

#include <cstdint>
#include <string_view>

#include <zul/foundation/CZulRegistry.h>

#include "platform/SettingsStore.h"

namespace zul::settings {

struct Section {
  SettingsStore::Root root;
  std::string_view name;
};

constexpr Section kMachine{SettingsStore::Root::Machine, ""};
constexpr Section kUser{SettingsStore::Root::User, ""};
constexpr Section kDebug{SettingsStore::Root::Machine, "Debug"};
constexpr Section kExtensions{SettingsStore::Root::Machine, "Extensions"};
constexpr Section kTCPIP{SettingsStore::Root::Machine, "TCPIP"};
constexpr Section kODBC{SettingsStore::Root::Machine, "ODBC"};

/// Each table has its rows in the order of their identifiers.
template <class Id, class Default>
struct Row {
  Id id;
  Section section;
  std::string_view name;
  Default byDefault = {};
};

struct EmptyList {};

using IntRow = Row<CZulRegistry::REGISTRY_INT, int32_t>;
using BoolRow = Row<CZulRegistry::REGISTRY_BOOL, bool>;
using StringRow = Row<CZulRegistry::REGISTRY_STRING, std::string_view>;
using IntListRow = Row<CZulRegistry::REGISTRY_INT_LIST, EmptyList>;
using StringListRow = Row<CZulRegistry::REGISTRY_STRING_LIST, EmptyList>;

constexpr int32_t kNoWindowPosition = INT32_MIN;

constexpr IntRow kInts[] = {
    {CZulRegistry::TCPIPPortNumber, kTCPIP, "TCPIP Port Number", 1492},
    {CZulRegistry::TCPIPMaxRetries, kTCPIP, "TCPIP Max Retries", 5},
    {CZulRegistry::LocalServerLID, kMachine, "Local Server LID", 1},
    {CZulRegistry::NewLocalServerLID, kMachine, "New Local Server LID", 1},
    {CZulRegistry::LocalServerTimeout, kMachine, "Local Server Timeout", 20},
    {CZulRegistry::MessageDisplayLevel, kMachine, "Message Display Level", 0},
    {CZulRegistry::SimulateVersion, kDebug, "Simulate version", 0},
    {CZulRegistry::HeapTrackingLevel, kDebug, "Heap Tracking Level", 0},
    {CZulRegistry::BreakOnMallocValue, kDebug, "Break when malloc value is", 0},
    {CZulRegistry::TraceReferencesToRep, kDebug, "Trace references to rep", 0},
    {CZulRegistry::TraceHandles, kDebug, "Trace handles", 0},
    {CZulRegistry::TemporaryFlags, kDebug, "Temporary Flags", 0},
    {CZulRegistry::ServerSyncInterval, kMachine, "Server Sync Interval", 900},
    {CZulRegistry::ServerWindowX, kUser, "Server Window X", kNoWindowPosition},
    {CZulRegistry::ServerWindowY, kUser, "Server Window Y", kNoWindowPosition},
    {CZulRegistry::HeapBaseAddress, kMachine, "Heap base address", 0},
    {CZulRegistry::HeapSize, kMachine, "Heap size", 0},
    {CZulRegistry::TCPIPStallTimeout, kTCPIP, "TCPIP Stall Timeout", 120},
    {CZulRegistry::TCPIPPeerRequestMegabytes, kTCPIP, "TCPIP Peer Request Megabytes", 32},
};

constexpr BoolRow kBools[] = {
    {CZulRegistry::UseWindowsUserName, kUser, "Use Windows User Name", true},
    {CZulRegistry::MinimizeAtStartup, kMachine, "Minimize at Startup", true},
    {CZulRegistry::RunAsService, kMachine, "Run As Service", false},
    {CZulRegistry::ShowServerIcon, kMachine, "Show the server icon", false},
    {CZulRegistry::BreakOnDeadLocks, kDebug, "Break on Dead Locks", true},
    {CZulRegistry::BreakOnExceptions, kDebug, "Break on Exceptions", false},
    {CZulRegistry::MassiveCorruptionDetection, kDebug, "Massive Corruption Detection", false},
    {CZulRegistry::ShowLeaks, kDebug, "Show Leaks", false},
    {CZulRegistry::SaveQueryText, kDebug, "Save query text in \\Temp", false},
    {CZulRegistry::QueueCommands, kDebug, "Queue commands for background execution", true},
    {CZulRegistry::ReplayQueuedCommands, kDebug, "Replay Queued Commands", true},
};

constexpr StringRow kStrings[] = {
    {CZulRegistry::Win32UserName, kUser, "Win32 User Name"},
    {CZulRegistry::UserName, kUser, "User Name"},
    {CZulRegistry::ProxyUserName, kUser, "Proxy User Name"},
    {CZulRegistry::LastRealUserName, kMachine, "Last Real User Name"},
    {CZulRegistry::LastEffectiveUserName, kMachine, "Last Effective User Name"},
    {CZulRegistry::ServerExecutableFilename, kMachine, "Server Executable Filename", "Server.Exe"},
    {CZulRegistry::ServerPath, kMachine, "Server Path"},
    {CZulRegistry::ServerLogDirectory, kMachine, "Server Log Directory", "Logfiles"},
    {CZulRegistry::TCPIPAddress, kTCPIP, "TCPIP Address", "localhost"},
    {CZulRegistry::ODBCDataSource, kODBC, "ODBC Data Source", "Tolvex Kindrel 4.0"},
};

constexpr IntListRow kIntLists[] = {
    {CZulRegistry::UnusedListOfInts, kDebug, "Unused List of Ints"},
};

constexpr StringListRow kStringLists[] = {
    {CZulRegistry::DLLExecutableNames, kExtensions, "DLL Executable Name"},
    {CZulRegistry::BlockedAddresses, kTCPIP, "IP Addresses from which to block connections"},
    {CZulRegistry::AcceptedAddresses, kTCPIP, "IP Addresses from which to accept connections"},
};

constexpr bool InOrder(const auto& table) {
  int32_t next = 0;
  for (const auto& row : table) {
    if (row.id != next++) return false;
  }
  return true;
}
static_assert(InOrder(kInts) && InOrder(kBools) && InOrder(kStrings) && InOrder(kIntLists) && InOrder(kStringLists));

}  // namespace zul::settings
