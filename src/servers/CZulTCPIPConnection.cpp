#include "servers/CZulTCPIPConnection.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include <zul/commands/CZulCmdTransport.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/servers/CZulConnectionException.h>
#include <zul/servers/CZulVersionException.h>

#include "foundation/CZulStreamRep.h"
#include "servers/CZulConnectionRep.h"

using namespace zul;

namespace {

constexpr std::chrono::seconds kRetryPause{1};
/// What one receive may take in, so that a reply's many small fields cost few system calls.
constexpr size_t kInputSize = 64 * 1024;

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

class TCPIPRep final : public CZulConnectionRep, public CZulStreamRep {
 public:
  TCPIPRep(const CZulServer& server, Socket socket, End end)
      : CZulConnectionRep(server, end), CZulStreamRep(InOut), m_Socket(std::move(socket)) {}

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
  }

  void GetTransport(CZulCmdTransport& transport) override {
    SetOutgoing(!IsClient());
    m_Allowance = IsClient() ? std::numeric_limits<uint64_t>::max() : RequestAllowance();
    if (!IsClient()) transport = CZulCmdTransport::NoTransport;
    // After an envelope that cannot be read, nobody knows where the next begins: the failure is the last reply.
    try {
      *this >> transport;
    } catch (const CZulException&) {
      m_Broken = true;
      throw;
    }
    if (transport.IsNull()) m_Broken = true;
  }

  CZulConnection::ClientConnectionType GetType() const override { return CZulConnection::TCPIP; }
  bool IsBroken() const override { return m_Broken; }
  /// For example when the other server has been restarted meanwhile.
  bool IsStale() const override { return m_Broken || m_Socket.IsClosedByPeer(); }
  void Dump(CZulDump& /*dump*/) const override {}

  void Send() {
    if (m_Closed) Fail(SocketFailure{SocketFailure::Step::Transfer, 0});
    if (m_Waiting == 0) return;
    SendAll(m_Output.data(), std::exchange(m_Waiting, 0));
  }

  void Interrupt() const { m_Socket.ShutDown(); }
  std::string PeerAddress() const { return m_Socket.PeerAddress(); }

 private:
  static uint64_t RequestAllowance() {
    return uint64_t{CZulServer::LocalServer.GetMaxBlobSize()} + CZulTCPIPConnection::kRequestOverhead;
  }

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
    if (m_Next == m_End) Fill();
    const size_t moved = std::min(count, m_End - m_Next);
    if (moved > m_Allowance) Fail(SocketFailure{SocketFailure::Step::Transfer, EMSGSIZE});
    m_Allowance -= moved;
    std::memcpy(buffer, m_Input.data() + m_Next, moved);
    m_Next += moved;
    return moved;
  }

  void FlushBytes() override { Send(); }

  /// The reply to wait for needs its request.
  void Fill() {
    Send();
    m_Next = m_End = 0;
    size_t received = 0;
    try {
      received = m_Socket.Receive(m_Input.data(), m_Input.size());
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
  /// It carries no further request. A reply may still go out, unless it is also closed: a transfer has failed.
  bool m_Broken = false;
  bool m_Closed = false;
  std::array<char, CZulTCPIPConnection::kBufferSize> m_Output{};
  size_t m_Waiting = 0;
  std::array<char, kInputSize> m_Input{};
  size_t m_Next = 0;
  size_t m_End = 0;
  /// What the rest of the request may still hold.
  uint64_t m_Allowance = std::numeric_limits<uint64_t>::max();
};

}  // namespace

CZulTCPIPConnection::CZulTCPIPConnection(const CZulServer& server, const CZulString& address, uint16_t port)
    : CZulConnection(new TCPIPRep(server, ConnectWithRetries(server, address.ToUtf8(), port), TCPIPRep::End::Client)) {
  RepAs<TCPIPRep>()->Handshake();
}

CZulTCPIPConnection::CZulTCPIPConnection(Socket socket)
    : CZulConnection(new TCPIPRep(CZulServer::NoServer, std::move(socket), TCPIPRep::End::Server)) {
  RepAs<TCPIPRep>()->Handshake();
}

void CZulTCPIPConnection::Flush() const { RepAs<TCPIPRep>()->Send(); }

void CZulTCPIPConnection::Interrupt() const { RepAs<TCPIPRep>()->Interrupt(); }

std::string CZulTCPIPConnection::PeerAddress() const { return RepAs<TCPIPRep>()->PeerAddress(); }
