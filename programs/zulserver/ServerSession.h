#pragma once

#include <zul/servers/CZulSession.h>

namespace zul {

/// The session in which a thread of the server program sends commands of its own.
class ServerSession {
 public:
  ServerSession() { CZulSession::CreateServerSession(); }
  ServerSession(const ServerSession&) = delete;
  ~ServerSession() { CZulSession::DestroyServerSession(); }
};

}  // namespace zul
