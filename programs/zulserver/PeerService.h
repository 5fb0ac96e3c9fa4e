#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/Socket.h"
#include "servers/PeerAdmission.h"

namespace zul {

/// Serves other servers on "TCPIP Address" and "TCPIP Port Number": one thread accepts, and one thread serves each
/// socket, from the exchange of stream headers until a receive fails. Each request has a session of its own.
class PeerService {
 public:
  PeerService() = default;
  PeerService(const PeerService&) = delete;
  ~PeerService();

  /// When the port cannot be had, says so in the log, and the server goes on without.
  void Open();
  /// Takes no more sockets, breaks off the open ones, and returns when their running commands have ended.
  void Close();

 private:
  struct Peer {
    /// Through it Close interrupts the serving thread. The thread lets it go last.
    std::optional<Socket> handle;
    std::thread thread;
    std::atomic<bool> done = false;
  };

  void AcceptAll();
  void Serve(Peer& peer, Socket socket);
  void JoinFinished();

  std::optional<SocketListener> m_Listener;
  std::thread m_Acceptor;
  std::mutex m_Mutex;
  std::list<Peer> m_Peers;
  bool m_Closing = false;
  CurrentAdmission m_Admission;
};

}  // namespace zul
