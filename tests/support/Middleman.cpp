#include "support/Middleman.h"

#include <algorithm>
#include <array>

#include "support/PeerServers.h"
#include "support/RawPeer.h"

namespace zul::test {

struct Middleman::Link {
  Socket caller;
  Socket server;
  /// What has come from the server so far.
  size_t fromServer = 0;
  std::atomic<bool> stalled = false;

  void ShutDown() const {
    caller.ShutDown();
    server.ShutDown();
  }
};

Middleman::Middleman(uint16_t target) : m_Target(target), m_Listener(kLoopback, 0) {
  m_Acceptor = std::jthread([this] { Serve(); });
}

Middleman::~Middleman() {
  m_Listener.ShutDown();
  m_Acceptor.join();
  const std::lock_guard lock(m_Mutex);
  for (const auto& link : m_Links) link->ShutDown();
  m_Threads.clear();
}

void Middleman::Spoil(Reply how) {
  m_Spoilt = false;
  m_Next = how;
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

/// Upstream is from the caller to the server.
void Middleman::Pass(const std::shared_ptr<Link>& link, bool upstream) {
  const Socket& from = upstream ? link->caller : link->server;
  const Socket& to = upstream ? link->server : link->caller;
  const size_t headerSize = StreamHeader().size();
  std::array<char, 64 * 1024> buffer{};
  try {
    while (const size_t received = from.Receive(buffer.data(), buffer.size())) {
      if (upstream || link->stalled) {
        if (!link->stalled) to.SendAll(buffer.data(), received);
        continue;
      }
      if (link->fromServer >= headerSize && m_Next != Reply::Pass) {
        const Reply how = m_Next.exchange(Reply::Pass);
        if (how == Reply::Cut) to.SendAll(buffer.data(), std::max<size_t>(received / 2, 1));
        if (how == Reply::Stall) {
          to.SendAll(buffer.data(), std::min<size_t>(received, 4));
          link->stalled = true;
        } else {
          link->ShutDown();
        }
        m_Spoilt = true;
        continue;
      }
      link->fromServer += received;
      to.SendAll(buffer.data(), received);
    }
  } catch (const SocketFailure&) {
    // One end has gone; so goes the other.
  }
  link->ShutDown();
}

}  // namespace zul::test
