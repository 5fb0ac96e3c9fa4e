#include <algorithm>
#include <vector>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "commands/server/DIDCommands.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"

namespace zul::test {
namespace {

using RemoteDIDs = PeerServerTest;

constexpr uint32_t kAllotment = 20;

void Introduce(uint16_t port) {
  const CZulSystemUserScope systemUser;
  CZulServer::LocalServer.SetRequestedDIDAllotment(kAllotment);
  CZulTCPIPServer("B", kLoopback, port).GetServerLID();
}

/// Up to `count` DIDs of the server `lid`, fewer only when it is off line and the reserve is spent.
std::vector<DID> Draw(LID lid, int count) {
  const CZulServer server = CZulServer::FindServer(lid);
  // A server that is still down stays off line, and says so.
  if (server.OffLine()) ErrorOf([&] { server.AttemptToGoOnline(); });
  std::vector<DID> dids;
  while (static_cast<int>(dids.size()) < count) {
    const std::optional<Error> error = ErrorOf([&] { dids.push_back(server.GetNextDID()); });
    if (!error) continue;
    EXPECT_EQ(error, Error::ServerOffLine);
    break;
  }
  return dids;
}

TEST_F(RemoteDIDs, NoneOfAnotherServersRepeatsAcrossItsAndOurRestartsAndKills) {
  m_B.Start();
  m_A.InClient(Introduce, m_B.Port());
  std::vector<DID> all;
  const auto drawBoth = [&] {
    const std::vector<DID> own = m_B.InClient(Draw, m_B.Lid(), 30);
    const std::vector<DID> theirs = m_A.InClient(Draw, m_B.Lid(), 30);
    EXPECT_EQ(theirs.size(), 30u);
    all.insert(all.end(), theirs.begin(), theirs.end());
    all.insert(all.end(), own.begin(), own.end());
  };
  drawBoth();
  for (PeerServer* server : {&m_A, &m_B}) {
    for (const bool kill : {true, false}) {
      kill ? server->Kill() : server->Stop();
      drawBoth();
    }
  }
  // While B is down, A numbers B's things from what is left of its block and then from its reserve, and no more.
  m_B.Kill();
  const std::vector<DID> fromReserve = m_A.InClient(Draw, m_B.Lid(), 3 * kAllotment);
  EXPECT_GE(fromReserve.size(), kAllotment);
  EXPECT_LT(fromReserve.size(), 2 * kAllotment);
  all.insert(all.end(), fromReserve.begin(), fromReserve.end());
  m_A.Kill();
  drawBoth();

  std::ranges::sort(all);
  EXPECT_EQ(std::ranges::adjacent_find(all), all.end());
}

/// B's answer to a peer that asks for `count` DIDs of the server `lid`: the failure's code, or the block.
std::pair<uint32_t, std::string> AskForDIDs(const PeerServer& b, LID lid, uint32_t count) {
  const RawPeer peer(b.Port());
  peer.Send(Command("CZulServerGetMoreDIDsCmdRep", Little(lid) + Little(count)));
  const std::optional<RawReply> reply = peer.Answer();
  if (!reply) return {0xFFFFFFFF, ""};
  return {reply->failure, reply->failure == 0 ? reply->fields.substr(0, 8) : ""};
}

TEST_F(RemoteDIDs, APeerGetsNoneForNothingNorPastTheLastNorOfAnotherServer) {
  constexpr uint32_t kInvalidServer = 48;
  constexpr uint32_t kInvalidCommand = 51;
  m_B.Start();
  m_B.Stop();
  m_B.Query("update ZULServers set CurrentDID = -10, MaxDID = -11 where OID_DID = 1");
  m_B.Start();
  const Rows before = m_B.Query("select * from ZULServers");
  EXPECT_EQ(AskForDIDs(m_B, m_B.Lid(), 0).first, kInvalidCommand);
  EXPECT_EQ(AskForDIDs(m_B, m_B.Lid(), 10).first, kInvalidCommand);
  EXPECT_EQ(AskForDIDs(m_B, m_A.Lid(), 5).first, kInvalidServer);
  EXPECT_EQ(AskForDIDs(m_B, 0, 5).first, kInvalidServer);
  EXPECT_EQ(m_B.Query("select * from ZULServers"), before);
  const std::pair<uint32_t, std::string> granted{0, Little(0xFFFFFFFE) + Little(0xFFFFFFF6)};
  EXPECT_EQ(AskForDIDs(m_B, m_B.Lid(), 9), granted) << "the last DID, then the first";
}

}  // namespace
}  // namespace zul::test
