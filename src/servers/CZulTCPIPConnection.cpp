#include "servers/CZulTCPIPConnection.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <zul/commands/CZulCmdTransport.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/servers/CZulConnectionException.h>
#include <zul/servers/CZulVersionException.h>

#include "foundation/CZulStreamRep.h"
#include "foundation/Crc32.h"
#include "servers/CZulConnectionRep.h"

using namespace zul;

namespace {

constexpr std::chrono::seconds kRetryPause{1};
/// What one receive may take in, so that a reply's many small fields cost few system calls.
constexpr size_t kInputSize = 64 * 1024;
constexpr uint64_t kMegabyte = 1024 * 1024;

/// The bytes of a request before its block's own: the envelope's class, hops, destination, whether to execute it
/// and the command's class (docs/formats.md), and then the block's class.
constexpr size_t kEnvelopeSize = 4 + 4 + 4 + 1 + 4;
constexpr size_t kHeadSize = kEnvelopeSize + 4;
constexpr uint32_t kNoBlock = 0;

/// What the requests of peers hold, first in this process's own memory and then in the shared heap, from the moment
/// that their length is known until their reply has gone. A request that does not fit beside the others is turned
/// away; alone, any request fits, so that one as large as the largest blob is never refused for good.
class PeerRequestBytes {
 public:
  static bool Take(uint64_t count) {
    const uint64_t cap = uint64_t(std::max(CZulRegistry::Get(CZulRegistry::TCPIPPeerRequestMegabytes), 1)) * kMegabyte;
    uint64_t held = s_Held.load();
    do {
      if (held != 0 && held + count > cap) return false;
    } while (!s_Held.compare_exchange_weak(held, held + count));
    return true;
  }

  static void Give(uint64_t count) { s_Held -= count; }

