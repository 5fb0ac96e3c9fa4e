// A seeded random history on three servers that know each other: clients of each create, edit, mark, book and delete
// objects of all three, while servers are stopped, killed and started again, also while they synchronise. Once all
// are on line, have replayed their logs and synchronised, every copy must equal its owner's object or be in conflict,
// and every acknowledged change must be in its owner's data, be a conflict, or have been refused in the log.
//
// ZUL_HISTORY_SEED plays another history, and ZUL_HISTORY_STEPS a longer one; docs/testing.md says how.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "servers/Journal.h"
#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

constexpr int kServers = 3;
/// The history that CI plays; the outcomes of its steps still depend on timing.
constexpr uint32_t kShortHistorySeed = 1;
constexpr int kShortHistory = 60;

/// What a client may do to an object.
enum class Act : int32_t { Create, Edit, AddMark, RemoveMark, Book, Delete };

const char* NameOf(Act act) {
  constexpr std::array<const char*, 6> kNames = {"create", "edit", "add mark", "remove mark", "book", "delete"};
  return kNames.at(static_cast<size_t>(act));
}

/// An object of the history, by its owner and DID.
struct Thing {
  LID lid = 0;
  DID did = 0;
  bool event = false;

  auto operator<=>(const Thing& other) const { return std::pair(lid, did) <=> std::pair(other.lid, other.did); }
  bool operator==(const Thing& other) const { return lid == other.lid && did == other.did; }
};

std::string NameOf(const Thing& thing) {
  return (thing.event ? "event " : "contact ") + std::to_string(thing.did) + "@" + std::to_string(thing.lid);
}

/// What a client's step gives when it returns without an exception; 0 is a code, ServerOffLine.
constexpr int32_t kAcknowledged = -1;

/// What a client's step gives when its client's copy does not show what the step would change.
constexpr int32_t kUnseen = -2;

/// One step of a client: what it did, and the code by which it was refused, or kAcknowledged.
struct Change {
  int step = 0;
  Act act = Act::Create;
  LID actor = 0;
  Thing target;
  std::string text;
  Thing invitee;
  int32_t code = kAcknowledged;

  bool Acknowledged() const { return code == kAcknowledged; }
};

// What the clients run, each in a process of its own on the acting server.

/// The owner's type of that name, as the calling process knows it.
CZulType TypeOn(LID lid, const char* name) {
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString(name)) return type;
  }
  ADD_FAILURE() << name << " of " << lid << " is not known here";
  return CZulType::NoType;
}

CZulStringKeyword Label(LID lid, const std::string& text) {
  return CZulStringKeyword(TypeOn(lid, "Label"), CZulString(text.c_str()));
}

CZulStringKeyword Mark(LID lid, const std::string& text) {
  return CZulStringKeyword(TypeOn(lid, "Mark"), CZulString(text.c_str()));
}

/// The result of a client's step: the code of its refusal, or kAcknowledged, and the DID of what it created.
using Outcome = std::pair<int32_t, DID>;

Outcome Create(LID lid, bool event, std::string label, int32_t day) {
  const CZulSystemUserScope systemUser;
  try {
    if (event) {
      const CZulEvent meeting(CZulEvent::Meeting, Server(lid), CZulACL::NoACL);
      const std::string date = "2031-03-" + std::to_string(1 + day % 28);
      meeting.SetDateTime(Between(date + " 09:00", date + " 10:00"));
      meeting.ReplaceKeyword(Label(lid, label));
      return {kAcknowledged, meeting.GetDataID()};
    }
    const CZulContact contact(Server(lid), CZulACL::NoACL);
    contact.ReplaceKeyword(Label(lid, label));
    return {kAcknowledged, contact.GetDataID()};
  } catch (const CZulException& refusal) {
    return {static_cast<int32_t>(refusal.GetType()), 0};
  }
}

