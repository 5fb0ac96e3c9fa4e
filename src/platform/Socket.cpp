/*
 * Makes TCP connections, outgoing and accepted, moves bytes over them and reports a failed step as
 * a SocketFailure. Connect and the listener both work on the address list that Resolve fills, and
 * the sockets they yield get their options in the Socket constructor. SendAll and a limited
 * Receive first pass through AwaitProgress, which polls up to the stall limit, or returns at once
 * when there is none and leaves the waiting to the call itself. IP addresses are kept in one
 * 16-byte form, so that an IPv4 peer compares equal whichever kind of socket it came through.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/SystemError.h"

namespace zul {
namespace {

using Step = SocketFailure::Step;

/// A connection that has been idle this long is probed, at this interval, and given up after this many probes.
constexpr int kKeepAliveIdleSeconds = 60;
constexpr int kKeepAliveIntervalSeconds = 10;
// Together 60 + 6 * 10 = 120 seconds of silence before the kernel gives the connection up.
constexpr int kKeepAliveProbes = 6;

// The default argument is evaluated at each call, so it takes the errno of the system call just
// before. Nothing that may change errno may come between them.
[[noreturn]] void Fail(Step step, int error = errno) { throw SocketFailure{step, error}; }

// Owns what getaddrinfo allocates; `first` stays null until Resolve fills it. It cannot be copied,
// as the list would be freed twice.
struct AddressList {
  addrinfo* first = nullptr;
  AddressList(const AddressList&) = delete;
  AddressList() = default;
  ~AddressList() {
    if (first) freeaddrinfo(first);
  }
};

/// A dotted or colon address is taken as it is; only other texts are looked up.
void Resolve(const std::string& host, uint16_t port, int flags, AddressList& list) {
  const std::string service = std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags | AI_NUMERICHOST | AI_NUMERICSERV;
  // Without a name, AI_PASSIVE yields the wildcard address, for a listener on every address;
  // without that flag it is the loopback address.
  const char* name = host.empty() ? nullptr : host.c_str();
  if (getaddrinfo(name, service.c_str(), &hints, &list.first) == 0) return;
  hints.ai_flags = flags | AI_NUMERICSERV;
  if (const int result = getaddrinfo(name, service.c_str(), &hints, &list.first); result != 0) {
    // The results of getaddrinfo are not errno values. Only EAI_SYSTEM leaves a reason in errno;
    // for the others 0 stands for no system error.
    Fail(Step::Resolve, result == EAI_SYSTEM ? errno : 0);
  }
}

Descriptor NewSocket(const addrinfo& address) {
  Descriptor socket(::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol));
  if (!socket) Fail(Step::Create);
  return socket;
}

void SetOption(int socket, int level, int option, int value) {
  // The result is passed over, since the connection works without the option too.
  setsockopt(socket, level, option, &value, sizeof value);
}

/// Small writes leave at once. A peer whose machine has gone away, or whose network, is found so within about two
/// minutes even by a thread that only waits for it.
void SetOptions(int socket) {
  SetOption(socket, IPPROTO_TCP, TCP_NODELAY, 1);
  SetOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
  SetOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleSeconds);
  SetOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalSeconds);
  SetOption(socket, IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
}

constexpr std::array<uint8_t, 12> kIPv4InIPv6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

void CopyIPv4(const in_addr& ipv4, std::array<uint8_t, 16>& bytes) {
  std::copy(kIPv4InIPv6.begin(), kIPv4InIPv6.end(), bytes.begin());
  std::memcpy(bytes.data() + kIPv4InIPv6.size(), &ipv4, sizeof ipv4);
}

}  // namespace

std::optional<IPAddress> IPAddress::Parse(const std::string& text) {
  IPAddress address;
  in_addr ipv4{};
  if (inet_pton(AF_INET, text.c_str(), &ipv4) == 1) {
    CopyIPv4(ipv4, address.m_Bytes);
    return address;
  }
  if (inet_pton(AF_INET6, text.c_str(), address.m_Bytes.data()) == 1) return address;
  return std::nullopt;
}

bool IPAddress::IsLoopback() const {
  constexpr std::array<uint8_t, 16> kIPv6Loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  constexpr uint8_t kIPv4LoopbackNet = 127;
  return m_Bytes == kIPv6Loopback ||
         (std::equal(kIPv4InIPv6.begin(), kIPv4InIPv6.end(), m_Bytes.begin()) && m_Bytes[12] == kIPv4LoopbackNet);
}

Socket::Socket(Descriptor descriptor) : m_Descriptor(std::move(descriptor)) {
  if (m_Descriptor) SetOptions(m_Descriptor.Get());
}

/// Each address of the host in turn, as a name may stand for both an IPv6 and an IPv4 address.
Socket Socket::Connect(const std::string& host, uint16_t port, const std::string& from) {
  AddressList addresses;
  Resolve(host, port, 0, addresses);
  AddressList local;
  // Port 0 leaves the choice of the local port to the kernel.
  if (!from.empty()) Resolve(from, 0, AI_PASSIVE, local);
  // Resolve raises when there is no address, so the loop runs at least once.
  Step step = Step::Connect;
  int error = 0;
  for (const addrinfo* address = addresses.first; address; address = address->ai_next) {
    // Each address gets a new socket, since its family may differ and a socket whose connect
    // failed is not to be used again.
    Descriptor socket = NewSocket(*address);
    if (local.first && ::bind(socket.Get(), local.first->ai_addr, local.first->ai_addrlen) != 0) Fail(Step::Connect);
    if (RetryInterrupted([&] { return ::connect(socket.Get(), address->ai_addr, address->ai_addrlen); }) == 0) {
      return Socket(std::move(socket));
    }
    // Kept now, because closing the socket at the end of the round may change errno.
    error = errno;
    step = error == ECONNREFUSED ? Step::Refused : Step::Connect;
  }
  // The last address decides: when the first times out and the second refuses, the step is
  // Refused.
  throw SocketFailure{step, error};
}

// The stall limit belongs to the object and not to the socket, so the copy starts without one.
Socket Socket::Duplicate() const {
  Descriptor copy(fcntl(m_Descriptor.Get(), F_DUPFD_CLOEXEC, 0));
  if (!copy) ThrowSystemError("duplicate a socket");
  return Socket(std::move(copy));
}

void Socket::AwaitProgress(short events) const {
  if (m_StallLimit.count() <= 0) return;
  const auto deadline = std::chrono::steady_clock::now() + m_StallLimit;
  for (;;) {
    // Rounded up, so that 0.4 ms left is a poll of 1 ms and not a busy loop of polls of 0 ms. The
    // time left is computed anew each round, so signals do not lengthen the wait.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) Fail(Step::Transfer, ETIMEDOUT);
    pollfd waiting{.fd = m_Descriptor.Get(), .events = events, .revents = 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX)));
    // An error or a hang-up is reported by the call that follows.
    if (ready > 0) return;
    if (ready < 0 && errno != EINTR) Fail(Step::Transfer);
  }
}

/// Without waiting in the kernel, so that a peer that stops reading meets the stall limit.
void Socket::SendAll(const void* data, size_t count) const {
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    // The limit starts afresh before each send. It bounds a pause, not the whole transfer, which
    // may take longer as long as bytes keep leaving.
    AwaitProgress(POLLOUT);
    // MSG_NOSIGNAL makes a broken connection an EPIPE error instead of a SIGPIPE. With a limit,
    // MSG_DONTWAIT is needed because poll reports room for some bytes, while a blocking send would
    // wait for room for all.
    const int flags = MSG_NOSIGNAL | (m_StallLimit.count() > 0 ? MSG_DONTWAIT : 0);
    const ssize_t sent = ::send(m_Descriptor.Get(), bytes, count, flags);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      Fail(Step::Transfer);
    }
    // A send may take only a part: of 100000 bytes with 60000 taken, the next round offers the
    // other 40000.
    bytes += sent;
    count -= static_cast<size_t>(sent);
  }
}

size_t Socket::Receive(void* buffer, size_t count, bool limited) const {
  if (limited) AwaitProgress(POLLIN);
  // A `count` of 0 gives 0 as well, so a caller that takes 0 for the end must ask for at least one
  // byte.
  const ssize_t received = RetryInterrupted([&] { return ::recv(m_Descriptor.Get(), buffer, count, 0); });
  if (received < 0) Fail(Step::Transfer);
  return static_cast<size_t>(received);
}

bool Socket::IsClosedByPeer() const {
  char byte = 0;
  const ssize_t waiting =
      RetryInterrupted([&] { return ::recv(m_Descriptor.Get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT); });
  // The peeked byte stays for Receive. While unread data waits the answer is false, even if the
  // peer has closed after sending it; EAGAIN means open but silent.
  return waiting == 0 || (waiting < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

void Socket::ShutDownSending() const { ::shutdown(m_Descriptor.Get(), SHUT_WR); }

// The descriptor stays open, so its number cannot pass to another file while a thread is still
// blocked on it.
void Socket::ShutDown() const { ::shutdown(m_Descriptor.Get(), SHUT_RDWR); }

std::string Socket::PeerAddress() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getpeername(m_Descriptor.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
  std::array<char, INET6_ADDRSTRLEN> text{};
  const void* number = address.ss_family == AF_INET6
                           ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6&>(address).sin6_addr)
                           : static_cast<const void*>(&reinterpret_cast<const sockaddr_in&>(address).sin_addr);
  if (!inet_ntop(address.ss_family, number, text.data(), text.size())) return {};
  std::string result = text.data();
  // An IPv4 peer of a socket that listens on IPv6.
  if (result.starts_with("::ffff:") && result.find('.') != std::string::npos) result.erase(0, 7);
  return result;
}

std::optional<IPAddress> Socket::PeerIP() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getpeername(m_Descriptor.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) return std::nullopt;
  IPAddress ip;
  if (address.ss_family == AF_INET) {
    CopyIPv4(reinterpret_cast<const sockaddr_in&>(address).sin_addr, ip.m_Bytes);
  } else if (address.ss_family == AF_INET6) {
    // An IPv4 peer of an IPv6 socket arrives in the mapped form already, the same that CopyIPv4
    // makes.
    std::memcpy(ip.m_Bytes.data(), &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, ip.m_Bytes.size());
  } else {
    return std::nullopt;
  }
  return ip;
}

SocketListener::SocketListener(const std::string& host, uint16_t port) {
  AddressList addresses;
  try {
    Resolve(host, port, AI_PASSIVE, addresses);
  } catch (const SocketFailure& failure) {
    // Resolve reports its own step; callers of the constructor are promised Step::Listen.
    Fail(Step::Listen, failure.error);
  }
  Descriptor socket = NewSocket(*addresses.first);
  // A restarted server takes its port back at once, while the connections of the last one linger.
  const int on = 1;
  // This has to precede bind, which is where it takes effect.
  setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(socket.Get(), addresses.first->ai_addr, addresses.first->ai_addrlen) != 0 ||
      ::listen(socket.Get(), SOMAXCONN) != 0) {
    Fail(Step::Listen);
  }
  // Stored only once it listens; on a failure above, the local descriptor closes the socket.
  m_Descriptor = std::move(socket);
}

Socket SocketListener::Accept() const {
  for (;;) {
    Descriptor accepted(::accept4(m_Descriptor.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (accepted) return Socket(std::move(accepted));
    // What the peer broke off, and a shortage that passes, leave the listener as it was.
    if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO || errno == EMFILE || errno == ENFILE ||
        errno == ENOBUFS || errno == ENOMEM) {
      // In a shortage the connection may stay in the queue and accept would fail again at once, so
      // a pause of 10 ms keeps the loop from spinning.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) usleep(10'000);
      continue;
    }
    // Any other error ends the accepting; after ShutDown, accept fails with EINVAL and comes here.
    return Socket();
  }
}

void SocketListener::ShutDown() const { ::shutdown(m_Descriptor.Get(), SHUT_RDWR); }

// Asks the kernel, so that a listener made with port 0 tells the port it was given.
uint16_t SocketListener::Port() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  getsockname(m_Descriptor.Get(), reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                                             : reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

std::string Describe(const SocketFailure& failure) {
  // Indexed by Step, so the order must match the enum; Connect and Refused share a text. Resolve
  // with error 0 gives just "cannot find the host".
  static constexpr std::array kActions{"create a socket", "find the host", "connect", "connect", "transfer", "listen"};
  std::string text = std::string("cannot ") + kActions[static_cast<size_t>(failure.step)];
  if (failure.error == 0) return text + (failure.step == Step::Transfer ? ": the peer has closed" : "");
  return text + ": " + std::strerror(failure.error) + " (" + std::to_string(failure.error) + ")";
}

}  // namespace zul
