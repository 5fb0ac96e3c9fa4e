#include <algorithm>
#include <string>
#include <utility>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "support/PeerServers.h"
#include "support/Sessions.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

/// What each round of A's for B says while B is down.
constexpr const char* kRefused = "TCP/IP connection refused.";

/// B, with its tables and objects copied, and a round for it each second. The first run is made here while B is up: it
/// reads the copy, and so would write the queue in a round even with B down.
LID IntroduceWithRoundsEachSecond(uint16_t port) {
  const CZulSystemUserScope systemUser;
  const CZulServer b = CZulTCPIPServer("B", kLoopback, port);
  b.LoadRemoteTables(/*force=*/true);
  b.CacheRemoteObjects();
  b.SetSyncInterval(1);
  return b.GetServerLID();
}

/// With the queue held, an object of A's and one of B's, whose copy is made here while B is down.
void StoreOneEachWithTheQueueHeld(LID lidB) {
  const AsAdministrator administrator;
  CZulRegistry::Set(CZulRegistry::ReplayQueuedCommands, false);
  StoreWithCompany(CZulServer::GetLocalLID(), "Ours");
  StoreWithCompany(lidB, "Theirs");
}

/// How many entries wait in A's own queue and in that of A's copy of B.
std::pair<int, int> Queued(LID lidB) {
  const CZulSystemUserScope systemUser;
  return {CZulServer::LocalServer.CacheLength(), Server(lidB).CacheLength()};
}

using HeldQueue = PeerServerTest;

// The copy's change for B and A's own change, which came before it, wait through the rounds; a query, which needs
// them, has them written.
TEST_F(HeldQueue, IsLeftAloneByTheRoundsForAServerThatIsDownAndWrittenForAQuery) {
  m_B.Start();
  const LID lidB = m_A.InClient(IntroduceWithRoundsEachSecond, m_B.Port());
  // What the run queued is written before the queue is held.
  m_A.AwaitWritten();
  m_B.Stop();
  m_A.InClient(StoreOneEachWithTheQueueHeld, lidB);

  // A round that was under way may have begun before the changes; the second one to end after them began after.
  const auto refusals = [&] {
    const std::string log = m_A.Log();
    int count = 0;
    for (size_t at = log.find(kRefused); at != std::string::npos; at = log.find(kRefused, at + 1)) ++count;
    return count;
  };
  const int before = refusals();
  WaitUntil([&] { return refusals() >= before + 2; });
  EXPECT_EQ(m_A.InClient(Queued, lidB), std::make_pair(1, 1));

  m_A.AwaitWritten();
  EXPECT_EQ(m_A.Query("select _Company from ZULObjects where _Company in ('Ours', 'Theirs') order by _Company"),
            (Rows{"Ours", "Theirs"}));
  EXPECT_EQ(m_A.InClient(Queued, lidB), std::make_pair(0, 0));
}

}  // namespace
}  // namespace zul::test
