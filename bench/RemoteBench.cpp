/*
 * Compares a command sent to another server and back with a bare exchange of as many bytes over a
 * loopback socket. The command runs first; its request and reply are then written to memory to
 * learn their sizes, and two threads pass messages of those sizes to and fro. What remains between
 * the two times is the cost of the servers' own work.
 */
#include <string>
#include <thread>

#include <zul/commands/CZulCmdTransport.h>
#include <zul/foundation/CZulMemoryBlockStream.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "Figure.h"
#include "commands/server/RecordCommands.h"
#include "platform/Socket.h"
#include "support/PeerServers.h"

namespace zul::test {
namespace {

using Remote = PeerServerTest;

/// What a command's request or reply takes on a socket after the stream header.
size_t BytesOnTheWire(const CZulCmd& command, bool request) {
  constexpr size_t kStreamHeader = 13;
  CZulMemoryBlock block;
  CZulMemoryBlockStream stream(block, CZulStream::Out);
  stream.SetOutgoing(request);
  stream << CZulCmdTransport(command);
  return stream.GetBlock().GetSize() - kStreamHeader;
}

// Fills the buffer to its size, since TCP may hand over a message in pieces. If the other end
// closes first, it returns early and leaves the rest of the buffer as it was.
void ReceiveAll(const Socket& socket, std::string& buffer) {
  for (size_t done = 0; done < buffer.size();) {
    const size_t received = socket.Receive(buffer.data() + done, buffer.size() - done);
    if (received == 0) return;
    done += received;
  }
}

/// A request and its reply of these sizes between two threads, with nothing to do at either end.
Seconds TimeOfBarePingPong(size_t requestSize, size_t replySize) {
  // Port 0 lets the system choose a free one, which the client side asks for below.
  const SocketListener listener("127.0.0.1", 0);
  std::jthread echo([&] {
    const Socket socket = listener.Accept();
    std::string request(requestSize, '\0');
    const std::string reply(replySize, '\1');
    for (;;) {
      ReceiveAll(socket, request);
      // The first byte tells a request, 0, from the message that ends the loop, 2, so a request
      // needs at least one byte.
      if (request[0] == '\2') return;
      socket.SendAll(reply.data(), reply.size());
    }
  });
  const Socket socket = Socket::Connect("127.0.0.1", listener.Port());
  const std::string request(requestSize, '\0');
  std::string reply(replySize, '\0');
  const Seconds time = TimeOf([&] {
    socket.SendAll(request.data(), request.size());
    ReceiveAll(socket, reply);
  });
  const std::string last(requestSize, '\2');
  // The thread is joined on return, so its loop has to be told to end.
  socket.SendAll(last.data(), last.size());
  return time;
}

struct RoundTrips {
  double remote;
  double bare;
};

RoundTrips TimeRoundTrips(uint16_t port) {
  const CZulSystemUserScope systemUser;
  const CZulTCPIPServer other("Other", "127.0.0.1", port);
  const LID lid = other.GetServerLID();
  const CZulConnection straight = CZulConnection::GetStraightConnection(lid);
  CZulServerGetInfoCmd command(other);
  const Seconds remote = TimeOf([&] { straight.Execute(command); });
  // Sized after the command has run, since there is no reply to measure before.
  const Seconds bare = TimeOfBarePingPong(BytesOnTheWire(command, /*request=*/true), BytesOnTheWire(command, false));
  return {remote.count(), bare.count()};
}

TEST_F(Remote, RoundTripOnLoopback) {
  m_B.Start();
  const RoundTrips times = m_A.InClient(TimeRoundTrips, m_B.Port());
  const Floor pingPong{"tcp", [&] { return Seconds(times.bare); }};
  Report("a command to another server and back, on loopback", 3 * pingPong, Seconds(times.remote));
}

}  // namespace
}  // namespace zul::test
