/*
 * Compares how fast server A replays its log for server B with how fast eight clients filled it. B
 * is introduced while it runs and then stopped, so the clients' changes pile up on A; B starts
 * again, and the time that A takes to go on line is that of the replay.
 */
#include <string>
#include <vector>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/types/Keywords.h>

#include "Figure.h"
#include "servers/Journal.h"
#include "support/PeerServers.h"

namespace zul::test {
namespace {

using Replay = PeerServerTest;

constexpr int kClients = 8;
constexpr int kChangesPerClient = 60;

/// On A while B is down: an object of B's, renamed again and again. Each change is an entry of A's log for B.
double LogChanges(LID b) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = StoreWithCompany(b, "0");
  // Storing the object is the first change and stays untimed; i from 1 to 59 makes up the 60.
  return TimeOfOne([&] {
           for (int i = 1; i < kChangesPerClient; ++i) object.ReplaceKeyword(Company(b, std::to_string(i)));
         })
      .count();
}

double SecondsToGoOnLine(LID b) {
  return TimeOfOne([&] { EXPECT_TRUE(Server(b).AttemptToGoOnline()); }).count();
}

TEST_F(Replay, DrainsALogFasterThanClientsFillIt) {
  m_B.Start();
  const LID b = m_A.InClient(IntroduceCopyingEverything, m_B.Port());
  m_B.Stop();

  std::vector<decltype(m_A.SpawnClient(LogChanges, b))> clients;
  // Runs from the first start of a client to the end of the last, so starting them counts too.
  const Seconds logging = TimeOfOne([&] {
    for (int i = 0; i < kClients; ++i) clients.push_back(m_A.SpawnClient(LogChanges, b));
    for (auto& client : clients) client.Wait();
  });
  // 8 * 60 = 480 entries. If logging took 4.8 seconds, the floor below is 10 milliseconds an
  // entry.
  constexpr double kEntries = kClients * kChangesPerClient;
  const std::string log = m_A.InClient([](LID lid) { return Journal::PathFor(JournalKind::Log, lid); }, b);

  m_B.Start();
  const Seconds replay(m_A.InClient(SecondsToGoOnLine, b));
  const Floor logged{"logged", [&] { return logging / kEntries; }};
  Report("a logged change replayed, against 8 clients logging", 1 * logged, replay / kEntries);
  Report("a logged change replayed", 8 * kSync, replay / kEntries);
}

}  // namespace
}  // namespace zul::test
