#include "support/Streams.h"

namespace zul::test {
namespace {

std::string HeaderOf(const Peer& peer) {
  std::string header = Bytes(peer.bigEndian ? "00D1 0000000C 00000000" : "D100 0C000000 00000000");
  header += {static_cast<char>(peer.bigEndian), static_cast<char>(peer.unicode), static_cast<char>(peer.lineStyle)};
  return header;
}

}  // namespace

CZulMemoryBlock BlockOf(std::string_view bytes) { return {bytes.data(), static_cast<uint32_t>(bytes.size())}; }

std::string SentTo(const Peer& peer, const std::function<void(CZulStream&)>& write) {
  // A two-way stream writes its own header and then reads the next bytes as the peer's.
  const std::string handshake = Bytes(kStreamHeader) + HeaderOf(peer);
  CZulMemoryBlock block = BlockOf(handshake);
  CZulMemoryBlockStream stream(block, CZulStream::InOut);
  write(stream);
  return Hex(stream.GetBlock().View().substr(handshake.size()));
}

CZulMemoryBlockStream StreamOf(std::string_view hex, const Peer& peer) {
  return CZulMemoryBlockStream(BlockOf(HeaderOf(peer) + Bytes(hex)));
}

}  // namespace zul::test
