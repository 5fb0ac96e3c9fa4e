#include "support/PeerServers.h"

#include <set>

#include <zul/foundation/CZulRegistry.h>

#include "platform/Socket.h"

namespace zul::test {
namespace {

void Configure(LID lid, std::string address, uint16_t port) {
  CZulRegistry::Set(CZulRegistry::NewLocalServerLID, static_cast<int32_t>(lid), /*alsoCache=*/false);
  CZulRegistry::Set(CZulRegistry::TCPIPAddress, CZulString(address.c_str()), /*alsoCache=*/false);
  CZulRegistry::Set(CZulRegistry::TCPIPPortNumber, int32_t{port}, /*alsoCache=*/false);
  CZulRegistry::Set(CZulRegistry::TCPIPMaxRetries, 0, /*alsoCache=*/false);
}

}  // namespace

uint16_t SparePort() {
  // The system may offer a port again as soon as it is free.
  static std::set<uint16_t> given;
  for (;;) {
    const uint16_t port = SocketListener("127.0.0.1", 0).Port();
    if (given.insert(port).second) return port;
  }
}

PeerServer::PeerServer(const std::string& name, LID lid) : TestServer(name), m_LID(lid), m_Port(SparePort()) {
  ListenOn("127.0.0.1", m_Port);
}

void PeerServer::ListenOn(const std::string& address, uint16_t port) {
  InChild(GetEnvironment(), Configure, m_LID, address, port);
}

}  // namespace zul::test
