#include <chrono>
#include <fstream>
#include <string>

#include <zul/foundation/CZulRegistry.h>

#include "foundation/Crc32.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

using PeerSettings = PeerServerTest;
using std::chrono::seconds;

constexpr std::string_view kIntroduction = "CZulServerGetLIDInternalCmdRep";

void ExpectServing(const PeerServer& server) {
  const RawPeer peer(server.Port());
  peer.Send(Command(kIntroduction, /*allotment*/ Little(10)));
  const std::optional<RawReply> reply = peer.Answer();
  ASSERT_TRUE(reply) << "the server has closed the socket";
  EXPECT_EQ(reply->failure, 0u);
}

// Read an element at a time, a list of this length took minutes at the start, and a second for each connection.
TEST_F(PeerSettings, ALongAdmissionListCostsLittleAtTheStartAndNothingPerConnection) {
  constexpr int kEntries = 100'000;
  constexpr int kConnections = 100;
  {
    std::ofstream settings(m_B.PathOf("settings.ini"), std::ios::app);
    settings << "[TCPIP]\n";
    for (int entry = 1; entry <= kEntries; ++entry) {
      settings << "IP Addresses from which to accept connections #" << entry << " = 10." << entry / 65536 << '.'
               << entry / 256 % 256 << '.' << entry % 256 << '\n';
    }
  }
  const auto start = std::chrono::steady_clock::now();
  m_B.Start();
  for (int connection = 0; connection < kConnections; ++connection) ExpectServing(m_B);
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(15));
  m_B.Stop();
  EXPECT_EQ(m_B.InClient([] { return CZulRegistry::Get(CZulRegistry::AcceptedAddresses).size(); }), kEntries);
}

TEST_F(PeerSettings, APortOutsideOneTo65535IsAClearError) {
  InChild(m_B.GetEnvironment(), [] { CZulRegistry::Set(CZulRegistry::TCPIPPortNumber, 70000, /*alsoCache=*/false); });
  m_B.Start();
  EXPECT_THAT(m_B.Log(), testing::HasSubstr("Other servers cannot connect: \"TCPIP Port Number\" is 70000, and a port "
                                            "is a number from 1 to 65535."));
  EXPECT_THAT(m_B.Log(), testing::Not(testing::HasSubstr("Other servers connect to port")));
}

}  // namespace
}  // namespace zul::test
