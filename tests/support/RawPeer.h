#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Socket.h"

// Bytes that a server sends on a socket, written by hand as docs/formats.md gives them, for tests that play a peer
// which is not this library.

namespace zul::test {

std::string Little(uint32_t number);
/// The token of a class: the checksum of its name.
std::string Token(std::string_view className);
/// The 13 bytes with which each end of a stream begins.
std::string StreamHeader(uint32_t majorVersion = 12, uint32_t minorVersion = 0);

/// A reference to a user, as a request names its real and its effective user.
std::string UserReference(uint32_t lid, uint32_t did);
/// A string as a stream that may carry UTF-16 has it, for text in ASCII.
std::string StringField(const std::string& text);
/// The text of such a string, which begins `field`.
std::string TextOf(const std::string& field);
/// A memory block as a stream has it.
std::string BlockField(const std::string& bytes);
/// A block that holds a request of `commandClass` from the users (nobody when empty), of which `fields` follow the
/// common head.
std::string RequestBlock(std::string_view commandClass, std::string_view fields, bool systemUser = false,
                         std::string_view users = {});
/// The transport around a block. The envelope names `envelopeClass`, and the block's length is `length` unless that
/// is nothing.
std::string Request(std::string_view envelopeClass, std::string_view block,
                    std::optional<uint32_t> length = std::nullopt);
/// A whole request of that class whose fields are `fields`.
inline std::string Command(std::string_view commandClass, std::string_view fields) {
  return Request(commandClass, RequestBlock(commandClass, fields), std::nullopt);
}

/// What a reply says, read from its block.
struct RawReply {
  uint32_t commandClass = 0;
  /// 0 unless it failed, and then the code.
  uint32_t failure = 0;
  /// The bytes of its own fields, or of the exception.
  std::string fields;
};

/// The peer's end of a connection to a server on loopback, after the exchange of stream headers.
class RawPeer {
 public:
  /// From the loopback address `from`, or from 127.0.0.1.
  explicit RawPeer(uint16_t port, std::string_view header = StreamHeader(), const std::string& from = {});

  const std::string& TheirHeader() const { return m_TheirHeader; }
  void Send(std::string_view bytes) const;
  /// Stops sending; the server then sees the end of what it reads.
  void EndSending() const;
  /// Nothing when the server closes first.
  std::optional<RawReply> Answer() const;
  /// Waits until the server has closed the socket; false when it sends something instead.
  bool IsClosedByServer() const;

 private:
  std::optional<std::string> Take(size_t count) const;

  Socket m_Socket;
  std::string m_TheirHeader;
};

/// Stands on loopback between a server and the peer that it knows at `Port()`, which is in truth the one at
/// `target`. Requests and replies pass unchanged, except that while it forges, each reply of one class names the LID
/// `other` wherever the answering peer named its own, or has the bytes `to` wherever it had `from`, which may differ in
/// length. It can also keep a reply of one class back until the test lets it go.
class ForgingRelay {
 public:
  explicit ForgingRelay(uint16_t target);
  ForgingRelay(const ForgingRelay&) = delete;
  ForgingRelay& operator=(const ForgingRelay&) = delete;
  ~ForgingRelay();

  uint16_t Port() const { return m_Listener.Port(); }
  void Forge(std::string_view commandClass, uint32_t own, uint32_t other);
  void Forge(std::string_view commandClass, std::string from, std::string to);
  void StopForging();
  /// The next reply of that class waits, whole, until Release.
  void HoldNext(std::string_view commandClass);
  /// Whether that reply has come and waits.
  bool IsHolding() const;
  void Release();

 private:
  void Serve();
  void Pass(const Socket& from, const Socket& to) const;
  void PassReplies(const Socket& from, const Socket& to);

  uint16_t m_Target;
  SocketListener m_Listener;
  std::atomic<uint32_t> m_Class = 0;
  std::atomic<uint32_t> m_HeldClass = 0;
  /// Guards the two forms, the held reply and the sockets.
  mutable std::mutex m_Mutex;
  bool m_Holding = false;
  std::condition_variable m_Released;
  std::string m_From;
  std::string m_To;
  /// Duplicates of every socket, through which the end shuts them down.
  std::vector<Socket> m_Sockets;
  std::vector<std::thread> m_Threads;
  std::thread m_Acceptor;
};

}  // namespace zul::test
