// Eight clients work on two servers that know each other, while clients and servers are killed with -9 at random and
// started again. Each client notes in a file of its own what was acknowledged; once all is stopped, synchronised and
// settled, the servers' rows must hold all of it, once, with no DID given twice. Every wait has a bound, and a wait
// that runs out fails the run with what it waited for.
//
// ZUL_CRASH_SEED plays another run and ZUL_CRASH_KILLS a longer one; `make crash` runs the long form.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "crash/HarnessClient.h"
#include "servers/Journal.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 8;
/// The run that the test suite plays.
constexpr uint32_t kShortSeed = 1;
constexpr int kShortKills = 40;
/// For one step of the run, such as a client's next acknowledgement or a server's start.
constexpr std::chrono::seconds kStepBound = 60s;

constexpr std::string_view kReady = "The server is ready.";

/// Returns when `condition` holds; after `bound`, fails the run with what it waited for.
void Within(std::chrono::seconds bound, const std::string& what, const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + bound;
  while (!condition()) {
    if (Clock::now() > deadline) {
      throw std::runtime_error("Waited " + std::to_string(bound.count()) + " s for " + what + " in vain.");
    }
    std::this_thread::sleep_for(5ms);
  }
}

int Occurrences(const std::string& text, std::string_view part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

void MakeLabel() { LocalType("Label", Scope::StringType); }

/// The other server, whose types it loads, and which it replays its log to and copies whole each second.
void Introduce(std::string name, uint16_t port) {
  const CZulSystemUserScope systemUser;
  const CZulTCPIPServer peer(CZulString(name.c_str()), kLoopback, port);
  EXPECT_NE(peer.GetServerLID(), 0U);
  peer.LoadRemoteTables(/*force=*/true);
  peer.SetSyncEverything(true, /*updateNow=*/false);
  peer.SetSyncInterval(1);
}

std::string LogPath(LID peer) { return Journal::PathFor(JournalKind::Log, peer); }

/// A run is refused when an object of its answer comes into conflict meanwhile, as the changes that a log replays
/// then make them; the next run leaves that object out.
void Synchronise(LID peer) {
  const CZulSystemUserScope systemUser;
  if (!Server(peer).AttemptToGoOnline()) return;
  Within(kStepBound, "a synchronisation with " + std::to_string(peer) + " that no new conflict refuses", [&] {
    try {
      Server(peer).CacheRemoteObjects();
      return true;
    } catch (const CZulException& refusal) {
      if (refusal.GetType() != Error::Conflict) throw;
      return false;
    }
  });
}

struct Settings {
  uint32_t seed;
  int kills;
};

Settings FromEnvironment() {
  const char* seed = std::getenv("ZUL_CRASH_SEED");
  const char* kills = std::getenv("ZUL_CRASH_KILLS");
  return {seed ? static_cast<uint32_t>(std::stoul(seed)) : kShortSeed, kills ? std::stoi(kills) : kShortKills};
}

using Key = std::pair<LID, DID>;

std::string NameOf(const Key& key) { return std::to_string(key.second) + "@" + std::to_string(key.first); }

Key KeyOf(const std::string& row) {
  const size_t bar = row.find('|');
  return {static_cast<LID>(std::stoul(row.substr(0, bar))), static_cast<DID>(std::stoul(row.substr(bar + 1)))};
}

/// What a stopped server's rows hold of the run.
struct Stored {
  std::set<Key> objects;
  std::map<Key, std::vector<std::string>> labels;
  std::set<std::pair<Key, Key>> references;
  std::set<Key> repeats;
  std::map<Key, std::string> blobSizes;
  std::set<Key> conflicts;
  int refusals = 0;
  /// How often each reason of a refusal was logged.
  std::map<std::string, int> reasons;
  /// The replayed changes that the log refused, by object and operation, and how many of them no missing change has
  /// yet been put down to.
  std::map<std::pair<Key, std::string>, int> refused;
};

class CrashHarness : public PeerServerTest {
 protected:
  struct Worker {
    int client = 0;
    PeerServer* server = nullptr;
    LID away = 0;
    std::string notes;
    std::optional<Child<int>> child;
    int lives = 0;
    /// The server's starts, as its log counts them, when this life began.
    int serverStarts = 0;
    /// How far the file has been read, and the acknowledgements found there.
    size_t counted = 0;
    int acknowledged = 0;
  };

  void SetUp() override {
    // As a service, only the harness starts servers: a client that finds none waits for one.
    for (PeerServer* server : {&m_A, &m_B}) {
      InChild(server->GetEnvironment(), [] { CZulRegistry::Set(CZulRegistry::RunAsService, true, false); });
    }
    for (PeerServer* server : {&m_A, &m_B}) server->InClient(MakeLabel);
    m_A.InClient(Introduce, std::string("B"), m_B.Port());
    m_B.InClient(Introduce, std::string("A"), m_A.Port());
    m_LogPaths = {m_A.InClient(LogPath, m_B.Lid()), m_B.InClient(LogPath, m_A.Lid())};
    for (int client = 0; client < kClients; ++client) {
      Worker& worker = m_Workers.emplace_back();
      worker.client = client;
      worker.server = client % 2 == 0 ? &m_A : &m_B;
      worker.away = (client % 2 == 0 ? m_B : m_A).Lid();
      worker.notes = ScratchPath("client-" + std::to_string(client));
    }
    for (Worker& worker : m_Workers) Begin(worker);
  }

  static std::string NameOf(const Worker& worker) { return "client " + std::to_string(worker.client); }
  std::string NameOf(const PeerServer* server) const { return server == &m_A ? "server A" : "server B"; }

  /// Counts the acknowledgements that the client's file has gained since the last count.
  static int Acknowledged(Worker& worker) {
    std::ifstream notes(worker.notes, std::ios::binary);
    notes.seekg(static_cast<std::streamoff>(worker.counted));
    for (std::string line; std::getline(notes, line) && !notes.eof();) {
      worker.counted += line.size() + 1;
      if (line.starts_with("ack ")) ++worker.acknowledged;
    }
    return worker.acknowledged;
  }

  void Begin(Worker& worker) {
    const uint32_t seed = m_Settings.seed * 7919U + static_cast<uint32_t>(worker.client) * 104729U +
                          static_cast<uint32_t>(worker.lives++);
    worker.serverStarts = Occurrences(worker.server->Log(), kReady);
    const std::string started = NameOf(worker) + " life " + std::to_string(worker.lives);
    worker.child.emplace(
        Spawn(worker.server->GetEnvironment(), WorkAsClient, worker.client, worker.away, worker.notes, seed, started));
    // Not before it is on the heap may its server be killed: a client that finds no server waits for one.
    Within(kStepBound, NameOf(worker) + " to reach its server",
           [&] { return Reached(started) || !worker.child->IsAlive(); });
  }

  /// A client that has ended by itself had its heap given up under it: it starts again once its server is ready.
  void Tend() {
    for (Worker& worker : m_Workers) {
      if (worker.child->IsAlive()) continue;
      EXPECT_EQ(worker.child->Join(), 0) << "is the exit status of " << NameOf(worker);
      Within(kStepBound, NameOf(worker.server) + " to start again after its heap was given up",
             [&] { return Occurrences(worker.server->Log(), kReady) > worker.serverStarts; });
      Note(NameOf(worker) + " ended with its heap");
      ++m_GivenUp;
      Begin(worker);
    }
  }

  /// Waits while the clients work, until `condition`.
  void WhileWorking(const std::string& what, const std::function<bool()>& condition) {
    Within(kStepBound, what, [&] {
      Tend();
      return condition();
    });
  }

  void KillClient(Worker& worker) {
    const int now = Acknowledged(worker);
    const int more = Pick(1, 3);
    WhileWorking(NameOf(worker) + " to acknowledge " + std::to_string(more) + " more steps",
                 [&] { return Acknowledged(worker) >= now + more; });
    worker.child->Kill();
    Note("kill " + NameOf(worker));
    ++m_ClientKills;
    Begin(worker);
  }

  void KillServer(PeerServer& server) {
    const auto acknowledged = [&] {
      int sum = 0;
      for (Worker& worker : m_Workers) sum += worker.server == &server ? Acknowledged(worker) : 0;
      return sum;
    };
    const int now = acknowledged();
    const int more = Pick(1, 6);
    WhileWorking("the clients of " + NameOf(&server) + " to acknowledge " + std::to_string(more) + " more steps",
                 [&] { return acknowledged() >= now + more; });
    server.Kill();
    Note("kill " + NameOf(&server));
    ++m_ServerKills;
    for (Worker& worker : m_Workers) {
      if (worker.server != &server) continue;
      AwaitEnd(worker, "to end after " + NameOf(&server) + " was killed");
    }
    server.Start();
    Note("started " + NameOf(&server));
    for (Worker& worker : m_Workers) {
      if (worker.server == &server) Begin(worker);
    }
  }

  /// A client that does not end prints its call stack as it is made to.
  void AwaitEnd(Worker& worker, const std::string& what) {
    try {
      Within(kStepBound, NameOf(worker) + " " + what, [&] { return !worker.child->IsAlive(); });
    } catch (const std::runtime_error&) {
      worker.child->Signal(SIGABRT);
      Within(kStepBound, NameOf(worker) + " to print its call stack", [&] { return !worker.child->IsAlive(); });
      throw;
    }
    EXPECT_EQ(worker.child->Join(), 0) << "is the exit status of " << NameOf(worker);
  }

  void StopWork() {
    Reach(kStopWork);
    for (Worker& worker : m_Workers) {
      AwaitEnd(worker, "to finish its step");
    }
  }

  /// What the servers' logs for each other hold beyond their heads.
  uintmax_t LoggedBytes() const {
    uintmax_t bytes = 0;
    for (const std::string& path : m_LogPaths) {
      std::error_code missing;
      const uintmax_t size = std::filesystem::file_size(path, missing);
      if (!missing && size > kEmptyLogBytes) bytes += size - kEmptyLogBytes;
    }
    return bytes;
  }

  /// Both on line with their logs replayed and their copies synchronised; then stopped, so that their rows can be read.
  void Settle() {
    for (int round = 0; round < 2; ++round) {
      m_A.InClient(Synchronise, m_B.Lid());
      m_B.InClient(Synchronise, m_A.Lid());
      // A long run may leave long logs: the bound is for a replay that makes no progress.
      uintmax_t least = UINTMAX_MAX;
      for (uintmax_t left = LoggedBytes(); left > 0; left = LoggedBytes()) {
        least = std::min(least, left);
        Within(kStepBound, "the logs of both servers to be replayed beyond " + std::to_string(least) + " bytes",
               [&] { return LoggedBytes() < least; });
      }
    }
    m_A.Stop();
    m_B.Stop();
  }

  static Stored Read(const PeerServer& server) {
    Stored stored;
    const std::string own = std::to_string(server.Lid());
    for (const std::string& row : server.Query("select OID_LID, OID_DID from ZULObjects where OID_LID = " + own)) {
      stored.objects.insert(KeyOf(row));
    }
    for (const std::string& row : server.Query(
             "select v.Record_LID, v.Record_DID, v.StringValue from ZULValues v join ZULTypes t on t.OID_LID = "
             "v.Column_LID and t.OID_DID = v.Column_DID where t.Name = 'Label' and v.Record_LID = " +
             own)) {
      const size_t bar = row.rfind('|');
      stored.labels[KeyOf(row.substr(0, bar))].push_back(row.substr(bar + 1));
    }
    for (const std::string& row : server.Query(
             "select Record_LID, Record_DID, IDValue_LID, IDValue_DID from ZULValues where IDValue_LID <> 0 and "
             "Record_LID = " +
             own)) {
      const size_t bar = row.find('|', row.find('|') + 1);
      stored.references.insert({KeyOf(row.substr(0, bar)), KeyOf(row.substr(bar + 1))});
    }
    for (const std::string& row : server.Query("select RepeatLID, RepeatDID from ZULEventRepeats")) {
      stored.repeats.insert(KeyOf(row));
    }
    for (const std::string& row : server.Query("select Blob_LID, Blob_DID, Size from ZULBlobs")) {
      const size_t bar = row.rfind('|');
      stored.blobSizes[KeyOf(row.substr(0, bar))] = row.substr(bar + 1);
    }
    for (const std::string& row : server.Query("select OID_LID, OID_DID from ZULConflicts")) {
      stored.conflicts.insert(KeyOf(row));
    }
    std::istringstream log(server.Log());
    const std::regex subject(".* Refused: ([A-Za-z]+) of ([0-9]+)@([0-9]+)");
    bool refused = false;
    for (std::string line; std::getline(log, line);) {
      // Each line starts with its time, which the reason follows.
      if (refused && line.size() > 20) ++stored.reasons[line.substr(20)];
      refused = line.ends_with(" ReplayLog failure: ");
      stored.refusals += refused ? 1 : 0;
      if (std::smatch match; std::regex_match(line, match, subject)) {
        const Key key{static_cast<LID>(std::stoul(match[3])), static_cast<DID>(std::stoul(match[2]))};
        ++stored.refused[{key, match[1]}];
      }
    }
    return stored;
  }

  const Stored& Owner(LID lid) const { return lid == m_A.Lid() ? m_Stored[0] : m_Stored[1]; }

  /// A change that is missing is no loss when its object is in conflict, or when a log refused a change of the
  /// object by `operation`, as the server's log names it; each refusal explains one missing change.
  bool Excused(const Key& key, std::string_view operation) {
    for (const Stored& stored : m_Stored) {
      if (stored.conflicts.contains(key)) return true;
    }
    for (Stored& stored : m_Stored) {
      const auto refusal = stored.refused.find({key, std::string(operation)});
      if (refusal != stored.refused.end() && refusal->second > 0) {
        --refusal->second;
        return true;
      }
    }
    return false;
  }

  void Check(std::vector<std::string>& faults) {
    m_Stored = {Read(m_A), Read(m_B)};
    std::map<Key, std::string> given;
    std::map<std::string, Key> labelled;
    std::set<std::string> tried;
    // Booking an invitee again does nothing while the copy has it invited: both stand or fall with the first.
    std::set<std::pair<Key, Key>> booked;
    const auto give = [&](const Key& key, const std::string& what) {
      if (key.second == 0) faults.push_back(what + " was acknowledged without a DID");
      const auto [at, fresh] = given.emplace(key, what);
      if (!fresh) faults.push_back(what + " has the DID of " + at->second + ", " + zul::test::NameOf(key));
    };
    for (const Worker& worker : m_Workers) {
      Ledger ledger = ReadLedger(worker.notes);
      m_Acknowledged += ledger.acknowledged;
      const std::string who = NameOf(worker) + "'s ";
      tried.insert(ledger.triedCreations.begin(), ledger.triedCreations.end());
      for (const Kept& kept : ledger.objects) {
        const Key key{kept.lid, kept.did};
        give(key, who + kept.createdAs);
        CheckObject(who, kept, faults);
        labelled.emplace(kept.createdAs, key);
        labelled.emplace(kept.label, key);
        for (const std::string& label : kept.maybe) labelled.emplace(label, key);
      }
      for (const Noted& booking : ledger.bookings) {
        const Kept* event = ledger.Find(booking.lid, booking.did);
        const Kept* invitee = ledger.Find(booking.otherLid, booking.otherDid);
        if (!event || !invitee || !event->Settled() || !invitee->Settled()) continue;
        const Key key{booking.lid, booking.did};
        const std::pair<Key, Key> reference{key, {booking.otherLid, booking.otherDid}};
        if (!booked.insert(reference).second) continue;
        if (!Owner(booking.lid).references.contains(reference) && !Excused(key, "AddKeyword")) {
          faults.push_back(who + "booking " + std::to_string(booking.seq) + " is missing");
        }
      }
      for (const Noted& series : ledger.series) {
        give({series.lid, series.did}, who + "series " + std::to_string(series.seq));
        give({series.otherLid, series.otherDid}, who + "first event of series " + std::to_string(series.seq));
        if (!Owner(series.lid).repeats.contains({series.lid, series.did})) {
          faults.push_back(who + "series " + std::to_string(series.seq) + " is missing");
        }
      }
      for (const Noted& blob : ledger.blobs) {
        const Key key{blob.lid, blob.did};
        give(key, who + "blob " + std::to_string(blob.seq));
        const auto& sizes = Owner(blob.lid).blobSizes;
        if (!sizes.contains(key) || sizes.at(key) != blob.text) {
          faults.push_back(who + "blob " + std::to_string(blob.seq) + " is missing or has another size");
        }
      }
    }
    CheckNoDoubles(labelled, tried, faults);
  }

  void CheckObject(const std::string& who, const Kept& kept, std::vector<std::string>& faults) {
    const Key key{kept.lid, kept.did};
    const Stored& owner = Owner(kept.lid);
    const std::string name = who + kept.createdAs + ", " + zul::test::NameOf(key) + ",";
    if (kept.mayBeDeleted) return;
    const std::vector<std::string> labels =
        owner.labels.contains(key) ? owner.labels.at(key) : std::vector<std::string>{};
    std::string found;
    for (const std::string& label : labels) found += " " + label;
    if (kept.deleted) {
      if (owner.objects.contains(key) && !Excused(key, "Delete")) {
        faults.push_back(name + " stays deleted no longer, labelled so:" + found);
      }
      return;
    }
    if (!owner.objects.contains(key)) {
      if (!Excused(key, "Insert")) faults.push_back(name + " is lost");
      return;
    }
    const bool expected = labels.size() == 1 && (labels[0] == kept.label || std::ranges::count(kept.maybe, labels[0]));
    if (!expected && !Excused(key, "ReplaceKeyword")) {
      faults.push_back(name + " should be labelled " + kept.label + ", but is so:" + found);
    }
  }

  /// Each label of the run belongs to one object: that of its step, or an object whose making was never acknowledged.
  void CheckNoDoubles(const std::map<std::string, Key>& labelled, const std::set<std::string>& tried,
                      std::vector<std::string>& faults) {
    const std::regex ours("c[0-9]+-[0-9]+");
    std::map<std::string, int> strays;
    for (const Stored& stored : m_Stored) {
      for (const auto& [key, labels] : stored.labels) {
        if (!stored.objects.contains(key)) continue;
        for (const std::string& label : labels) {
          if (!std::regex_match(label, ours)) continue;
          const auto step = labelled.find(label);
          if (step != labelled.end() && step->second == key) continue;
          if (step == labelled.end() && tried.contains(label) && ++strays[label] == 1) continue;
          if (Excused(key, "ReplaceKeyword")) continue;
          faults.push_back(
              zul::test::NameOf(key) + " is labelled " + label + ", which " +
              (step != labelled.end() ? "belongs to " + zul::test::NameOf(step->second) : "no step gave it alone"));
        }
      }
    }
  }

  std::string Reasons() const {
    std::map<std::string, int> reasons;
    for (const Stored& stored : m_Stored) {
      for (const auto& [reason, count] : stored.reasons) reasons[reason] += count;
    }
    std::string text;
    for (const auto& [reason, count] : reasons)
      text += (text.empty() ? " (" : ", ") + std::to_string(count) + " " + reason;
    return text.empty() ? "" : text + ")";
  }

  /// The refused changes that no missing change was put down to.
  std::string Unspent() const {
    std::string text;
    for (const Stored& stored : m_Stored) {
      for (const auto& [change, count] : stored.refused) {
        if (count > 0) text += "\n  " + change.second + " of " + zul::test::NameOf(change.first);
      }
    }
    return text.empty() ? "" : "\nRefused changes that explain nothing:" + text;
  }

  void Note(const std::string& line) { m_Story << Now() << " " << line << "\n"; }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_Random); }

  Settings m_Settings = FromEnvironment();
  std::mt19937 m_Random{m_Settings.seed};
  std::vector<Worker> m_Workers;
  std::vector<std::string> m_LogPaths;
  std::vector<Stored> m_Stored;
  int m_ClientKills = 0;
  int m_ServerKills = 0;
  int m_GivenUp = 0;
  int m_Acknowledged = 0;
  std::ostringstream m_Story;
};

