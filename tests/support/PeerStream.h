#pragma once

#include <string>
#include <string_view>

#include "foundation/CZulStreamRep.h"
#include "support/Bytes.h"

namespace zul::test {

/// What the other end says of itself in its stream header.
struct Peer {
  bool bigEndian = false;
  bool unicode = true;
  CZulStream::LineStyle lineStyle = CZulStream::CRLF;
};

/// A two-way stream, past its handshake, with a peer that says what the test has written down in hexadecimal.
class PeerStream final : public CZulStreamRep {
 public:
  explicit PeerStream(std::string_view incoming = {}, const Peer& peer = {});

  /// What the peer has been sent, in hexadecimal.
  std::string Sent() const { return Hex(m_Outgoing); }

 private:
  size_t ReadBytes(void* buffer, size_t count) override;
  size_t WriteBytes(const void* data, size_t count) override;

  std::string m_Incoming;
  size_t m_Position = 0;
  std::string m_Outgoing;
};

/// The stream form of `value`, in hexadecimal.
std::string Sent(const auto& value, const Peer& peer = {}) {
  PeerStream stream({}, peer);
  stream << value;
  return stream.Sent();
}

template <class T>
T Received(std::string_view hex, const Peer& peer = {}) {
  PeerStream stream(hex, peer);
  T value{};
  stream >> value;
  return value;
}

}  // namespace zul::test
