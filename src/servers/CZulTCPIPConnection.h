#pragma once

#include <cstdint>
#include <string>

#include <zul/foundation/CZulString.h>
#include <zul/servers/CZulConnection.h>

#include "platform/Socket.h"

class CZulServer;

/// A connection to the server program of another instance, or that program's end of one, over a stream of bytes. Both
/// ends begin by exchanging stream headers: another major version raises CZulVersionException (VersionMismatch),
/// another minor one is accepted. A failure to transfer raises CZulConnectionException, which takes the server off
/// line; the connection then stays broken.
///
/// What is put waits in a buffer of one segment and leaves at the next read, or at Flush; a block larger than the
/// buffer goes out whole. At the server's end a request may hold at most the largest blob and kRequestOverhead bytes.
/// It is taken in whole into the process's own memory before it is read as a transport into the heap, and counts from
/// then until its reply has gone against "TCPIP Peer Request Megabytes", which all the peers' requests share: one that
/// does not fit beside the others breaks the connection off (ConnectionBroken).
///
/// A send or receive that makes no progress for "TCPIP Stall Timeout" seconds raises ConnectionBroken with ETIMEDOUT,
/// so that a peer that stalls in mid-transfer does not hold the caller, and what the caller holds, for ever. A server's
/// end waits for the first byte of each request without limit.
class CZulRemoteServerConnection : public CZulConnection {
 public:
  /// Beyond the largest blob that this server takes.
  static constexpr uint32_t kRequestOverhead = 1024 * 1024;

  /// Sends what waits. A server's end does so before it closes.
  void Flush() const;
  /// Makes a read that waits, now or later, fail. Any thread may call it.
  void Interrupt() const;
  std::string PeerAddress() const;
  /// Makes every transfer of the caller's ends of this process fail, now and later, so that a server that stops waits
  /// for no other server.
  static void InterruptAll();

 protected:
  /// Exchanges the stream headers.
  explicit CZulRemoteServerConnection(CZulConnectionRep* rep);
};

/// Over a TCP socket, with TCP_NODELAY. A failure to connect raises CZulConnectionException too.
class CZulTCPIPConnection : public CZulRemoteServerConnection {
 public:
  static constexpr size_t kBufferSize = 1460;

  /// The caller's end. A refused connect is tried again, a second later, as often as "TCPIP Max Retries" says.
  CZulTCPIPConnection(const CZulServer& server, const CZulString& address, uint16_t port);
  /// The server's end of an accepted socket.
  explicit CZulTCPIPConnection(zul::Socket socket);
};