 private:
  static inline std::atomic<uint64_t> s_Held = 0;
};

Error CodeOf(SocketFailure::Step step) {
  switch (step) {
    case SocketFailure::Step::Create: return Error::SocketCreation;
    case SocketFailure::Step::Resolve: return Error::HostNotFound;
    case SocketFailure::Step::Connect:
    case SocketFailure::Step::Listen: return Error::ConnectionFailed;
    case SocketFailure::Step::Refused: return Error::ConnectionRefused;
    case SocketFailure::Step::Transfer: break;
  }
  return Error::ConnectionBroken;
}

[[noreturn]] void Raise(const SocketFailure& failure, const CZulServer& server) {
  throw CZulConnectionException(CodeOf(failure.step), server, failure.error);
}

Socket ConnectWithRetries(const CZulServer& server, const std::string& host, uint16_t port) {
  const int32_t retries = std::max(CZulRegistry::Get(CZulRegistry::TCPIPMaxRetries), 0);
  for (int32_t attempt = 0;; ++attempt) {
    try {
      return Socket::Connect(host, port);
    } catch (const SocketFailure& failure) {
      if (failure.step != SocketFailure::Step::Refused || attempt >= retries) Raise(failure, server);
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

/// Carries transports on a stream, whatever moves its bytes.
class RemoteServerRep : public CZulConnectionRep, public CZulStreamRep {
 public:
  /// Raises what the constructor of a connection must raise.
  void Handshake() {
    if (Initialize() || GetLocalMajorVersion() == GetRemoteMajorVersion()) return;
    m_Broken = true;
    throw CZulVersionException(Error::VersionMismatch, Server(), GetLocalMajorVersion(), GetLocalMinorVersion(),
                               GetRemoteMajorVersion(), GetRemoteMinorVersion(), "CZulStreamInfo");
  }

  void PutTransport(CZulCmdTransport& transport) override {
    SetOutgoing(IsClient());
    *this << transport;
    if (!IsClient()) EndRequest();
  }

  /// At a server's end the request is taken in whole before any of it is read as a transport, so that what a peer
  /// has only begun to send takes no room in the heap.
  void GetTransport(CZulCmdTransport& transport) override {
    SetOutgoing(!IsClient());
    // After an envelope that cannot be read, nobody knows where the next begins: the failure is the last reply.
    try {
      if (!IsClient()) {
        transport = CZulCmdTransport::NoTransport;
        ReceiveRequest();
      }
      *this >> transport;
      if (!IsClient()) EndReceiving();
    } catch (const CZulException&) {
      m_Broken = true;
      EndRequest();
      throw;
    }
    if (transport.IsNull()) m_Broken = true;
  }

  bool IsBroken() const override { return m_Broken; }
  void Dump(CZulDump& /*dump*/) const override {}

  /// Sends what waits.
  virtual void Send() = 0;
  virtual void Interrupt() const = 0;
  virtual std::string PeerAddress() const = 0;

 protected:
  RemoteServerRep(const CZulServer& server, End end) : CZulConnectionRep(server, end), CZulStreamRep(InOut) {}
  RemoteServerRep(const RemoteServerRep&) = delete;
  ~RemoteServerRep() override { EndRequest(); }

  /// The next request, whole, into this process's memory, from which the transport is then read. Raises
  /// StreamRead for an envelope that is not one, and ConnectionBroken for a block that is too long or finds no room.
  void ReceiveRequest() {
    EndRequest();
    std::array<char, kHeadSize> head{};
    ReceiveRaw(head.data(), head.size(), /*first=*/true);
    if (NumberAt(head.data()) != Crc32("CZulCmdTransportRep")) throw CZulException(Error::StreamRead);
    const uint32_t blockClass = NumberAt(head.data() + kEnvelopeSize);
    std::array<char, 4> length{};
    if (blockClass != kNoBlock) {
      if (blockClass != Crc32("CZulMemoryBlockRep")) throw CZulException(Error::StreamRead);
      ReceiveRaw(length.data(), length.size(), /*first=*/false);
    }
    const uint64_t blockSize = NumberAt(length.data());
    if (blockSize > uint64_t{CZulServer::LocalServer.GetMaxBlobSize()} + CZulTCPIPConnection::kRequestOverhead) {
      BreakOff(EMSGSIZE);
    }
    const uint64_t size = head.size() + (blockClass != kNoBlock ? length.size() : 0) + blockSize;
    if (!PeerRequestBytes::Take(size)) BreakOff(ENOBUFS);
    m_Held = size;
    // Not set to zero, so that only what arrives takes memory.
    m_Request.reset(new char[size]);
    m_RequestSize = size;
    m_RequestNext = 0;
    std::memcpy(m_Request.get(), head.data(), head.size());
    std::memcpy(m_Request.get() + head.size(), length.data(), size - head.size() - blockSize);
    ReceiveRaw(m_Request.get() + (size - blockSize), blockSize, /*first=*/false);
  }

  /// What was received has all become the transport, in the heap.
  void EndReceiving() { m_Request.reset(); }

  /// The request's reply has gone, or it failed.
  void EndRequest() {
    m_Request.reset();
    if (m_Held != 0) PeerRequestBytes::Give(std::exchange(m_Held, 0));
  }

  /// During ReceiveRequest, the stream reads only what was received.
  bool IsReplaying() const { return m_Request != nullptr; }
  size_t Replay(void* buffer, size_t count) {
    const size_t moved = std::min<size_t>(count, m_RequestSize - m_RequestNext);
    std::memcpy(buffer, m_Request.get() + m_RequestNext, moved);
    m_RequestNext += moved;
    return moved;
  }

  /// Exactly `count` bytes from the socket. Only when they are the `first` of a request may the peer be silent for
  /// longer than the stall limit before it sends them: once a request has begun, a peer that stops is cut off.
  virtual void ReceiveRaw(char* buffer, size_t count, bool first) = 0;
  [[noreturn]] virtual void BreakOff(int error) = 0;

  /// It carries no further request. A reply may still go out.
  bool m_Broken = false;

 private:
  uint32_t NumberAt(const char* bytes) const {
    uint32_t number = 0;
    std::memcpy(&number, bytes, sizeof number);
    return GetTranslate() ? __builtin_bswap32(number) : number;
  }

  std::unique_ptr<char[]> m_Request;
  size_t m_RequestSize = 0;
  size_t m_RequestNext = 0;
  /// What this request holds of the peers' share.
  uint64_t m_Held = 0;
};

class TCPIPRep;

/// The caller's ends of this process, which a server that stops breaks off.
struct CallerEnds {
  std::mutex mutex;
  std::set<const TCPIPRep*> open;
  bool interrupted = false;

  static CallerEnds& Get() {
    // Never destroyed, since connections may still close at exit.
    static CallerEnds& ends = *new CallerEnds;
    return ends;
  }
};

class TCPIPRep final : public RemoteServerRep {
 public:
  TCPIPRep(const CZulServer& server, Socket socket, End end)
      : RemoteServerRep(server, end), m_Socket(std::move(socket)) {
    m_Socket.SetStallLimit(std::chrono::seconds(std::max(CZulRegistry::Get(CZulRegistry::TCPIPStallTimeout), 0)));
    if (!IsClient()) return;
    CallerEnds& ends = CallerEnds::Get();
    const std::lock_guard lock(ends.mutex);
    ends.open.insert(this);
    if (ends.interrupted) m_Socket.ShutDown();
  }
  TCPIPRep(const TCPIPRep&) = delete;
  ~TCPIPRep() override {
    if (!IsClient()) return;
    CallerEnds& ends = CallerEnds::Get();
    const std::lock_guard lock(ends.mutex);
    ends.open.erase(this);
  }

  CZulConnection::ClientConnectionType GetType() const override { return CZulConnection::TCPIP; }
  /// For example when the other server has been restarted meanwhile.
  bool IsStale() const override { return m_Broken || m_Socket.IsClosedByPeer(); }

  void Send() override {
    if (m_Closed) Fail(SocketFailure{SocketFailure::Step::Transfer, 0});
    if (m_Waiting == 0) return;
    SendAll(m_Output.data(), std::exchange(m_Waiting, 0));
  }

  void Interrupt() const override { m_Socket.ShutDown(); }
  std::string PeerAddress() const override { return m_Socket.PeerAddress(); }

 private:
  size_t WriteBytes(const void* data, size_t count) override {
    if (m_Closed) Fail(SocketFailure{SocketFailure::Step::Transfer, 0});
    if (count > m_Output.size() - m_Waiting) Send();
    if (count > m_Output.size()) {
      SendAll(data, count);
    } else {
      std::memcpy(m_Output.data() + m_Waiting, data, count);
      m_Waiting += count;
    }
    return count;
  }

  size_t ReadBytes(void* buffer, size_t count) override {
    if (IsReplaying()) return Replay(buffer, count);
    if (m_Next == m_End) Fill(/*limited=*/true);
    return Take(buffer, count);
  }

  void ReceiveRaw(char* buffer, size_t count, bool first) override {
    for (size_t done = 0; done < count;) {
      if (m_Next == m_End) Fill(/*limited=*/!first || done != 0);
      done += Take(buffer + done, count - done);
    }
  }

  [[noreturn]] void BreakOff(int error) override { Fail(SocketFailure{SocketFailure::Step::Transfer, error}); }

  size_t Take(void* buffer, size_t count) {
    const size_t moved = std::min(count, m_End - m_Next);
    std::memcpy(buffer, m_Input.data() + m_Next, moved);
    m_Next += moved;
    return moved;
  }

  void FlushBytes() override { Send(); }

  /// The reply to wait for needs its request. Only the first byte of a request may take as long as it likes.
  void Fill(bool limited) {
    Send();
    m_Next = m_End = 0;
    size_t received = 0;
    try {
      received = m_Socket.Receive(m_Input.data(), m_Input.size(), limited);
    } catch (const SocketFailure& failure) {
      Fail(failure);
    }
    if (received == 0) Fail(SocketFailure{SocketFailure::Step::Transfer, 0});
    m_End = received;
  }

  void SendAll(const void* data, size_t count) {
    try {
      m_Socket.SendAll(data, count);
    } catch (const SocketFailure& failure) {
      Fail(failure);
    }
  }

  [[noreturn]] void Fail(const SocketFailure& failure) {
    m_Broken = m_Closed = true;
    m_Waiting = 0;
    Raise(failure, Server());
  }

  Socket m_Socket;
  /// A transfer has failed, so that not even a reply can go out.
  bool m_Closed = false;
  std::array<char, CZulTCPIPConnection::kBufferSize> m_Output{};
  size_t m_Waiting = 0;
  std::array<char, kInputSize> m_Input{};
  size_t m_Next = 0;
  size_t m_End = 0;
};

}  // namespace

CZulRemoteServerConnection::CZulRemoteServerConnection(CZulConnectionRep* rep) : CZulConnection(rep) {
  RepAs<RemoteServerRep>()->Handshake();
}

void CZulRemoteServerConnection::Flush() const { RepAs<RemoteServerRep>()->Send(); }

void CZulRemoteServerConnection::Interrupt() const { RepAs<RemoteServerRep>()->Interrupt(); }

void CZulRemoteServerConnection::InterruptAll() {
  CallerEnds& ends = CallerEnds::Get();
  const std::lock_guard lock(ends.mutex);
  ends.interrupted = true;
  for (const TCPIPRep* end : ends.open) end->Interrupt();
}

std::string CZulRemoteServerConnection::PeerAddress() const { return RepAs<RemoteServerRep>()->PeerAddress(); }

CZulTCPIPConnection::CZulTCPIPConnection(const CZulServer& server, const CZulString& address, uint16_t port)
    : CZulRemoteServerConnection(
          new TCPIPRep(server, ConnectWithRetries(server, address.ToUtf8(), port), TCPIPRep::End::Client)) {}

CZulTCPIPConnection::CZulTCPIPConnection(Socket socket)
    : CZulRemoteServerConnection(new TCPIPRep(CZulServer::NoServer, std::move(socket), TCPIPRep::End::Server)) {}
