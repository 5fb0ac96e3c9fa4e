#pragma once

#include <cstdint>
#include <string>

#include <zul/foundation/CZulString.h>
#include <zul/servers/CZulConnection.h>

#include "platform/Socket.h"

class CZulServer;

/// A TCP stream to the server program of another instance, or that program's end of one. Both ends begin by
/// exchanging stream headers: another major version raises CZulVersionException (VersionMismatch), another minor one
/// is accepted. A failure to connect or to transfer raises CZulConnectionException, which takes the server off line;
/// the connection then stays broken.
///
/// What is put waits in a buffer of one segment and leaves at the next read, or at Flush; a block larger than the
/// buffer goes out whole. At the server's end a request may hold at most kMostPerRequest bytes.
class CZulTCPIPConnection : public CZulConnection {
 public:
  static constexpr size_t kBufferSize = 1460;
  /// Beyond the largest blob that this server takes.
  static constexpr uint32_t kRequestOverhead = 1024 * 1024;

  /// The caller's end. A refused connect is tried again, a second later, as often as "TCPIP Max Retries" says.
  CZulTCPIPConnection(const CZulServer& server, const CZulString& address, uint16_t port);
  /// The server's end of an accepted socket.
  explicit CZulTCPIPConnection(zul::Socket socket);

  /// Sends what waits. A server's end does so before it closes.
  void Flush() const;
  /// Makes a read that waits, now or later, fail. Any thread may call it.
  void Interrupt() const;
  std::string PeerAddress() const;
};
