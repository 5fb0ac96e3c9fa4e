#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Socket.h"

namespace zul::test {

/// Stands on loopback between a server and the port of another, and passes the bytes on both ways, unless it is told
/// to spoil the next reply. A server that is told the other is at Port() then meets a lost reply, or a peer that
/// stalls, when the test wants it.
class Middleman {
 public:
  enum class Reply {
    Pass,
    /// The reply leaves the other server and never arrives: the connection to the caller is closed instead.
    Lose,
    /// Its first bytes arrive, and then nothing, while the connection stays open.
    Stall,
    /// Its first half arrives, and then the connection to the caller is closed.
    Cut,
    /// As Cut, once the clock has passed into the second after the one in which the reply left the server: whatever
    /// the caller then does on its own is stamped later than what the server did.
    CutInTheNextSecond,
  };

  explicit Middleman(uint16_t target);
  Middleman(const Middleman&) = delete;
  ~Middleman();

  uint16_t Port() const { return m_Listener.Port(); }
  /// For the next reply on a connection whose stream headers have been exchanged; with a marker, only for the reply
  /// to a request that holds it, in either form that strings travel in, so that the servers' own traffic meanwhile
  /// passes.
  void Spoil(Reply how, const std::string& marker = {});
  /// Whether that reply has come and been spoilt.
  bool HasSpoilt() const { return m_Spoilt; }

 private:
  struct Link;

  void Serve();
  void Pass(const std::shared_ptr<Link>& link, bool upstream);
  /// On the link's way to the server.
  void Note(Link& link, std::string_view bytes);
  bool Concerns(const Link& link) const;

  uint16_t m_Target;
  SocketListener m_Listener;
  std::atomic<Reply> m_Next = Reply::Pass;
  std::atomic<bool> m_Spoilt = false;
  std::atomic<bool> m_Targeted = false;
  std::mutex m_Mutex;
  /// The marker as it travels in 8 and in 16 bits.
  std::vector<std::string> m_Markers;
  std::vector<std::shared_ptr<Link>> m_Links;
  std::vector<std::jthread> m_Threads;
  std::jthread m_Acceptor;
};

}  // namespace zul::test
