#pragma once

#include <array>
#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Descriptor.h"

namespace zul {

/// Why a socket call failed, with the system's error number (0 when the peer closed).
struct SocketFailure {
  enum class Step { Create, Resolve, Connect, Refused, Transfer, Listen };

  Step step;
  int error;
};

/// An IPv4 or IPv6 address, compared by its bytes, whatever its spelling. An IPv4 address carried in IPv6
/// (::ffff:127.0.0.1) is that IPv4 address.
class IPAddress {
 public:
  /// Nothing unless `text` is a dotted or a colon address.
  static std::optional<IPAddress> Parse(const std::string& text);

  /// In 127.0.0.0/8, or ::1.
  bool IsLoopback() const;

  auto operator<=>(const IPAddress&) const = default;

 private:
  friend class Socket;

  /// IPv4 as IPv6 carries it.
  std::array<uint8_t, 16> m_Bytes{};
};

/// A TCP stream. Calls block; a failure raises SocketFailure. Small writes are not delayed (TCP_NODELAY), and a peer
/// that is gone with its machine is found so by keep-alive probes. A peer that is there but stops reading or sending
/// is found so by the stall limit: a send or receive that makes no progress for that long fails with ETIMEDOUT.
class Socket {
 public:
  Socket() = default;
  explicit Socket(Descriptor descriptor);

  /// `host` is a name or a dotted address, looked up only when it is not an address. `from`, when not empty, is the
  /// local address to connect from.
  static Socket Connect(const std::string& host, uint16_t port, const std::string& from = {});

  explicit operator bool() const { return static_cast<bool>(m_Descriptor); }
  /// Another handle on the same socket, through which another thread may shut it down. The peer sees the socket
  /// closed only when both are gone.
  Socket Duplicate() const;

  /// Zero, the default, waits for ever.
  void SetStallLimit(std::chrono::milliseconds limit) { m_StallLimit = limit; }

  /// All of `count` bytes, in as few sends as the kernel allows.
  void SendAll(const void* data, size_t count) const;
  /// At least one byte and at most `count`; 0 when the peer has closed. Without `limited`, waits for the first byte
  /// however long it takes, as for a request that may come at any time.
  size_t Receive(void* buffer, size_t count, bool limited = true) const;
  /// Whether the peer has closed or reset its end, so that nothing more will arrive. Does not wait.
  bool IsClosedByPeer() const;
  /// The peer then reads the end of the stream, and may still answer.
  void ShutDownSending() const;
  /// Ends both directions, so that a thread blocked in Receive returns. Any thread may call it.
  void ShutDown() const;
  /// The peer's address as text, "127.0.0.1" or "::1".
  std::string PeerAddress() const;
  /// Nothing when the socket is not connected.
  std::optional<IPAddress> PeerIP() const;

 private:
  /// Until the socket is ready for `events`, or the stall limit has passed.
  void AwaitProgress(short events) const;

  Descriptor m_Descriptor;
  std::chrono::milliseconds m_StallLimit{0};
};

/// A socket that takes connections on one address and port.
class SocketListener {
 public:
  /// `host` empty is every address. Raises SocketFailure with Step::Listen, for example when the port is in use.
  SocketListener(const std::string& host, uint16_t port);

  /// Blocks until a peer connects; an empty socket once ShutDown has been called.
  Socket Accept() const;
  /// Makes Accept return, now and later. Any thread may call it.
  void ShutDown() const;
  uint16_t Port() const;

 private:
  Descriptor m_Descriptor;
};

/// "cannot connect: Connection refused (111)".
std::string Describe(const SocketFailure& failure);

}  // namespace zul
