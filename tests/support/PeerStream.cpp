#include "support/PeerStream.h"

namespace zul::test {

PeerStream::PeerStream(std::string_view incoming, const Peer& peer) : CZulStreamRep(InOut) {
  m_Incoming = Bytes(peer.bigEndian ? "00D1 0000000C 00000000" : "D100 0C000000 00000000");
  m_Incoming += {static_cast<char>(peer.bigEndian), static_cast<char>(peer.unicode), static_cast<char>(peer.lineStyle)};
  m_Incoming += Bytes(incoming);
  CZulStreamRep::Initialize();
  m_Outgoing.clear();
}

size_t PeerStream::ReadBytes(void* buffer, size_t count) {
  const size_t copied = m_Incoming.copy(static_cast<char*>(buffer), count, m_Position);
  m_Position += copied;
  return copied;
}

size_t PeerStream::WriteBytes(const void* data, size_t count) {
  m_Outgoing.append(static_cast<const char*>(data), count);
  return count;
}

}  // namespace zul::test
