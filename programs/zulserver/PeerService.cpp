/*
 * Listens for other servers and gives each accepted socket a thread that checks admission and then
 * handles commands until the connection breaks. The accepting thread joins finished threads before
 * it adds another; Close ends the accepting thread first, then shuts down and joins the rest.
 * m_Mutex guards the list and the peers' handles, and is not held during a join, because Serve
 * needs it to finish.
 */
#include "PeerService.h"

#include <limits>

#include <zul/commands/CZulCmd.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulRegistry.h>

#include "Log.h"
#include "servers/CZulTCPIPConnection.h"
#include "servers/PeerAdmission.h"
#include "servers/SessionStore.h"

namespace zul {
namespace {

void ServeRequests(const CZulTCPIPConnection& connection) {
  while (!connection.IsBroken()) {
    const PrivateSession session;
    CZulCmd::HandleCommand(connection);
  }
}

/// Only the first failure of a socket is worth telling; the others follow from it.
void Converse(Socket socket, const std::string& address) {
  try {
    const CZulTCPIPConnection connection(std::move(socket));
    ServeRequests(connection);
    connection.Flush();
  } catch (const CZulException& failure) {
    // A broken connection is an ordinary end here, so only other failures are logged.
    if (failure.GetType() != Error::ConnectionBroken)
      Log("The connection from " + address + " ended: " + Describe(failure));
  } catch (const std::exception& failure) {
    Log("The connection from " + address + " ended: " + Describe(failure));
  }
}

}  // namespace

PeerService::~PeerService() { Close(); }

void PeerService::Open() {
  const std::string host = CZulRegistry::Get(CZulRegistry::TCPIPAddress).ToUtf8();
  const int32_t setting = CZulRegistry::Get(CZulRegistry::TCPIPPortNumber);
  // Checked before the cast to 16 bits, which would turn 65537 into port 1.
  if (setting < 1 || setting > std::numeric_limits<uint16_t>::max()) {
    Log("Other servers cannot connect: \"TCPIP Port Number\" is " + std::to_string(setting) +
        ", and a port is a number from 1 to 65535.");
    return;
  }
  const auto port = static_cast<uint16_t>(setting);
  try {
    m_Listener.emplace(host, port);
  } catch (const SocketFailure& failure) {
    Log("Other servers cannot connect: port " + std::to_string(port) + " of " + host + ": " + Describe(failure) +
        ". See \"TCPIP Port Number\" and \"TCPIP Address\".");
    return;
  }
  Log("Other servers connect to port " + std::to_string(m_Listener->Port()) + " of " + host + ".");
  m_Acceptor = std::thread([this] { AcceptAll(); });
}

void PeerService::Close() {
  if (m_Listener) m_Listener->ShutDown();
  if (m_Acceptor.joinable()) m_Acceptor.join();
  std::list<Peer> peers;
  {
    const std::lock_guard lock(m_Mutex);
    m_Closing = true;
    for (Peer& peer : m_Peers) {
      if (peer.handle) peer.handle->ShutDown();
    }
    // Moved to a local list so that the threads can be joined without the mutex. The splice keeps
    // each entry at its address, which matters because Serve still holds a reference to its Peer.
    peers.splice(peers.end(), m_Peers);
  }
  for (Peer& peer : peers) peer.thread.join();
  m_Listener.reset();
}

void PeerService::AcceptAll() {
  while (Socket socket = m_Listener->Accept()) {
    JoinFinished();
    const std::lock_guard lock(m_Mutex);
    if (m_Closing) return;
    Peer& peer = m_Peers.emplace_back();
    try {
      // Duplicated before the socket moves into the thread, so that Close can shut down a
      // connection that another thread is serving.
      peer.handle = socket.Duplicate();
      peer.thread =
          std::thread([this, &peer, socket = std::move(socket)]() mutable { Serve(peer, std::move(socket)); });
    } catch (const std::exception& failure) {
      // Out of descriptors or threads: this peer is turned away, and the next may find some.
      Log("A connection was refused: " + Describe(failure));
      // The mutex has been held since the entry was added, so the last one is still this peer.
      m_Peers.pop_back();
    }
  }
}

void PeerService::Serve(Peer& peer, Socket socket) {
  const std::string address = socket.PeerAddress();
  // A peer that has gone again already has no address, and nothing to be served.
  if (const std::optional<IPAddress> ip = socket.PeerIP()) {
    if (const auto refusal = m_Admission.Refusal(*ip)) {
      Log("Refused a connection from " + address + ", by \"" + *refusal + "\".");
    } else {
      Converse(std::move(socket), address);
    }
  }
  // The mutex keeps Close from using the handle while it is reset. Once `done` is set and the
  // mutex is free, JoinFinished may take the entry and join this thread.
  const std::lock_guard lock(m_Mutex);
  peer.handle.reset();
  peer.done = true;
}

void PeerService::JoinFinished() {
  std::list<Peer> finished;
  {
    const std::lock_guard lock(m_Mutex);
    for (auto peer = m_Peers.begin(); peer != m_Peers.end();) {
      const auto next = std::next(peer);
      if (peer->done) finished.splice(finished.end(), m_Peers, peer);
      peer = next;
    }
  }
  for (Peer& peer : finished) peer.thread.join();
}

}  // namespace zul
