// How a client finds the server program of its instance, or starts it.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <system_error>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/servers/CZulSession.h>

#include "foundation/Directories.h"
#include "foundation/HeapLifetime.h"
#include "foundation/Messages.h"
#include "foundation/SharedObject.h"
#include "foundation/StringTable.h"
#include "platform/Event.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/ProcessWatch.h"
#include "servers/CZulSlotConnection.h"

using namespace zul;

namespace {

using Clock = std::chrono::steady_clock;

/// A server that exits unannounced may have lost to one that was started otherwise, which gets this long to show.
constexpr std::chrono::seconds kRivalGrace{1};

/// What the server program has made known.
struct Announcement {
  enum Stage { Nothing, Started, Ready };

  void Announce(Stage reached) {
    process = CurrentProcessId();
    stage = reached;
    changed.NotifyAll();
  }

  std::atomic<Stage> stage = Nothing;
  std::atomic<uint32_t> process = 0;
  Condition changed;
};

constinit SharedObject<Announcement> announcement("LOCAL_SERVER_STATE");

/// Waits for the announcements of one process.
class StartWatch {
 public:
  enum class Outcome { Reached, Exited, TimedOut };

  /// Without a process it only waits.
  explicit StartWatch(std::optional<uint32_t> process) {
    if (!process) return;
    m_Watch.emplace(*process, [this] {
      m_Exited = true;
      m_Announcement.changed.NotifyAll();
    });
  }

  Outcome WaitFor(Announcement::Stage stage, Clock::duration limit) {
    const Clock::time_point start = Clock::now();
    for (;;) {
      const Condition::Ticket ticket = m_Announcement.changed.Prepare();
      if (m_Announcement.stage >= stage) return Outcome::Reached;
      if (m_Exited) return Outcome::Exited;
      const Clock::duration left = limit - (Clock::now() - start);
      if (left <= Clock::duration::zero()) return Outcome::TimedOut;
      m_Announcement.changed.WaitFor(ticket, left);
    }
  }

 private:
  Announcement& m_Announcement = announcement.Get();
  std::atomic<bool> m_Exited = false;
  std::optional<ProcessWatch> m_Watch;
};

using Outcome = StartWatch::Outcome;

std::string ServerProgram() {
  const bool besideLibrary = CZulRegistry::Get(CZulRegistry::ServerPath).empty();
  const std::string directory = besideLibrary ? JoinPath(DirectoryOf(LibraryPath()), "../bin") : ServerDirectory();
  return JoinPath(directory, CZulRegistry::Get(CZulRegistry::ServerExecutableFilename).ToUtf8());
}

[[noreturn]] void FailStart(const std::string& reason) {
  ShowMessage({.title = "The local server did not start", .text = reason});
  throw CZulException(Error::InvalidLocalServerUse);
}

/// One client's attempt. Clients take turns, so that only the first starts a server.
class ServerStart {
 public:
  ServerStart() { m_Turn.Lock(File::LockKind::Exclusive); }

  void Run() {
    if (HeapLifetime::HasEnded()) Fail();
    const bool oursToStart = !HeapLifetime::IsServerAlive() && !CZulRegistry::Get(CZulRegistry::RunAsService);
    AwaitStarted(oursToStart ? std::optional(Spawn()) : std::nullopt);
    if (StartWatch(announcement->process).WaitFor(Announcement::Ready, kUnlimited) != Outcome::Reached) Fail();
  }

 private:
  static constexpr Clock::duration kUnlimited = std::chrono::years(1);

  uint32_t Spawn() {
    m_LogStart = File(m_LogPath, File::Mode::Append).Size();
    const Launch launch{.program = ServerProgram(),
                        .environment = {{Instance::kVariable, Instance::Directory()}},
                        .outputFile = m_LogPath,
                        .detached = true};
    return Process::Spawn(launch).Id();
  }

  void AwaitStarted(std::optional<uint32_t> spawned) const {
    const std::chrono::seconds timeout(CZulRegistry::Get(CZulRegistry::LocalServerTimeout));
    const Message notResponding{.title = FindString(StringId::ServerTimeoutTitle),
                                .text = FindString(StringId::ServerTimeout),
                                .offerRetry = true};
    StartWatch watch(spawned);
    Outcome outcome = Outcome::TimedOut;
    while ((outcome = watch.WaitFor(Announcement::Started, timeout)) == Outcome::TimedOut) {
      if (!ShowMessage(notResponding)) throw CZulException(Error::InvalidLocalServerUse);
    }
    if (outcome == Outcome::Reached) return;
    if (StartWatch(std::nullopt).WaitFor(Announcement::Started, kRivalGrace) != Outcome::Reached) Fail();
  }

  [[noreturn]] void Fail() const {
    std::string reason = "The server program has exited.";
    if (m_LogStart) {
      File log(m_LogPath, File::Mode::Read);
      log.Seek(*m_LogStart);
      reason += " It wrote to " + m_LogPath + ":\n" + log.ReadToEnd();
    }
    FailStart(reason);
  }

  File m_Turn{Instance::PathOf("start.lock"), File::Mode::Update};
  const std::string m_LogPath = Instance::PathOf(CZulSlotConnection::kLogFile);
  /// Where the output of the server that we started begins.
  std::optional<uint64_t> m_LogStart;
};

}  // namespace

void CZulSlotConnection::StartLocalServer() {
  if (CZulSession::IsServer()) return;
  if (HasBeenReady()) {
    if (!HeapLifetime::IsServerAlive()) throw CZulException(Error::LocalConnectionBroken);
    return;
  }
  try {
    ServerStart().Run();
  } catch (const std::system_error& error) {
    FailStart(error.what());
  }
}

void CZulSlotConnection::LocalServerStarted() { announcement->Announce(Announcement::Started); }

void CZulSlotConnection::LocalServerReady() { announcement->Announce(Announcement::Ready); }

bool CZulSlotConnection::HasBeenReady() { return announcement->stage == Announcement::Ready; }
