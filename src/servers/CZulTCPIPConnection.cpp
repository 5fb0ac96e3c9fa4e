#include "servers/CZulTCPIPConnection.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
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
  }

  void GetTransport(CZulCmdTransport& transport) override {
    SetOutgoing(!IsClient());
    m_Allowance = IsClient() ? std::numeric_limits<uint64_t>::max() : RequestAllowance();
    m_AwaitingRequest = !IsClient();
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

  bool IsBroken() const override { return m_Broken; }
  void Dump(CZulDump& /*dump*/) const override {}

  /// Sends what waits.
  virtual void Send() = 0;
  virtual void Interrupt() const = 0;
  virtual std::string PeerAddress() const = 0;

 protected:
  RemoteServerRep(const CZulServer& server, End end) : CZulConnectionRep(server, end), CZulStreamRep(InOut) {}

  /// It carries no further request. A reply may still go out.
  bool m_Broken = false;
  /// What the rest of the request may still hold.
  uint64_t m_Allowance = std::numeric_limits<uint64_t>::max();
  /// A server's end between requests, where a client may be silent for as long as it likes.
  bool m_AwaitingRequest = false;

 private:
  static uint64_t RequestAllowance() {
    return uint64_t{CZulServer::LocalServer.GetMaxBlobSize()} + CZulTCPIPConnection::kRequestOverhead;
  }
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
    if (m_Next == m_End) Fill();
    m_AwaitingRequest = false;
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
      received = m_Socket.Receive(m_Input.data(), m_Input.size(), /*limited=*/!m_AwaitingRequest);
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