TEST_F(CrashHarness, KillsLoseNothingAcknowledgedAndDoubleNothing) {
  SCOPED_TRACE("ZUL_CRASH_SEED=" + std::to_string(m_Settings.seed) +
               " ZUL_CRASH_KILLS=" + std::to_string(m_Settings.kills));
  const auto start = Clock::now();
  for (int kill = 0; kill < m_Settings.kills; ++kill) {
    if (kill > 0 && kill % 100 == 0) {
      std::cout << kill << " kills in "
                << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count() << " s" << std::endl;
    }
    if (std::bernoulli_distribution(0.25)(m_Random)) {
      KillServer(Pick(0, 1) == 0 ? m_A : m_B);
    } else {
      KillClient(m_Workers[static_cast<size_t>(Pick(0, kClients - 1))]);
    }
  }
  StopWork();
  Settle();
  std::vector<std::string> faults;
  Check(faults);
  EXPECT_THAT(faults, testing::IsEmpty()) << "The kills, by the wall clock in milliseconds, which the clients' notes "
                                             "in the kept test directory also give:\n"
                                          << m_Story.str() << Unspent();
  std::cout << m_ClientKills << " clients and " << m_ServerKills << " servers killed, " << m_GivenUp
            << " clients ended by a heap given up, " << m_Acknowledged << " steps acknowledged, "
            << m_Stored[0].refusals + m_Stored[1].refusals << " refusals in the logs" << Reasons() << ", "
            << m_Stored[0].conflicts.size() + m_Stored[1].conflicts.size() << " conflicts, in "
            << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count() << " s" << std::endl;
}

}  // namespace
}  // namespace zul::test
