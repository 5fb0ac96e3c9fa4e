#include <dirent.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <zul/directory/CZulUser.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "Figure.h"
#include "commands/CZulCmdRepT.h"
#include "commands/server/ServiceCommand.h"
#include "servers/SessionStore.h"
#include "support/Listener.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Server = ServerTest;
using Clock = std::chrono::steady_clock;

/// How often the threads of a process have gone to sleep, and the processor time that it has used.
struct Activity {
  uint64_t sleeps = 0;
  Seconds processorTime{};

  Activity operator-(const Activity& before) const {
    return {sleeps - before.sleeps, processorTime - before.processorTime};
  }
  Activity operator+(const Activity& other) const {
    return {sleeps + other.sleeps, processorTime + other.processorTime};
  }
};

uint64_t SleepsOfThread(const std::string& task) {
  std::ifstream status(task + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:")) return std::stoull(line.substr(line.find(':') + 1));
  }
  return 0;
}

Seconds ProcessorTimeOf(const std::string& process) {
  std::ifstream stat(process + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), {});
  // The name in parentheses may hold blanks; user and system time are the 12th and 13th fields after it.
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  for (int skip = 0; skip < 11; ++skip) fields >> field;
  uint64_t user = 0;
  uint64_t system = 0;
  fields >> user >> system;
  return Seconds(static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK)));
}

Activity ActivityOf(uint32_t process) {
  const std::string path = "/proc/" + std::to_string(process);
  Activity activity{.processorTime = ProcessorTimeOf(path)};
  DIR* tasks = opendir((path + "/task").c_str());
  while (const dirent* task = tasks ? readdir(tasks) : nullptr) {
    if (task->d_name[0] != '.') activity.sleeps += SleepsOfThread(path + "/task/" + task->d_name);
  }
  if (tasks) closedir(tasks);
  return activity;
}

Activity ActivityOf(uint32_t client, uint32_t server) { return ActivityOf(client) + ActivityOf(server); }

void EmptyCommand() {
  // The local server has its service already, so the request asks for nothing.
  CZulServerServiceCmd(CZulServer::StartCommand, CZulServer::LocalServer).SendLocal();
}

/// Without a sleep, so that only the server's thread falls asleep meanwhile.
void PauseBusily() {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(2);
  while (Clock::now() < end) {
  }
}

/// Of the client and the server together.
double SleepsPerCommand(uint32_t server, bool pause) {
  const int count = pause ? 300 : 20'000;
  EmptyCommand();
  const Activity before = ActivityOf(getpid(), server);
  for (int i = 0; i < count; ++i) {
    if (pause) PauseBusily();
    EmptyCommand();
  }
  return static_cast<double>((ActivityOf(getpid(), server) - before).sleeps) / count;
}

TEST_F(Server, SleepsOfAnEmptyCommand) {
  StartServer();
  const uint32_t server = m_Server.Id();
  ReportCount("sleeps per empty command, back to back", InClient(SleepsPerCommand, server, /*pause=*/false), 2);
  ReportCount("sleeps per empty command, each after 2 ms", InClient(SleepsPerCommand, server, /*pause=*/true), 2);
}

TEST_F(Server, IdleServerAndListeners) {
  StartServer();
  const uint32_t server = m_Server.Id();
  const Activity idle = InClient(
      [](uint32_t serverProcess) {
        Listener threaded(Notification::All, /*polled=*/false);
        Listener polled(Notification::All, /*polled=*/true);
        CZulNotifyOIDData::NotifyEveryone(Notification::ServerChanged, CZulServer::LocalServer);
        threaded.AwaitCallbacks();
        const Activity before = ActivityOf(getpid(), serverProcess);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // The sleep itself is the one that this thread may take.
        return ActivityOf(getpid(), serverProcess) - before - Activity{.sleeps = 1};
      },
      server);
  ReportCount("sleeps in an idle second, server and two listeners", static_cast<double>(idle.sleeps), 0);
  ReportCount("processor ms in that second", idle.processorTime.count() * 1000, 0);
}

TEST_F(Server, LookUpsOnEveryPath) {
  InClient([] {
    const LID local = CZulServer::GetLocalLID();
    const CZulUser administrator(local, /*did=*/37);
    const PrivateSession session(administrator, administrator);
    Measure("the session's effective user", 10 * kLock, [&] { DoNotOptimize(CZulSession::GetEffectiveUser(local)); });
    Measure("the session's real user", 10 * kLock, [&] { DoNotOptimize(CZulSession::GetRealUser(local)); });
  });
}

/// A repeat of a waiting notification is merged into it, however many wait.
TEST_F(Server, MergingNotifications) {
  InClient([] {
    for (const DID waiting : {1'000, 100'000}) {
      Listener polled(Notification::ObjectChanged, /*polled=*/true);
      for (DID did = 1; did <= waiting; ++did) {
        CZulNotifyOIDData::NotifyEveryone(Notification::ObjectChanged, CZulUser(1, did));
      }
      const CZulUser repeated(1, waiting / 2);
      Measure("post a repeat among " + std::to_string(waiting) + " waiting notifications", 30 * kLock,
              [&] { CZulNotifyOIDData::NotifyEveryone(Notification::ObjectChanged, repeated); });
    }
  });
}

}  // namespace
}  // namespace zul::test
