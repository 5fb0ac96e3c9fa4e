#include "servers/CZulCommandLog.h"

#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/servers/CZulServer.h>

#include "platform/File.h"
#include "platform/Process.h"
#include "servers/CZulServerOIDRep.h"
#include "servers/EntryFailure.h"
#include "servers/PerServer.h"

using namespace zul;

namespace {

/// Far more than the entry of a change of values or rights needs.
constexpr size_t kRoomPerChange = 64 * 1024;

constinit PerServer<CZulCommandLog> logs;

/// Marks the thread as replaying one server's log.
class Replaying {
 public:
  explicit Replaying(LID lid) : m_LID(lid), m_Outer(std::exchange(m_Innermost, this)) {}
  Replaying(const Replaying&) = delete;
  ~Replaying() { m_Innermost = m_Outer; }

  static bool Includes(LID lid) {
    for (const Replaying* mark = m_Innermost; mark; mark = mark->m_Outer) {
      if (mark->m_LID == lid) return true;
    }
    return false;
  }

 private:
  static thread_local const Replaying* m_Innermost;

  LID m_LID;
  const Replaying* m_Outer;
};

thread_local const Replaying* Replaying::m_Innermost = nullptr;

thread_local const CZulCommandLog::StandIn* innermostStandIn = nullptr;

/// A flag that is set for the time of a scope, under its mutex.
class Raised {
 public:
  Raised(std::mutex& mutex, bool& flag) : m_Mutex(mutex), m_Flag(flag) { Set(true); }
  Raised(const Raised&) = delete;
  ~Raised() { Set(false); }

 private:
  void Set(bool value) {
    const std::lock_guard lock(m_Mutex);
    m_Flag = value;
  }

  std::mutex& m_Mutex;
  bool& m_Flag;
};

/// Lets a test hold the first replay that has something to send: while the file that ZUL_HOLD_REPLAY names exists,
/// the replay creates "<file>.held" and then waits for the file's lock. The file goes then, so no later replay waits.
/// An empty file holds the replay before its first entry; one that holds a number, once it has sent that many and
/// before the last of them leaves the log.
void HoldForTests(size_t sent) {
  static const std::optional<std::string> path = EnvironmentVariable("ZUL_HOLD_REPLAY");
  if (!path) return;
  const std::optional<std::string> count = ReadFile(*path);
  if (!count || (count->empty() ? sent != 0 : std::to_string(sent) != *count)) return;
  AwaitTestHold(*path);
}

enum class Outcome { Done, Conflict, Postponed };

Outcome Send(const CZulLogEntry& entry) {
  try {
    return TryEntry([&] { entry.Replay(); }, entry.Subject()) == Error::Conflict ? Outcome::Conflict : Outcome::Done;
  } catch (const CZulException& failure) {
    CZulManagerClientDump() << "Logged changes are kept, and will be sent later: " << failure.what() << endl;
    return Outcome::Postponed;
  }
}

}  // namespace

CZulCommandLog& CZulCommandLog::Load(LID lid) { return logs.Get(lid); }

void CZulCommandLog::SyncAll() {
  logs.ForEach([](CZulCommandLog& log) { log.Save(); });
}

bool CZulCommandLog::IsReplaying(LID lid) { return Replaying::Includes(lid); }

CZulCommandLog::StandIn::StandIn(LID lid) : m_LID(lid), m_Outer(std::exchange(innermostStandIn, this)) {}

CZulCommandLog::StandIn::~StandIn() { innermostStandIn = m_Outer; }

bool CZulCommandLog::IsStandingIn(LID lid) {
  for (const StandIn* mark = innermostStandIn; mark; mark = mark->m_Outer) {
    if (mark->m_LID == lid) return true;
  }
  return false;
}

bool CZulCommandLog::HoldsEntries(LID lid) {
  try {
    return !Load(lid).IsEmpty();
  } catch (const std::exception&) {
    return false;
  }
}

CZulCommandLog::CZulCommandLog(LID lid)
    : m_LID(lid), m_Journal(JournalKind::Log, Journal::PathFor(JournalKind::Log, lid)) {}

bool CZulCommandLog::IsEmpty() const { return m_Journal.Size() == 0; }

void CZulCommandLog::AddEntry(const CZulLogEntry& entry) {
  if (entry.IsNull()) return;
  m_Journal.Append(entry);
  bool unattended = false;
  {
    const std::lock_guard lock(m_ReplayMutex);
    unattended = !m_Replaying;
  }
  if (!unattended) return;
  const CZulServer server = CZulServer::FindServer(m_LID);
  // A change that stands in for the log while its server is off line waits, with the log, for the server's return.
  if (!server.IsNull() && !IsMarkedOffLine(server)) server.CacheRemoteObjectsService();
}

void CZulCommandLog::MakeRoom() { m_Journal.MakeRoom(kRoomPerChange); }

void CZulCommandLog::Clear() {
  const CZulWriteLock turn(m_Turn);
  m_Journal.DropOldest(m_Journal.Size());
}

void CZulCommandLog::Save() { m_Journal.Sync(); }

bool CZulCommandLog::Replay() {
  if (IsReplaying(m_LID)) return false;
  const CZulWriteLock turn(m_Turn);
  const Replaying mark(m_LID);
  const Raised replaying(m_ReplayMutex, m_Replaying);
  if (!IsEmpty()) HoldForTests(0);
  bool conflict = false;
  // Each entry leaves as soon as it is sent, so that a crash repeats none but the one under way.
  for (size_t sent = 1; !EndsReplay(); ++sent) {
    const Outcome outcome = Send(m_Journal.At(0));
    if (outcome == Outcome::Postponed) break;
    conflict = conflict || outcome == Outcome::Conflict;
    HoldForTests(sent);
    // An entry that is sent again finds itself made already, so a power cut may bring a few back.
    m_Journal.DropOldest(1, Journal::Drop::Lazily);
  }
  m_Journal.SyncFront();
  return conflict;
}

/// An entry added after this has a round to send it.
bool CZulCommandLog::EndsReplay() {
  const std::lock_guard lock(m_ReplayMutex);
  if (!IsEmpty()) return false;
  m_Replaying = false;
  return true;
}
