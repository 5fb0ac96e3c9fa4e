#include <atomic>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulSession.h>

#include "foundation/Crc32.h"
#include "platform/File.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using PeerSettings = PeerServerTest;
using PeerLoad = PeerServerTest;

constexpr std::string_view kIntroduction = "CZulServerGetLIDInternalCmdRep";

void ExpectServing(const PeerServer& server) {
  const RawPeer peer(server.Port());
  peer.Send(Command(kIntroduction, /*allotment*/ Little(10)));
  const std::optional<RawReply> reply = peer.Answer();
  ASSERT_TRUE(reply) << "the server has closed the socket";
  EXPECT_EQ(reply->failure, 0u);
}

constexpr const char* kPassword = "Seven Silent Herons";
constexpr uint64_t kMegabyte = 1024 * 1024;
/// The largest blob and a megabyte, the most that one request of a peer may hold.
constexpr uint32_t kLargestRequest = 11 * kMegabyte;
/// The default of "TCPIP Peer Request Megabytes".
constexpr uint64_t kPeerShare = 32 * kMegabyte;
// A sanitizer keeps freed memory, such as that of the requests turned away, and shadows whatever the server touched,
// so there the server's private memory shows that it holds the requests, not that it holds no more than their share.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kPrivateMemoryFalls = false;
#else
constexpr bool kPrivateMemoryFalls = true;
#endif

/// A field of /proc/<id>/status, in its own unit.
uint64_t StatusField(uint32_t process, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(name + ":")) return std::stoull(line.substr(name.size() + 1));
  }
  ADD_FAILURE() << name << " is not in the status of process " << process;
  return 0;
}

uint64_t PrivateBytes(const TestServer& server) { return StatusField(server.Id(), "RssAnon") * 1024; }

/// Whether the connections of `port` on this machine have no bytes waiting to be sent or read, by their queues in
/// /proc/net: then the server there has read all that its peers sent.
bool HasReadAllSentTo(uint16_t port) {
  const auto portOf = [](const std::string& address) {
    return std::stoul(address.substr(address.find(':') + 1), nullptr, 16);
  };
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream lines(table);
    std::string line;
    std::getline(lines, line);  // the headings
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues;
      fields >> slot >> local >> remote >> state >> queues;
      if ((portOf(local) == port || portOf(remote) == port) && queues != "00000000:00000000") return false;
    }
  }
  return true;
}

bool StoreBlobAsAda(uint32_t size) {
  if (CZulSession::Login("Ada", kPassword).IsNull()) return false;
  const std::string bytes(size, 'z');
  const CZulMemoryBlob blob(CZulServer::LocalServer, CZulACL::NoACL);
  blob.SetData(bytes.data(), size);
  return blob.GetSize() == size;
}

/// Peers that have each sent a request with a block of `size` bytes but its last kilobyte, and so hold it.
struct UnfinishedRequests {
  std::vector<std::unique_ptr<RawPeer>> peers;
  /// Of the peers, those that the server did not turn away while they sent.
  int sent = 0;
};

/// One after the other, each once the server has read the one before, so that each finds what the others left.
UnfinishedRequests SendUnfinished(uint16_t port, int count, uint32_t size) {
  const std::string envelope = Request(kIntroduction, "", size);
  const std::string block(size - 1024, '\0');
  UnfinishedRequests requests;
  for (int i = 0; i < count; ++i) {
    const RawPeer& peer = *requests.peers.emplace_back(std::make_unique<RawPeer>(port));
    try {
      peer.Send(envelope);
      peer.Send(block);
      ++requests.sent;
    } catch (const SocketFailure&) {
      // The server has closed the socket.
    }
    WaitUntil([&] { return HasReadAllSentTo(port); });
  }
  return requests;
}

// A quarter of a gigabyte in requests of the largest size, and small ones for whatever room is left, filled the heap.
// Now those that find room beside the others wait in the server's own memory, and the others are turned away.
TEST_F(PeerLoad, ApplicationsKeepWorkingWhilePeersHoldUnfinishedRequests) {
  constexpr int kLargeOnes = 25;
  constexpr int kSmallOnes = 40;
  m_B.InClient([] { MakeTrustedUser("Ada", kPassword); });
  const uint64_t before = PrivateBytes(m_B);
  const UnfinishedRequests large = SendUnfinished(m_B.Port(), kLargeOnes, kLargestRequest);
  const UnfinishedRequests small = SendUnfinished(m_B.Port(), kSmallOnes, kMegabyte);
  ASSERT_GE(large.sent, 1);
  EXPECT_LT(large.sent, kLargeOnes);
  EXPECT_GT(PrivateBytes(m_B), before + uint64_t(large.sent) * (kLargestRequest - 2 * kMegabyte))
      << "the server holds them in its own memory";
  EXPECT_TRUE(m_B.InClient(StoreBlobAsAda, uint32_t{4 * kMegabyte}));
  if (kPrivateMemoryFalls) {
    EXPECT_LT(PrivateBytes(m_B), before + kPeerShare + 16 * kMegabyte);
  }
}

// Stopped where the block was to begin, or before its length, a request waited for the peer for good, holding its
// share of what peers may hold; stopped anywhere else, it was cut off.
TEST_F(PeerLoad, APeerThatStopsInARequestIsCutOffAtTheStallLimit) {
  constexpr int32_t kStallSeconds = 1;
  InChild(
      m_B.GetEnvironment(), [](int32_t limit) { CZulRegistry::Set(CZulRegistry::TCPIPStallTimeout, limit, false); },
      kStallSeconds);
  m_B.Start();
  const std::string envelope = Request(kIntroduction, "", kLargestRequest);
  const size_t beforeLength = envelope.size() - 4;
  for (const std::string& sent :
       {envelope.substr(0, 1), envelope.substr(0, beforeLength), envelope, envelope + std::string(1000, '\0')}) {
    SCOPED_TRACE(sent.size());
    const RawPeer peer(m_B.Port());
    peer.Send(sent);
    EXPECT_TRUE(peer.IsClosedByServer());
  }
  ExpectServing(m_B);
}

// What it costs is a figure of the benchmarks.
TEST_F(PeerSettings, ALongAdmissionListIsReadWholeAndEveryConnectionIsServedAgainstIt) {
  constexpr int kEntries = 10'000;
  constexpr int kConnections = 100;
  AcceptAddresses(m_B, kEntries);
  m_B.Start();
  for (int connection = 0; connection < kConnections; ++connection) ExpectServing(m_B);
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