int32_t Alter(int32_t act, LID lid, DID did, std::string text, LID inviteeLid, DID inviteeDid) {
  const CZulSystemUserScope systemUser;
  try {
    const CZulObject object = CZulObject::FindObject(lid, did, /*mustExist=*/true);
    switch (Act{act}) {
      case Act::Edit: object.ReplaceKeyword(Label(lid, text)); break;
      case Act::AddMark: object.AddKeyword(Mark(lid, text)); break;
      case Act::RemoveMark:
        // A mark that the client cannot see yet is not its to remove.
        if (!object.FindKeyword(Mark(lid, text))) return kUnseen;
        object.RemoveKeyword(Mark(lid, text));
        break;
      case Act::Book: {
        const CZulContact invitee(CZulObject::FindObject(inviteeLid, inviteeDid, /*mustExist=*/true));
        CZulEvent(object).Book(invitee, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
        break;
      }
      case Act::Delete: object.Delete(); break;
      case Act::Create: ADD_FAILURE() << "a creation alters nothing"; break;
    }
    return kAcknowledged;
  } catch (const CZulException& refusal) {
    return static_cast<int32_t>(refusal.GetType());
  }
}

/// The other two servers, whose types it loads, and which it replays its logs to and copies whole each second.
void Introduce(std::vector<std::pair<std::string, uint16_t>> peers) {
  const CZulSystemUserScope systemUser;
  for (const auto& [name, port] : peers) {
    const CZulTCPIPServer peer(CZulString(name.c_str()), kLoopback, port);
    // Asking for its LID is what introduces it.
    EXPECT_NE(peer.GetServerLID(), 0U);
    peer.LoadRemoteTables(/*force=*/true);
    peer.SetSyncEverything(true, /*updateNow=*/false);
    peer.SetSyncInterval(1);
  }
}

void MakeTypes() {
  LocalType("Label", Scope::StringType);
  LocalType("Mark", Scope::StringType);
}

std::string LogPath(LID peer) { return Journal::PathFor(JournalKind::Log, peer); }

/// Asks for a synchronisation with each peer, which the server makes on its own thread.
void AskForRounds(std::vector<LID> peers, std::string asked) {
  const CZulSystemUserScope systemUser;
  for (const LID peer : peers) Server(peer).UpdateNow();
  Reach(asked);
}

/// Brings the server's copies of each peer's objects up to date, and returns when it is done.
void Synchronise(std::vector<LID> peers) {
  const CZulSystemUserScope systemUser;
  for (const LID peer : peers) {
    if (Server(peer).AttemptToGoOnline()) Server(peer).CacheRemoteObjects();
  }
}

// The test's side.

struct Settings {
  uint32_t seed;
  int steps;
};

Settings FromEnvironment() {
  const char* seed = std::getenv("ZUL_HISTORY_SEED");
  const char* steps = std::getenv("ZUL_HISTORY_STEPS");
  return {seed ? static_cast<uint32_t>(std::stoul(seed)) : kShortHistorySeed, steps ? std::stoi(steps) : kShortHistory};
}

class SyncHistory : public PeerServerTest {
 protected:
  void SetUp() override {
    for (int n = 0; n < kServers; ++n) StartServer(n);
    for (int n = 0; n < kServers; ++n) Of(n).InClient(MakeTypes);
    for (int n = 0; n < kServers; ++n) {
      std::vector<std::pair<std::string, uint16_t>> peers;
      for (int other = 0; other < kServers; ++other) {
        if (other != n) peers.emplace_back(std::string(1, static_cast<char>('A' + other)), Of(other).Port());
      }
      Of(n).InClient(Introduce, peers);
      for (int other = 0; other < kServers; ++other) {
        if (other != n) m_LogPaths[n].push_back(Of(n).InClient(LogPath, Of(other).Lid()));
      }
    }
  }

  PeerServer& Of(int n) {
    std::array<PeerServer*, kServers> servers = {&m_A, &m_B, &m_C};
    return *servers.at(static_cast<size_t>(n));
  }

  int IndexOf(LID lid) const { return static_cast<int>(lid - m_A.Lid()); }

  std::vector<LID> PeersOf(int n) {
    std::vector<LID> peers;
    for (int other = 0; other < kServers; ++other) {
      if (other != n) peers.push_back(Of(other).Lid());
    }
    return peers;
  }

  void StartServer(int n) {
    Of(n).Start();
    m_Running[n] = true;
  }

  void Note(const std::string& line) { m_Story << line << "\n"; }

  /// Stops, kills or starts a server, now and then while it synchronises.
  void Disturb() {
    const int n = Pick(kServers);
    const std::string name(1, static_cast<char>('A' + n));
    if (!m_Running[n]) {
      Note("start " + name);
      StartServer(n);
    } else if (Chance(0.3)) {
      const int victim = Chance(0.5) ? n : Pick(kServers);
      if (!m_Running[victim]) return;
      Note("kill " + std::string(1, static_cast<char>('A' + victim)) + " while " + name + " synchronises");
      const std::string asked = "asked " + std::to_string(++m_Disturbances);
      auto asking = Of(n).SpawnClient(AskForRounds, PeersOf(n), asked);
      Await(asked);
      Of(victim).Kill();
      m_Running[victim] = false;
      asking.Join();
    } else if (Chance(0.5)) {
      Note("stop " + name);
      Of(n).Stop();
      m_Running[n] = false;
    } else {
      Note("kill " + name);
      Of(n).Kill();
      m_Running[n] = false;
    }
  }

  /// Each object changes at most once in a clock second, since its stamps count whole seconds.
  void WaitForANewSecond(const Thing& thing) {
    const auto last = m_LastChanged.find(thing);
    if (last == m_LastChanged.end()) return;
    WaitUntil([&] { return std::time(nullptr) > last->second; });
  }

  void TakeStep(int step) {
    const int actor = Pick(kServers);
    if (!m_Running[actor]) StartServer(actor);
    Change change;
    change.step = step;
    change.actor = Of(actor).Lid();
    change.act = ChooseAct();
    if (change.act != Act::Create && !ChooseTarget(change)) change.act = Act::Create;
    if (change.act == Act::Create) {
      change.target = {Of(Pick(kServers)).Lid(), 0, Chance(0.3)};
      change.text = "c" + std::to_string(step);
      const Outcome outcome = Of(actor).InClient(Create, change.target.lid, change.target.event, change.text, step);
      change.code = outcome.first;
      change.target.did = outcome.second;
      if (change.Acknowledged()) m_Things.push_back(change.target);
    } else {
      WaitForANewSecond(change.target);
      if (change.act == Act::Book) WaitForANewSecond(change.invitee);
      change.code = Of(actor).InClient(Alter, static_cast<int32_t>(change.act), change.target.lid, change.target.did,
                                       change.text, change.invitee.lid, change.invitee.did);
    }
    const std::time_t now = std::time(nullptr);
    m_LastChanged[change.target] = now;
    if (change.act == Act::Book) m_LastChanged[change.invitee] = now;
    if (change.Acknowledged() && change.act == Act::AddMark) m_Marks[change.target].insert(change.text);
    if (change.Acknowledged() && change.act == Act::RemoveMark) m_Marks[change.target].erase(change.text);
    if (change.Acknowledged() && change.act == Act::Delete) std::erase(m_Things, change.target);
    Note(std::to_string(step) + ": " + std::string(1, static_cast<char>('A' + actor)) + " " + NameOf(change.act) + " " +
         NameOf(change.target) + (change.text.empty() ? "" : " " + change.text) +
         (change.act == Act::Book ? " with " + NameOf(change.invitee) : "") +
         (change.Acknowledged()    ? ""
          : change.code == kUnseen ? " not seen"
                                   : " refused " + std::to_string(change.code)));
    m_Changes.push_back(change);
  }

  Act ChooseAct() {
    const std::array<std::pair<Act, int>, 6> kWeights = {
        {{Act::Create, 3}, {Act::Edit, 5}, {Act::AddMark, 4}, {Act::RemoveMark, 2}, {Act::Book, 2}, {Act::Delete, 1}}};
    int total = 0;
    for (const auto& [act, weight] : kWeights) total += weight;
    int left = Pick(total);
    for (const auto& [act, weight] : kWeights) {
      if (left < weight) return act;
      left -= weight;
    }
    return Act::Create;
  }

  /// An object for the change, and what the change needs besides; false when there is none.
  bool ChooseTarget(Change& change) {
    if (m_Things.empty()) return false;
    change.target = m_Things[static_cast<size_t>(Pick(static_cast<int>(m_Things.size())))];
    switch (change.act) {
      case Act::Edit: change.text = "e" + std::to_string(change.step); return true;
      case Act::AddMark: change.text = "m" + std::to_string(change.step); return true;
      case Act::RemoveMark: {
        const std::set<std::string>& marks = m_Marks[change.target];
        if (marks.empty()) return false;
        change.text = *std::next(marks.begin(), Pick(static_cast<int>(marks.size())));
        return true;
      }
      case Act::Book: {
        std::vector<Thing> events;
        std::vector<Thing> contacts;
        for (const Thing& thing : m_Things) (thing.event ? events : contacts).push_back(thing);
        if (events.empty()) return false;
        change.target = events[static_cast<size_t>(Pick(static_cast<int>(events.size())))];
        std::erase_if(contacts, [&](const Thing& contact) { return contact.lid == change.target.lid; });
        if (contacts.empty()) return false;
        change.invitee = contacts[static_cast<size_t>(Pick(static_cast<int>(contacts.size())))];
        return true;
      }
      case Act::Delete: return true;
      case Act::Create: return false;
    }
    return false;
  }

  /// All on line, each log replayed and each copy synchronised; then all stopped, so that their rows can be read.
  void Settle() {
    for (int n = 0; n < kServers; ++n) {
      if (!m_Running[n]) StartServer(n);
    }
    for (int round = 0; round < 2; ++round) {
      for (int n = 0; n < kServers; ++n) Of(n).InClient(Synchronise, PeersOf(n));
      WaitUntil([&] {
        for (int n = 0; n < kServers; ++n) {
          for (const std::string& path : m_LogPaths[n]) {
            if (std::filesystem::exists(path) && std::filesystem::file_size(path) > kEmptyLogBytes) return false;
          }
        }
        return true;
      });
    }
    for (int n = 0; n < kServers; ++n) {
      Of(n).Stop();
      m_Running[n] = false;
    }
  }

  // The checker, which reads the rows of the stopped servers.

  Rows ObjectRow(int n, LID lid, DID did) {
    return Of(n).Query("select xTimestamp from ZULObjects where OID_LID = " + std::to_string(lid) +
                       " and OID_DID = " + std::to_string(did));
  }

  /// The values that the owner holds, or those of a copy that came from the owner. A value that names an object that
  /// is gone stays in the owner's rows but never travels, so it is left out on both sides.
  std::multiset<std::string> Values(int n, LID lid, DID did) {
    const bool owner = IndexOf(lid) == n;
    std::multiset<std::string> values;
    for (const std::string& row : Of(n).Query(
             "select IDValue_LID, IDValue_DID, Column_LID, Column_DID, Column_Type, StringValue, DateStartValue, "
             "DateFinishValue from ZULValues where Record_LID = " +
             std::to_string(lid) + " and Record_DID = " + std::to_string(did) + (owner ? "" : " and Local = 0"))) {
      const size_t bar = row.find('|');
      const auto named = static_cast<LID>(std::stoul(row.substr(0, bar)));
      const auto namedDID = static_cast<DID>(std::stoul(row.substr(bar + 1, row.find('|', bar + 1) - bar - 1)));
      if (named != 0 && IndexOf(named) >= 0 && IndexOf(named) < kServers &&
          ObjectRow(IndexOf(named), named, namedDID).empty())
        continue;
      values.insert(row);
    }
    return values;
  }

  /// The rows that only the owner has, then those that only the copy has.
  static std::string Differences(const std::multiset<std::string>& owners, const std::multiset<std::string>& copys) {
    std::vector<std::string> onlyOwners;
    std::vector<std::string> onlyCopys;
    std::ranges::set_difference(owners, copys, std::back_inserter(onlyOwners));
    std::ranges::set_difference(copys, owners, std::back_inserter(onlyCopys));
    std::string text;
    for (const std::string& row : onlyOwners) text += " owner's " + row + ";";
    for (const std::string& row : onlyCopys) text += " copy's " + row + ";";
    return text;
  }

  std::set<Thing> ConflictsOn(int n) {
    std::set<Thing> conflicts;
    for (const std::string& row : Of(n).Query("select OID_LID, OID_DID from ZULConflicts")) {
      const size_t bar = row.find('|');
      conflicts.insert(
          {static_cast<LID>(std::stoul(row.substr(0, bar))), static_cast<DID>(std::stoul(row.substr(bar + 1)))});
    }
    return conflicts;
  }

  /// How often the server's log says that it refused a logged change with that message. Each line of the log starts
  /// with its time.
  int Refusals(int n, const std::string& message) {
    std::istringstream log(Of(n).Log());
    int count = 0;
    bool refused = false;
    for (std::string line; std::getline(log, line);) {
      if (refused && line.ends_with(" " + message)) ++count;
      refused = line.ends_with(" ReplayLog failure: ");
    }
    return count;
  }

  /// Each copy equals its owner's object, or its object is in conflict there.
  void CheckCopies(std::vector<std::string>& faults) {
    for (int n = 0; n < kServers; ++n) {
      const std::set<Thing> conflicts = ConflictsOn(n);
      for (const LID owner : PeersOf(n)) {
        for (const std::string& row : Of(n).Query(
                 "select OID_DID from ZULObjects where OID_LID = " + std::to_string(owner) + " and Local <> 2")) {
          const Thing copy{owner, static_cast<DID>(std::stoul(row))};
          if (conflicts.contains(copy)) continue;
          const int o = IndexOf(owner);
          const std::string where = std::string(1, static_cast<char>('A' + n)) + "'s copy of " +
                                    std::to_string(copy.did) + "@" + std::to_string(owner);
          if (ObjectRow(o, owner, copy.did).empty()) {
            faults.push_back(where + " stays, but its owner has deleted it");
          } else if (ObjectRow(o, owner, copy.did) != ObjectRow(n, owner, copy.did)) {
            faults.push_back(where + " has another time stamp than its owner's");
          } else if (const std::string differ = Differences(Values(o, owner, copy.did), Values(n, owner, copy.did));
                     !differ.empty()) {
            faults.push_back(where + " has other values than its owner's:" + differ);
          }
        }
      }
    }
  }

  /// Each acknowledged change is in its owner's data, or its object is in conflict on the acting server, or that
  /// server's log has a refusal for it, which explains no other.
  void CheckChanges(std::vector<std::string>& faults) {
    std::array<std::set<Thing>, kServers> conflicts;
    std::array<int, kServers> late{};
    std::array<int, kServers> gone{};
    for (int n = 0; n < kServers; ++n) {
      conflicts[n] = ConflictsOn(n);
      late[n] = Refusals(n, "The object has already been changed by someone else.");
      gone[n] = Refusals(n, "Invalid object.");
    }
    std::set<Thing> deleted;
    for (const Change& change : m_Changes) {
      if (change.Acknowledged() && change.act == Act::Delete) deleted.insert(change.target);
    }
    for (size_t at = 0; at < m_Changes.size(); ++at) {
      const Change& change = m_Changes[at];
      if (!change.Acknowledged() || InOwnersData(change, at)) continue;
      const int n = IndexOf(change.actor);
      // Deleting an invitee also takes it off the events that it was booked to.
      if (Gone(change.target, deleted) || (change.act == Act::Book && Gone(change.invitee, deleted))) continue;
      if (conflicts[n].contains(change.target)) continue;
      // Booking adds the invitee as a single value.
      const bool isLate = change.act == Act::AddMark || change.act == Act::RemoveMark || change.act == Act::Book;
      if ((isLate && late[n] > 0) || gone[n] > 0) {
        --(isLate && late[n] > 0 ? late : gone)[n];
        Note("step " + std::to_string(change.step) + " is taken for one of the refusals in the log");
        continue;
      }
      faults.push_back("step " + std::to_string(change.step) + ", " + NameOf(change.act) + " of " +
                       NameOf(change.target) + ", is missing without a conflict or a refusal");
    }
  }

  /// Deleted by an acknowledged change, and no longer on its server.
  bool Gone(const Thing& thing, const std::set<Thing>& deleted) {
    return deleted.contains(thing) && ObjectRow(IndexOf(thing.lid), thing.lid, thing.did).empty();
  }

  bool InOwnersData(const Change& change, size_t at) {
    const int o = IndexOf(change.target.lid);
    const std::string record = " where Record_LID = " + std::to_string(change.target.lid) +
                               " and Record_DID = " + std::to_string(change.target.did);
    const auto hasText = [&](const char* type, const std::string& text) {
      return !Of(o)
                  .Query(
                      "select 1 from ZULValues v join ZULTypes t on t.OID_LID = v.Column_LID and t.OID_DID = "
                      "v.Column_DID" +
                      record + " and t.Name = '" + type + "' and v.StringValue = '" + text + "'")
                  .empty();
    };
    switch (change.act) {
      case Act::Create: return !ObjectRow(o, change.target.lid, change.target.did).empty();
      case Act::Delete: return ObjectRow(o, change.target.lid, change.target.did).empty();
      case Act::AddMark: return hasText("Mark", change.text) || RemovedLater(change, at);
      case Act::RemoveMark: return !hasText("Mark", change.text);
      case Act::Edit: {
        if (hasText("Label", change.text)) return true;
        for (size_t later = at + 1; later < m_Changes.size(); ++later) {
          const Change& next = m_Changes[later];
          if (next.Acknowledged() && next.act == Act::Edit && next.target == change.target &&
              hasText("Label", next.text)) {
            return true;
          }
        }
        return false;
      }
      case Act::Book:
        return !Of(o)
                    .Query("select 1 from ZULValues" + record +
                           " and IDValue_LID = " + std::to_string(change.invitee.lid) +
                           " and IDValue_DID = " + std::to_string(change.invitee.did))
                    .empty();
    }
    return false;
  }

  bool RemovedLater(const Change& change, size_t at) {
    for (size_t later = at + 1; later < m_Changes.size(); ++later) {
      const Change& next = m_Changes[later];
      if (next.Acknowledged() && next.act == Act::RemoveMark && next.target == change.target &&
          next.text == change.text) {
        return true;
      }
    }
    return false;
  }

  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_Random); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(m_Random); }

  Settings m_Settings = FromEnvironment();
  std::mt19937 m_Random{m_Settings.seed};
  std::array<bool, kServers> m_Running{};
  std::array<std::vector<std::string>, kServers> m_LogPaths;
  std::vector<Thing> m_Things;
  std::vector<Change> m_Changes;
  std::map<Thing, std::time_t> m_LastChanged;
  std::map<Thing, std::set<std::string>> m_Marks;
  std::ostringstream m_Story;
  int m_Disturbances = 0;
};

TEST_F(SyncHistory, EndsWithNoAcknowledgedChangeLostWithoutAConflictOrARefusal) {
  SCOPED_TRACE("ZUL_HISTORY_SEED=" + std::to_string(m_Settings.seed) +
               " ZUL_HISTORY_STEPS=" + std::to_string(m_Settings.steps));
  for (int step = 0; step < m_Settings.steps; ++step) {
    if (Chance(0.2)) Disturb();
    TakeStep(step);
  }
  Settle();
  std::vector<std::string> faults;
  CheckCopies(faults);
  CheckChanges(faults);
  EXPECT_THAT(faults, testing::IsEmpty()) << "The history:\n" << m_Story.str();
}

}  // namespace
}  // namespace zul::test
