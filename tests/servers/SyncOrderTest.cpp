/*
 * Attaches strace to a running server, has a client of a second server create an object on it, and
 * reads the trace to see whether each append to a log file was synced before anything left on a
 * TCP socket. The setup functions run in client processes on one server or the other, while the
 * tracing and the reading belong to the test's own process. The order matters: the user and the
 * introduction come first, every thread must be traced before the object is stored, and the tracer
 * must have ended before its output is read.
 */
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "platform/Process.h"
#include "servers/SessionStore.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

constexpr const char* kPassword = "Four Fjords";
constexpr const char* kTracer = "/usr/bin/strace";

void MakeBergen() { MakeTrustedUser("Ingrid", kPassword); }

// Asking for the LID is more than a check: it introduces B here, so that StoreOnBergen can later
// name B by its LID alone.
void MakeArendal(uint16_t port) {
  const AsAdministrator administrator;
  EXPECT_NE(CZulTCPIPServer("B", kLoopback, port).GetServerLID(), 0U);
  CZulUser::MakeUser(CZulServer::LocalServer, "Arne", /*orExisting=*/false);
}

DID StoreOnBergen(LID bergen) {
  const CZulUser arne = CZulUser::FindUser("Arne", CZulServer::LocalServer);
  SessionStore::Open({{arne, arne}});
  EXPECT_FALSE(CZulSession::AddServer(Server(bergen), "Ingrid", kPassword).IsNull());
  CZulTempObjectTemplate<CZulObject> draft(Scope::Object, Server(bergen), CZulACL::NoACL);
  draft.AddKeywordP(CZulStringKeyword(CZulKeyword::Predefined::Company, "Traced", Server(bergen)));
  return CZulObject(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false).GetDataID();
}

/// Whether every thread of the process has a tracer.
bool IsTraced(uint32_t process) {
  const std::string tasks = "/proc/" + std::to_string(process) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    // Stops at the TracerPid line, or at the end with an empty line. A thread that ended meanwhile
    // thus counts as untraced, and the caller's wait asks again.
    while (std::getline(status, line) && !line.starts_with("TracerPid:")) {
    }
    if (line.empty() || line == "TracerPid:\t0") return false;
  }
  return true;
}

/// What a trace shows of the order of appends to the queue and log files, their syncs, and sends on TCP sockets.
struct Order {
  int sends = 0;
  /// Sends that left while an append had not been synced.
  int early = 0;
  /// Sends that followed an append and its sync.
  int synced = 0;
};

// Append, sync, send gives one send, none early and one synced; append, send, sync gives one early
// and none synced.
Order ReadTrace(const std::string& path) {
  // "1234 pwrite64(9</…/Logfiles/2102/2102.log>, …" and "1234 <... fdatasync resumed>) = 0".
  static const std::regex kCall(R"(^(\d+) +(\w+)\((\d+)<([^>]*)>)");
  // strace splits a call when another thread's call comes between. The resumed half names no file,
  // so the thread's number must lead back to the sync that it began.
  static const std::regex kResumed(R"(^(\d+) +<\.\.\. (\w+) resumed>)");
  const auto isJournal = [](const std::string& file) {
    return file.find("/Logfiles/") != std::string::npos && file.ends_with(".log");
  };
  Order order;
  bool unsynced = false;
  bool syncedSinceSend = false;
  std::map<std::string, bool> syncing;
  std::ifstream trace(path);
  std::string line;
  while (std::getline(trace, line)) {
    std::smatch match;
    if (std::regex_search(line, match, kResumed)) {
      const std::string call = match[2];
      if ((call == "fdatasync" || call == "fsync") && syncing[match[1]]) {
        syncing[match[1]] = false;
        unsynced = false;
        syncedSinceSend = true;
      }
      continue;
    }
    // An unfinished call matches too, so a split send counts once, when it begins.
    if (!std::regex_search(line, match, kCall)) continue;
    const std::string call = match[2];
    const std::string file = match[4];
    if (call == "fdatasync" || call == "fsync") {
      if (!isJournal(file)) continue;
      if (line.find("<unfinished") != std::string::npos) {
        syncing[match[1]] = true;
      } else if (line.ends_with("= 0")) {
        // A sync that returned an error leaves the append unsynced.
        unsynced = false;
        syncedSinceSend = true;
      }
    } else if (file.starts_with("TCP:")) {
      if (call != "sendto" && call != "sendmsg" && call != "write" && call != "writev") continue;
      ++order.sends;
      if (unsynced) ++order.early;
      if (syncedSinceSend) ++order.synced;
      // One sync counts for one send only: a reply sent in two pieces adds two to sends but one to
      // synced.
      syncedSinceSend = false;
    } else if (isJournal(file) && (call.starts_with("pwrite") || call.starts_with("write"))) {
      // A new append cancels an earlier sync.
      unsynced = true;
      syncedSinceSend = false;
    }
  }
  return order;
}

using SyncOrder = PeerServerTest;

// Traced in B's server: a change that another server sends is appended to B's queue, and the queue is synced, before
// a byte of the reply leaves on the socket.
TEST_F(SyncOrder, AChangeIsSyncedBeforeItsReplyIsSent) {
  if (!std::filesystem::exists(kTracer)) GTEST_SKIP() << kTracer << " is missing: scripts/install-packages build";
  m_B.InClient(MakeBergen);
  m_A.InClient(MakeArendal, m_B.Port());
  const std::string tracePath = m_B.PathOf("trace.txt");
  // ReadTrace depends on these options: -f covers all threads and puts their numbers first, and
  // -yy prints the paths and the TCP prefix.
  Process tracer = Process::Spawn({.program = kTracer,
                                   .arguments = {"-f", "-qq", "-yy", "-o", tracePath, "-e",
                                                 "trace=write,writev,pwrite64,pwritev,fdatasync,fsync,sendto,sendmsg",
                                                 "-p", std::to_string(m_B.Id())},
                                   .outputFile = m_B.PathOf("tracer.txt")});
  // Attaching takes time; the wait also ends if strace gives up, which the assertion then reports.
  WaitUntil([&] { return IsTraced(m_B.Id()) || !tracer.IsAlive(); });
  ASSERT_TRUE(tracer.IsAlive()) << "strace may not trace here";

  ASSERT_NE(m_A.InClient(StoreOnBergen, m_B.Lid()), 0U);
  // An interrupt makes strace detach and leaves the server running; joining it ensures that the
  // trace is complete.
  tracer.Signal(SIGINT);
  tracer.Join();

  const Order order = ReadTrace(tracePath);
  // Without this, a trace that shows no sends would pass the next check.
  EXPECT_GT(order.sends, 0);
  EXPECT_EQ(order.early, 0) << "replies sent before their change was synced";
  EXPECT_GE(order.synced, 1) << "the insert's reply, after its sync";
}

}  // namespace
}  // namespace zul::test
