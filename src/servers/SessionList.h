#pragma once

#include <cstdint>

#include "servers/SessionStore.h"

namespace zul {

/// The logins of all processes, by their pair of users. It owns their links, so that a process that ends without
/// logging out leaves nobody logged in.
class SessionList {
 public:
  SessionList() = delete;

  /// A link, not yet pushed, to the session of these users. The first one has the local server read or make its row.
  static CZulSessionLinkRep* Join(const SessionStore::Login& login);
  /// Destroys the link. The session ends with its last one.
  static void Leave(CZulSessionLinkRep* link);
  static void LeaveAllOf(uint32_t process);
};

}  // namespace zul
