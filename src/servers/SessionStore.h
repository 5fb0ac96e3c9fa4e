#pragma once

#include <cstdint>
#include <optional>

#include "servers/SessionUsers.h"

class CZulServer;
class CZulSessionLinkRep;

namespace zul {

/// Opens and closes the sessions of the calling thread. Credentials are the caller's business.
class SessionStore {
 public:
  struct Login {
    SessionUsers users;
    bool proxy = false;
  };
  /// Asks the user for a login on a remote server; nothing when that fails or is cancelled.
  using Prompt = std::optional<SessionUsers> (*)(const CZulServer& server, bool proxy);

  SessionStore() = delete;

  /// Logs the thread in to the session of these local users, with its stored aliases. When it raises, nothing is open.
  static void Open(const Login& login);
  /// A session of the thread's own, without users.
  static void OpenEmpty();
  /// False when the thread has no session that is its to close: a PrivateSession's and a client's are not.
  static bool Close(bool notify = true);
  /// The login that counts as the process's; of Nobody when there is none.
  static Login ProcessLogin();

  /// Never prompts. A remote user who does not exist, or may not log in remotely, reads as Nobody.
  static SessionUsers GetUsers(LID lid);
  /// The same, but a remote server's real user must be verified, and otherwise the user may be prompted.
  static SessionUsers GetVerifiedUsers(LID lid);
  /// Two Nobodies mark a remote server as cancelled, and nothing removes it.
  static void SetUsers(LID lid, const std::optional<SessionUsers>& users);
  static bool MayStandIn(const CZulUser& remoteUser);

  /// For this process.
  static void SetPrompt(Prompt prompt);
  /// True on a thread of the server that has adopted a client's data. It must not follow that client's pointers to its
  /// own memory, such as the login callback.
  static bool IsWorkingForClient();

  /// For the server: closes the logins of a process that has ended, once none of its commands is running.
  static void ReleaseDeadProcess(uint32_t process);
};

/// For a scope, the thread works in a session that nobody shares, hears of or stores: for a replay, a peer's request or
/// a worker's task. Its users count as verified and are never prompted for. Logout does not end it, and its end also
/// closes the logins that were made within it.
class PrivateSession {
 public:
  /// The users are set as by CZulSession::SetUser, which may add those for other servers.
  explicit PrivateSession(const CZulUser& real = CZulUser::Nobody, const CZulUser& effective = CZulUser::Nobody);
  PrivateSession(const PrivateSession&) = delete;
  PrivateSession& operator=(const PrivateSession&) = delete;
  ~PrivateSession();

 private:
  CZulSessionLinkRep* m_Link;
};

}  // namespace zul
