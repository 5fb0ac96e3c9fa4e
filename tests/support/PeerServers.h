#pragma once

#include <cstdint>
#include <string>

#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>
#include <zul/values/Scope.h>

#include "support/Test.h"
#include "support/TestServer.h"

namespace zul::test {

/// Where peer servers listen.
constexpr const char* kLoopback = "127.0.0.1";
/// The size of a command log without entries.
constexpr uintmax_t kEmptyLogBytes = 21;

/// This process's handle of the server with that LID.
inline CZulServer Server(LID lid) { return CZulServer::FindServer(lid); }

/// A server of an instance of its own, with its own LID, that other servers reach on loopback at its own port.
/// "TCPIP Max Retries" is 0, so that a server that is down is found so at once.
class PeerServer : public TestServer {
 public:
  PeerServer(const std::string& name, LID lid);

  LID Lid() const { return m_LID; }
  uint16_t Port() const { return m_Port; }
  /// Sets "TCPIP Port Number" and "TCPIP Address" for the next start.
  void ListenOn(const std::string& address, uint16_t port);

 private:
  LID m_LID;
  uint16_t m_Port;
};

/// Introduces B, which listens on loopback at `port`, to the calling client's server, as the system user, and returns
/// its LID.
LID Introduce(uint16_t port);

/// The company name `name`, of the peer's own company type.
CZulStringKeyword Company(LID peer, const std::string& name);

/// As the system user on the calling client's server: copies everything of the peer's, which brings its types too.
void CopyEverything(LID peer);

/// Introduce, and then CopyEverything, so that the peer's types are known here also while it is down.
LID IntroduceCopyingEverything(uint16_t port);

/// Stores, as the caller, an object of the peer's whose company is `name`.
CZulObject StoreWithCompany(LID peer, const std::string& name);

/// As the system user on the calling client's server: tries to bring the peer on line, which replays its log.
bool GoOnLine(LID peer);

/// As the system user: marks the peer off line, or on line again, as a broken connection and then a reached server do;
/// neither sends anything to it.
void MarkOffLine(LID peer, bool offLine);

/// As the system user: gives the object of the peer's the company `name`.
void Rename(LID peer, DID did, std::string name);

/// As the system user: the company of the object of the peer's.
std::string CompanyOf(LID peer, DID did);

/// Appends `count` entries to the server's list of addresses from which to accept connections, none of them
/// loopback: 10.0.0.1, 10.0.0.2 and on.
void AcceptAddresses(const TestServer& server, int count);

/// A port on loopback that nothing listens on now, and that no other test of the machine is given while this process
/// lives.
uint16_t SparePort();

/// For tests with three servers, A, B and C, that know nothing of each other yet. Each starts with its first client,
/// and any can be stopped, killed and started again.
///
///     TEST_F(Remote, LearnsTheLID) {
///       const LID lid = m_A.InClient([](uint16_t port) { return CZulTCPIPServer("B", "127.0.0.1",
///       port).GetServerLID(); },
///                                    m_B.Port());
///       EXPECT_EQ(lid, m_B.Lid());
///     }
class PeerServerTest : public testing::Test {
 protected:
  PeerServer m_A{"A", 2101};
  PeerServer m_B{"B", 2102};
  PeerServer m_C{"C", 2103};
};

}  // namespace zul::test
