#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "platform/Socket.h"
#include "support/RawPeer.h"
#include "support/RelayedPeers.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

using Predefined = CZulKeyword::Predefined;
using std::chrono::seconds;

constexpr int32_t kStallSeconds = 2;

bool IsOffLine(LID lid) {
  const CZulSystemUserScope systemUser;
  return Server(lid).OffLine();
}

class PeerFaults : public RelayedPeerTest {
 protected:
  void SetUp() override {
    InChild(
        m_A.GetEnvironment(), [](int32_t limit) { CZulRegistry::Set(CZulRegistry::TCPIPStallTimeout, limit, false); },
        kStallSeconds);
    RelayedPeerTest::SetUp();
  }

  Rows DIDsOnB(const std::string& company) const {
    return m_B.Query("select OID_DID from ZULObjects where _Company = '" + company + "'");
  }
};

// B stores the object, and its reply is lost on the way: A stores it off line and sends it again later, under the DID
// that it took before it first sent it, so B knows it for the same object.
TEST_F(PeerFaults, AnInsertWhoseReplyIsLostEndsAsOneObjectOnItsServer) {
  m_Middleman.Spoil(Middleman::Reply::Lose, "Once");
  const DID did = m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("Once"));
  ASSERT_TRUE(m_Middleman.HasSpoilt());
  // A took B off line and logged the insert; its next round may already have sent it again.
  WaitUntil([&] { return std::filesystem::file_size(m_Log) == kEmptyLogBytes; });
  EXPECT_FALSE(m_A.InClient(IsOffLine, m_B.Lid()));
  m_B.Stop();
  EXPECT_EQ(DIDsOnB("Once"), Rows{std::to_string(did)});
  EXPECT_THAT(m_A.Log(), testing::Not(testing::HasSubstr("ReplayLog failure")));
  m_A.Stop();
  // A keeps a copy only while a synchronisation has not found it outside what A copies; never a second object.
  EXPECT_THAT(m_A.Query("select OID_DID from ZULObjects where _Company = 'Once'"),
              testing::AnyOf(testing::IsEmpty(), testing::ElementsAre(std::to_string(did))));
}

// A waits for a reply that has begun to arrive no longer than the limit, takes B off line and stores the object in
// its copy, and nothing that it held for the insert stays held.
TEST_F(PeerFaults, AReplyThatStallsHalfwayBreaksTheConnectionWithinTheLimit) {
  m_Middleman.Spoil(Middleman::Reply::Stall, "Stalled");
  const auto start = std::chrono::steady_clock::now();
  const DID did = m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("Stalled"));
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(m_Middleman.HasSpoilt());
  EXPECT_GE(waited, seconds(kStallSeconds));
  EXPECT_LT(waited, seconds(kStallSeconds + 20));
  EXPECT_THAT(
      m_A.InClient(
          [](LID bergen, DID object) {
            StoreOnBergen(bergen, "After");
            const CZulObject stored = CZulObject::FindObject(bergen, object, /*mustExist=*/true);
            return CZulStringKeyword(stored.GetFirstKeyword(CZulStringKeyword(Predefined::Company, "", Server(bergen))))
                .GetValue()
                .ToUtf8();
          },
          m_B.Lid(), did),
      "Stalled");
  WaitUntil([&] { return std::filesystem::file_size(m_Log) == kEmptyLogBytes; });
  m_B.Stop();
  EXPECT_EQ(DIDsOnB("Stalled"), Rows{std::to_string(did)});
  EXPECT_EQ(DIDsOnB("After").size(), 1U);
}

// What the caller sees of a stalled peer where nothing is retried: the broken connection, code 7.
TEST_F(PeerFaults, APeerThatStallsInMidReplyFailsTheCallerWithABrokenConnection) {
  const SocketListener listener(kLoopback, 0);
  std::jthread stalling([&] {
    const Socket socket = listener.Accept();
    const std::string header = StreamHeader();
    socket.SendAll(header.data(), header.size());
    char byte = 0;
    if (socket.Receive(&byte, 1) == 0) return;
    socket.SendAll(header.data(), 3);
    while (socket.Receive(&byte, 1) != 0) {
    }
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(m_A.InClient(
                [](uint16_t port) {
                  const CZulSystemUserScope systemUser;
                  return ErrorOf([&] { CZulTCPIPServer("Stalling", kLoopback, port).GetServerLID(); });
                },
                listener.Port()),
            Error::ConnectionBroken);
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(kStallSeconds + 20));
}

// A request that B leaves unanswered while A stops fails because of A, and tells nothing of B: B is on line at A's
// next start.
using PeerStops = RelayedPeerTest;

TEST_F(PeerStops, AStopInTheMiddleOfARequestLeavesThePeerOnLine) {
  m_Middleman.Spoil(Middleman::Reply::Stall, "Interrupted");
  auto waiting = m_A.SpawnClient(
      [](LID bergen) { return ErrorOf([&] { StoreOnBergen(bergen, "Interrupted"); }).has_value(); }, m_B.Lid());
  WaitUntil([&] { return m_Middleman.HasSpoilt(); });
  m_A.Stop();
  static_cast<void>(waiting.Wait());
  EXPECT_EQ(m_A.Query("select Online from ZULServers where LocationID = " + std::to_string(m_B.Lid())), Rows{"1"});
  m_A.Start();
  EXPECT_FALSE(m_A.InClient(IsOffLine, m_B.Lid()));
}

}  // namespace
}  // namespace zul::test
