#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <zul/foundation/CZulMemoryBlockStream.h>

#include "support/Bytes.h"

namespace zul::test {

/// What the other end says of itself in its stream header.
struct Peer {
  bool bigEndian = false;
  bool unicode = true;
  CZulStream::LineStyle lineStyle = CZulStream::CRLF;
};

/// The stream header that the library sends.
inline constexpr const char* kStreamHeader = "D1 00 0C 00 00 00 00 00 00 00 00 01 02";

CZulMemoryBlock BlockOf(std::string_view bytes);

/// What `write` puts on a stream to that peer, after the handshake, in hexadecimal.
std::string SentTo(const Peer& peer, const std::function<void(CZulStream&)>& write);

std::string StreamedTo(const Peer& peer, const auto&... values) {
  return SentTo(peer, [&](CZulStream& stream) { (stream << ... << values); });
}
std::string Streamed(const auto&... values) { return StreamedTo({}, values...); }

/// A stream on which the peer says exactly these bytes, given in hexadecimal, after its header.
CZulMemoryBlockStream StreamOf(std::string_view hex, const Peer& peer = {});

template <class T>
T Received(std::string_view hex, const Peer& peer = {}) {
  T value{};
  StreamOf(hex, peer) >> value;
  return value;
}

}  // namespace zul::test
