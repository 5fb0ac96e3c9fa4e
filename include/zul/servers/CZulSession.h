#pragma once

#include <zul/directory/CZulUser.h>
#include <zul/servers/CZulServer.h>

/// Who the calling thread is on each server: the real user, who gave the credentials, and the effective user, whose
/// rights apply. Logins nest, and a thread that ends is logged out.
///
/// All threads of the instance that log in as the same pair of users share their users on remote servers. The local
/// server stores these aliases, so they are there again at the next login.
class CZulSession {
 public:
  CZulSession() = delete;

  /// Returns to the login before. False when there was none to end.
  static bool Logout();
  static bool IsLoggedIn();
  static bool IsProxy();

  /// Nobody when the session has no usable login on that server. For a remote server the user may be prompted; for the
  /// local one these take no lock.
  static CZulUser GetRealUser(zul::LID lid);
  static CZulUser GetRealUser(const CZulServer& server);
  static CZulUser GetEffectiveUser(zul::LID lid);
  static CZulUser GetEffectiveUser(const CZulServer& server);

  /// The local user, even Nobody, and then by LID each remote one that exists and may log in remotely.
  static CZulOIDListT<CZulUser> GetRealUsers();
  static CZulOIDListT<CZulUser> GetEffectiveUsers();
  /// Those of the effective users.
  static CZulOIDListT<CZulServer> GetServers();
  /// Always true for the local server.
  static bool ServerIsInSession(const CZulServer& server);
  /// Whether the user has declined to log in there, and so is not asked again.
  static bool ServerIsCancelled(const CZulServer& server);

  /// Sets the users for the server of `real`, without any check. These three do nothing for a thread that is not logged
  /// in, and what they do about the local server holds for the calling thread alone.
  static void SetUser(const CZulUser& real, const CZulUser& effective);
  static void RemoveServer(zul::LID lid);
  static void RemoveServer(const CZulServer& server);

  /// Whether this process is the server program.
  static bool IsServer();
  /// Makes it so.
  static void InitializeServer();
  /// For a thread of the server program: a session of its own, without users.
  static void CreateServerSession();
  static void DestroyServerSession();
};
