// Requests of every command class as a server reads them from a peer's socket, and replies as the caller reads them
// from its socket. The first byte chooses which; the rest is what the socket carries, from the stream header on, and
// for a reply first the class of the request.

#include <cstring>
#include <memory>
#include <thread>

#include <zul/commands/CZulCmd.h>
#include <zul/commands/CZulCmdTransport.h>
#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulString.h>
#include <zul/servers/CZulAPI.h>
#include <zul/servers/CZulServer.h>

#include "Harness.h"
#include "commands/CZulCmdRep.h"
#include "commands/Dispatch.h"
#include "platform/Socket.h"
#include "servers/CZulTCPIPConnection.h"
#include "servers/SessionStore.h"

namespace {

/// Within what the socket's buffers hold, so that sending all before reading cannot block.
constexpr size_t kLargestInput = 64 * 1024;
/// A stream carries one request after another; that many are enough.
constexpr int kMostRequests = 8;

const zul::SocketListener& Listener() {
  static const zul::SocketListener* const listener = new zul::SocketListener("127.0.0.1", 0);
  return *listener;
}

void ReadRequests(std::string_view bytes) {
  const zul::Socket peer = zul::Socket::Connect("127.0.0.1", Listener().Port());
  zul::Socket ours = Listener().Accept();
  peer.SendAll(bytes.data(), bytes.size());
  peer.ShutDownSending();
  const CZulTCPIPConnection connection(std::move(ours));
  for (int request = 0; request < kMostRequests && !connection.IsBroken(); ++request) {
    const zul::PrivateSession session;
    try {
      static_cast<void>(zul::Dispatch::ReadRequest(connection));
    } catch (const CZulException&) {
      // The server replies with the failure, and goes on if it can.
    }
  }
}

/// A peer's end that sends the reply's bytes and then closes, and reads whatever comes until the caller closes.
void Answer(const zul::Socket& peer, std::string_view bytes) {
  try {
    peer.SendAll(bytes.data(), bytes.size());
    peer.ShutDownSending();
    char ignored[4096];
    while (peer.Receive(ignored, sizeof ignored) != 0) {
    }
  } catch (const zul::SocketFailure&) {
    // The caller gave up on the reply and closed before reading all of it.
  }
}

/// The caller sends the command whose class the first four bytes name and reads the reply into it, from its socket,
/// as it does from another server. The connection names no server, which a broken one would take off line.
void ReadReply(std::string_view bytes) {
  uint32_t token = 0;
  if (bytes.size() < sizeof token) return;
  std::memcpy(&token, bytes.data(), sizeof token);
  bytes.remove_prefix(sizeof token);
  const CZulClassInfo* sent = CZulClassInfo::FindClassInfo(token);
  if (!sent) return;
  std::unique_ptr<CZulStreamable> object(sent->CreateObject());
  auto* command = dynamic_cast<CZulCmdRep*>(object.get());
  if (!command) return;
  object.release();
  CZulCmdTransport transport{CZulCmd(command)};
  const std::jthread peer([bytes] { Answer(Listener().Accept(), bytes); });
  const CZulTCPIPConnection caller(CZulServer::NoServer, CZulString("127.0.0.1"), Listener().Port());
  caller.PutTransport(transport);
  caller.GetTransport(transport);
  static_cast<void>(transport.GetCommand());
}

}  // namespace

/// A request names users and servers, which the local server's tables know.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  CZulAPI::EnsureLocalServerStarted();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kLargestInput) return -1;
  const std::string_view bytes = zul::fuzz::Text(data + 1, size - 1);
  const bool request = data[0] % 2 == 0;
  zul::fuzz::Examine([&] { request ? ReadRequests(bytes) : ReadReply(bytes); });
  return 0;
}
