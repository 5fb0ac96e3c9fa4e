/*
 * Relays TCP connections between a caller and a target server and can spoil one reply on request.
 * Serve accepts callers and opens a matching connection to the target; two threads per link then
 * run Pass, one for each direction. Spoil arms the next reply, the upstream thread looks for the
 * marker in requests, and the downstream thread does the spoiling.
 */
#include "support/Middleman.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "support/PeerServers.h"
#include "support/RawPeer.h"

namespace zul::test {

// Shared by the two threads of a connection. `fromServer` is used by the downstream thread alone
// and `recent` by the upstream one; the atomics are what both sides look at.
struct Middleman::Link {
  Socket caller;
  Socket server;
  /// What has come from the server so far.
  size_t fromServer = 0;
  std::atomic<bool> stalled = false;
  /// The last bytes towards the server, and whether they held the marker.
  std::string recent;
  std::atomic<bool> marked = false;

  void ShutDown() const {
    caller.ShutDown();
    server.ShutDown();
  }
};

// Port 0 lets the system choose a free port, which Port() then tells.
Middleman::Middleman(uint16_t target) : m_Target(target), m_Listener(kLoopback, 0) {
  m_Acceptor = std::jthread([this] { Serve(); });
}

Middleman::~Middleman() {
  m_Listener.ShutDown();
  // Once the acceptor has ended, no further link can be added behind the loop below.
  m_Acceptor.join();
  const std::lock_guard lock(m_Mutex);
  for (const auto& link : m_Links) link->ShutDown();
  m_Threads.clear();
}

void Middleman::Spoil(Reply how, const std::string& marker) {
  {
    const std::lock_guard lock(m_Mutex);
    m_Markers.clear();
    if (!marker.empty()) {
      std::string wide;
      // A zero byte after each letter gives the 16-bit form: "AB" becomes 41 00 42 00.
      for (const char letter : marker) wide += {letter, '\0'};
      m_Markers = {marker, wide};
    }
    for (const auto& link : m_Links) link->marked = false;
    m_Targeted = !marker.empty();
  }
  m_Spoilt = false;
  // Set last, because this arms the spoiling: the markers are in place by then, and the reset of
  // m_Spoilt cannot wipe out the new outcome.
  m_Next = how;
}

bool Middleman::Concerns(const Link& link) const { return !m_Targeted || link.marked; }

void Middleman::Note(Link& link, std::string_view bytes) {
  constexpr size_t kKept = 1024;
  const std::lock_guard lock(m_Mutex);
  if (m_Markers.empty()) return;
  link.recent.append(bytes);
  for (const std::string& marker : m_Markers) {
    // Searched before trimming, and together with earlier bytes, so that a marker split over two
    // reads is found. With 1000 bytes kept and 200 new ones, 1200 are searched and the first 176
    // then dropped.
    if (link.recent.find(marker) != std::string::npos) link.marked = true;
  }
  if (link.recent.size() > kKept) link.recent.erase(0, link.recent.size() - kKept);
}

void Middleman::Serve() {
  for (;;) {
    Socket caller = m_Listener.Accept();
    if (!caller) return;
    auto link = std::make_shared<Link>();
    link->caller = std::move(caller);
    try {
      link->server = Socket::Connect(kLoopback, m_Target);
    } catch (const SocketFailure&) {
      continue;
    }
    const std::lock_guard lock(m_Mutex);
    m_Links.push_back(link);
    m_Threads.emplace_back([this, link] { Pass(link, /*upstream=*/true); });
    m_Threads.emplace_back([this, link] { Pass(link, /*upstream=*/false); });
  }
}

namespace {

void AwaitTheNextSecond() {
  using namespace std::chrono;
  // At 12:00:05.3 this waits until 12:00:06.
  std::this_thread::sleep_until(floor<seconds>(system_clock::now()) + seconds(1));
}

}  // namespace

/// Upstream is from the caller to the server.
void Middleman::Pass(const std::shared_ptr<Link>& link, bool upstream) {
  const Socket& from = upstream ? link->caller : link->server;
  const Socket& to = upstream ? link->server : link->caller;
  const size_t headerSize = StreamHeader().size();
  std::array<char, 64 * 1024> buffer{};
  try {
    while (const size_t received = from.Receive(buffer.data(), buffer.size())) {
      if (upstream || link->stalled) {
        // Before the request is sent on, so that the link is marked by the time the server can
        // reply.
        if (upstream) Note(*link, {buffer.data(), received});
        // A stalled link is still read, but its bytes are discarded, in both directions.
        if (!link->stalled) to.SendAll(buffer.data(), received);
        continue;
      }
      // Counts what was passed on before this piece, so the server's stream header gets through
      // unspoilt.
      if (link->fromServer >= headerSize && m_Next != Reply::Pass && Concerns(*link)) {
        // Takes the order and clears it, so that later replies pass until Spoil is called again.
        const Reply how = m_Next.exchange(Reply::Pass);
        // Before the caller can tell, which it does as soon as the connection closes.
        m_Spoilt = true;
        if (how == Reply::CutInTheNextSecond) AwaitTheNextSecond();
        if (how == Reply::Cut || how == Reply::CutInTheNextSecond)
          to.SendAll(buffer.data(), std::max<size_t>(received / 2, 1));
        if (how == Reply::Stall) {
          to.SendAll(buffer.data(), std::min<size_t>(received, 4));
          link->stalled = true;
        } else {
          // Lose gets here with nothing sent, the two cuts after their first half.
          link->ShutDown();
        }
        continue;
      }
      link->fromServer += received;
      to.SendAll(buffer.data(), received);
    }
  } catch (const SocketFailure&) {
    // One end has gone; so goes the other.
  }
  // Closes both directions, which also ends the other thread's wait in Receive.
  link->ShutDown();
}

}  // namespace zul::test
