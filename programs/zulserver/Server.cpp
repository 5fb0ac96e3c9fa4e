#include "Server.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <zul/foundation/CZulException.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>

#include "Log.h"
#include "PeerService.h"
#include "ServerSession.h"
#include "Services.h"
#include "SlotService.h"
#include "TransferSweeper.h"
#include "commands/server/CacheObjectsCommand.h"
#include "database/CZulODBCStaticEnv.h"
#include "database/Schema.h"
#include "directory/EntityTable.h"
#include "foundation/HeapLifetime.h"
#include "platform/Event.h"
#include "platform/Instance.h"
#include "platform/Process.h"
#include "platform/Signals.h"
#include "servers/CZulServerTable.h"
#include "servers/CZulTCPIPConnection.h"
#include "servers/CommandQueue.h"
#include "servers/TransferSweep.h"
#include "types/CZulTypeTable.h"

namespace zul {
namespace {

constinit Event stopRequested;
/// From here on the end of the heap is the server's own doing.
constinit std::atomic<bool> exiting = false;

void WatchStopSignals() {
  WaitForStopSignal();
  CZulServer::SetServerIsGoingDown();
  stopRequested.Set();
}

void TellListeners() {
  try {
    CZulNotifyData::NotifyEveryone(Notification::LocalServerDown);
  } catch (const CZulException& failure) {
    Log("The listeners could not be told: " + Describe(failure));
  }
}

/// All that was acknowledged is in the files, so nothing is saved: the heap can no longer be trusted.
void WatchHeap() {
  HeapLifetime::WaitForEnd();
  if (exiting) return;
  Log("The shared heap was given up.");
  if (CZulServer::ServerIsGoingDown()) std::_Exit(static_cast<int>(Error::LocalConnectionBroken));
  TellListeners();
  RestartProgram();
}

void OpenDatabase() {
  CZulODBCConnection database;
  if (PrepareDatabase(database)) Log("Created the database.");
}

/// Only rows change here, so the tables are loaded afterwards.
void WriteSavedCommands() {
  for (const CZulServer& server : CZulServer::GetServers()) {
    if (server.GetServerLID(/*fetch=*/false) == 0) continue;
    server.LoadCommandCache();
    server.FlushCommandCache(/*replaySaved=*/false);
  }
}

/// What cannot be written now stays in its file for the next start.
void DrainAndSaveCommands() {
  try {
    CommandQueue::WaitUntilWritten();
  } catch (const CZulException& failure) {
    Log("Queued commands could not be written: " + Describe(failure));
  }
  CommandQueue::StopWriter();
  for (const CZulServer& server : CZulServer::GetServers()) {
    if (server.GetServerLID(/*fetch=*/false) != 0) server.SaveCommandCache();
  }
}

/// The copies of other servers' objects, with the copy of their tables that was loaded above, so that no server is
/// asked now and no client writes while the index is filled.
void CacheCopies() {
  for (const CZulServer& server : CZulServer::GetServers()) {
    if (server == CZulServer::LocalServer || server.GetScope() == Scope::ODBCServer ||
        server.GetServerLID(/*fetch=*/false) == 0) {
      continue;
    }
    try {
      CZulServerCacheObjectsCmd(server, /*tablesHere=*/true).Send(CZulServer::GetLocalLID());
      server.CacheBlobs();
    } catch (const CZulException& failure) {
      Log("The copy of the objects of " + server.GetName().ToUtf8() + " is read when first used: " + Describe(failure));
    }
  }
}

/// What earlier lives of the server, and transfers that were never ended, left. A file that a client of this life made
/// meanwhile is younger than the start.
void RemoveLeftTransferFiles(std::chrono::system_clock::time_point start) {
  const int removed =
      RemoveUnusedTransferFiles(std::chrono::duration_cast<std::chrono::seconds>(start.time_since_epoch()).count());
  if (removed > 0) Log("Removed transfer files that nothing names: " + std::to_string(removed) + ".");
}

class Server {
 public:
  void StartUp() {
    CZulSlotConnection::LocalServerStarted();
    OpenDatabase();
    CZulServerTable::LoadFromDatabase();
    m_Session.emplace();
    RemoveLeftTransferFiles(m_Start);
    WriteSavedCommands();
    CommandQueue::StartWriter();
    // The rights of users come from their groups.
    CZulGroupTable::LoadGroups();
    CZulUserTable::LoadUsers();
    CZulTypeTable::LoadTypes();
    // Clients find our objects in the heap, and queries answer from there.
    CZulServer::LocalServer.CacheObjects();
    CacheCopies();

    m_Slots.Open();
    CZulSlotConnection::LocalServerReady();
    for (const CZulServer& server : CZulServer::GetServers()) server.StartService();
    m_Peers.Open();
    m_Sweeper.Start();
  }

  void ShutDown() {
    m_Sweeper.Stop();
    m_Slots.StopRegistration();
    // Whatever waits for another server now fails with a broken connection, which takes that server off line no more.
    CZulRemoteServerConnection::InterruptAll();
    m_Peers.Close();
    TellListeners();
    m_Slots.Close();
    m_Services.StopAll();

    DrainAndSaveCommands();
    CZulServerTable::SaveDIDs();
    m_Session.reset();
    CZulODBCStaticEnv::Destroy();
  }

 private:
  Services m_Services;
  SlotService m_Slots;
  PeerService m_Peers;
  TransferSweeper m_Sweeper;
  std::optional<ServerSession> m_Session;
  /// Whole seconds, as file times count, so that a file made in the second of the start is younger.
  const std::chrono::system_clock::time_point m_Start =
      std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
};

/// Does not unwind, which would wait for threads that may be stuck on the same failure. The files are safe without.
[[noreturn]] void ExitAfter(const std::exception& failure) {
  Log("The server cannot go on: " + Describe(failure));
  const auto* ours = dynamic_cast<const CZulException*>(&failure);
  const auto code = static_cast<int>(ours ? ours->GetType() : Error::OperatingSystem);
  std::_Exit(code != 0 ? code : EXIT_FAILURE);
}

}  // namespace

int RunServer() {
  TakeOverStopSignals();
  LogLibraryMessages();
  std::optional<Server> server;
  try {
    if (!HeapLifetime::ClaimForServer()) {
      Log("Another server is running for " + Instance::Directory() + ".");
      return static_cast<int>(Error::InvalidLocalServerUse);
    }
    std::thread(WatchStopSignals).detach();
    std::thread(WatchHeap).detach();

    server.emplace().StartUp();
    Log("The server is ready.");
    stopRequested.Wait();
    server->ShutDown();
  } catch (const std::exception& failure) {
    ExitAfter(failure);
  }
  server.reset();
  exiting = true;
  HeapLifetime::ReleaseClaim();
  Log("The server has stopped.");
  return EXIT_SUCCESS;
}

}  // namespace zul
