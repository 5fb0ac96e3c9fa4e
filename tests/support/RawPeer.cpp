#include "support/RawPeer.h"

#include <cstring>
#include <utility>

#include "foundation/Crc32.h"

namespace zul::test {
namespace {

uint32_t NumberAt(const std::string& bytes, size_t offset) {
  uint32_t number = 0;
  if (offset + sizeof number <= bytes.size()) std::memcpy(&number, bytes.data() + offset, sizeof number);
  return number;
}

constexpr size_t kHeaderSize = 13;

}  // namespace

std::string Little(uint32_t number) {
  std::string bytes(4, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(number & 0xFF);
    number >>= 8;
  }
  return bytes;
}

std::string Token(std::string_view className) { return Little(Crc32(className)); }

std::string StreamHeader(uint32_t majorVersion, uint32_t minorVersion) {
  return std::string("\xD1\x00", 2) + Little(majorVersion) + Little(minorVersion) + std::string("\x00\x01\x02", 3);
}

std::string UserReference(uint32_t lid, uint32_t did) {
  constexpr uint32_t kUserScope = 9;
  return Little(lid) + Little(did) + Little(kUserScope);
}

std::string StringField(const std::string& text) {
  std::string field = Token("CZulStringRepBuffer") + Little(static_cast<uint32_t>(text.size()));
  for (const char c : text) field += std::string(1, c) + '\0';
  return field + std::string(2, '\0');
}

std::string TextOf(const std::string& field) {
  std::string text;
  for (size_t at = 8; at + 1 < field.size() && field[at] != '\0'; at += 2) text += field[at];
  return text;
}

std::string BlockField(const std::string& bytes) {
  return Token("CZulMemoryBlockRep") + Little(static_cast<uint32_t>(bytes.size())) + bytes;
}

std::string RequestBlock(std::string_view commandClass, std::string_view fields, bool systemUser,
                         std::string_view users) {
  const std::string nobody(24, '\0');
  const std::string head = Little(1) + Little(0) + std::string(1, '\0') + std::string(1, '\1') +
                           std::string(1, systemUser ? '\1' : '\0') + std::string(1, '\0');
  return StreamHeader() + std::string(users.empty() ? std::string_view(nobody) : users) + Token(commandClass) + head +
         std::string(fields);
}

std::string Request(std::string_view envelopeClass, std::string_view block, std::optional<uint32_t> length) {
  // Hops 2: the peer's own server was the first.
  return Token("CZulCmdTransportRep") + Little(2) + Little(0) + std::string(1, '\0') + Token(envelopeClass) +
         Token("CZulMemoryBlockRep") + Little(length.value_or(static_cast<uint32_t>(block.size()))) +
         std::string(block);
}

RawPeer::RawPeer(uint16_t port, std::string_view header, const std::string& from)
    : m_Socket(Socket::Connect("127.0.0.1", port, from)) {
  Send(header);
  m_TheirHeader = Take(kHeaderSize).value_or("");
}

void RawPeer::Send(std::string_view bytes) const { m_Socket.SendAll(bytes.data(), bytes.size()); }

void RawPeer::EndSending() const { m_Socket.ShutDownSending(); }

std::optional<RawReply> RawPeer::Answer() const {
  // The transport's class, hops and most hops, then the block's class and size.
  const std::optional<std::string> envelope = Take(20);
  if (!envelope) return std::nullopt;
  const std::optional<std::string> block = Take(NumberAt(*envelope, 16));
  if (!block) return std::nullopt;
  // After the block's header: the command's class, hops, most hops and whether it failed.
  RawReply reply;
  reply.commandClass = NumberAt(*block, kHeaderSize);
  const bool failed = NumberAt(*block, kHeaderSize + 12) != 0;
  if (failed) reply.failure = NumberAt(*block, kHeaderSize + 20);
  reply.fields = block->substr(kHeaderSize + 16);
  return reply;
}

bool RawPeer::IsClosedByServer() const {
  char byte = 0;
  try {
    return m_Socket.Receive(&byte, 1) == 0;
  } catch (const SocketFailure&) {
    return true;
  }
}

std::optional<std::string> RawPeer::Take(size_t count) const {
  std::string bytes(count, '\0');
  for (size_t done = 0; done < count;) {
    size_t received = 0;
    try {
      received = m_Socket.Receive(bytes.data() + done, count - done);
    } catch (const SocketFailure&) {
    }
    if (received == 0) return std::nullopt;
    done += received;
  }
  return bytes;
}

ForgingRelay::ForgingRelay(uint16_t target)
    : m_Target(target), m_Listener("127.0.0.1", 0), m_Acceptor([this] { Serve(); }) {}

ForgingRelay::~ForgingRelay() {
  m_HeldClass = 0;
  Release();
  m_Listener.ShutDown();
  m_Acceptor.join();
  {
    const std::lock_guard lock(m_Mutex);
    for (const Socket& socket : m_Sockets) socket.ShutDown();
  }
  for (std::thread& thread : m_Threads) thread.join();
}

void ForgingRelay::Forge(std::string_view commandClass, uint32_t own, uint32_t other) {
  Forge(commandClass, Little(own), Little(other));
}

void ForgingRelay::Forge(std::string_view commandClass, std::string from, std::string to) {
  {
    const std::lock_guard lock(m_Mutex);
    m_From = std::move(from);
    m_To = std::move(to);
  }
  m_Class = Crc32(commandClass);
}

void ForgingRelay::StopForging() { m_Class = 0; }

void ForgingRelay::HoldNext(std::string_view commandClass) { m_HeldClass = Crc32(commandClass); }

bool ForgingRelay::IsHolding() const {
  const std::lock_guard lock(m_Mutex);
  return m_Holding;
}

void ForgingRelay::Release() {
  {
    const std::lock_guard lock(m_Mutex);
    m_Holding = false;
  }
  m_Released.notify_all();
}

void ForgingRelay::Serve() {
  for (;;) {
    Socket peer = m_Listener.Accept();
    if (!peer) return;
    Socket target;
    try {
      target = Socket::Connect("127.0.0.1", m_Target);
    } catch (const SocketFailure&) {
      continue;
    }
    const std::lock_guard lock(m_Mutex);
    m_Sockets.push_back(peer.Duplicate());
    m_Sockets.push_back(target.Duplicate());
    auto ends = std::make_shared<std::pair<Socket, Socket>>(std::move(peer), std::move(target));
    m_Threads.emplace_back([this, ends] { Pass(ends->first, ends->second); });
    m_Threads.emplace_back([this, ends] { PassReplies(ends->second, ends->first); });
  }
}

void ForgingRelay::Pass(const Socket& from, const Socket& to) const {
  char buffer[4096];
  try {
    for (;;) {
      const size_t received = from.Receive(buffer, sizeof buffer);
      if (received == 0) break;
      to.SendAll(buffer, received);
    }
  } catch (const SocketFailure&) {
  }
  to.ShutDown();
}

void ForgingRelay::PassReplies(const Socket& from, const Socket& to) {
  const auto take = [&](size_t count) {
    std::string bytes(count, '\0');
    for (size_t done = 0; done < count;) {
      const size_t received = from.Receive(bytes.data() + done, count - done);
      if (received == 0) throw SocketFailure{SocketFailure::Step::Transfer, 0};
      done += received;
    }
    return bytes;
  };
  try {
    to.SendAll(take(kHeaderSize).data(), kHeaderSize);
    for (;;) {
      // As RawPeer::Answer reads them.
      std::string reply = take(20);
      std::string block = take(NumberAt(reply, 16));
      const uint32_t commandClass = NumberAt(block, kHeaderSize);
      if (uint32_t held = commandClass; held != 0 && m_HeldClass.compare_exchange_strong(held, 0)) {
        std::unique_lock lock(m_Mutex);
        m_Holding = true;
        m_Released.wait(lock, [this] { return !m_Holding; });
      }
      if (m_Class != 0 && commandClass == m_Class) {
        const std::lock_guard lock(m_Mutex);
        for (size_t at = block.find(m_From, kHeaderSize + 4); at != std::string::npos;
             at = block.find(m_From, at + m_To.size())) {
          block.replace(at, m_From.size(), m_To);
        }
      }
      // A form of another length makes the block longer or shorter.
      reply.replace(16, 4, Little(static_cast<uint32_t>(block.size())));
      reply += block;
      to.SendAll(reply.data(), reply.size());
    }
  } catch (const SocketFailure&) {
  }
  to.ShutDown();
}

}  // namespace zul::test
