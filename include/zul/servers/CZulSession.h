#pragma once

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulIString.h>
#include <zul/foundation/CZulThreadData.h>
#include <zul/servers/CZulServer.h>

/// Who the calling thread is on each server: the real user, who gave the credentials, and the effective user, whose
/// rights apply. Logins nest, and a thread that ends is logged out.
///
/// All threads of the instance that log in as the same pair of users share their users on remote servers. The local
/// server stores these aliases, so they are there again at the next login.
class CZulSession {
 public:
  CZulSession() = delete;

  /// Logs the calling thread in on the local server, and returns the user, or Nobody when that is refused. A given
  /// password is always checked. Without one, the user must be verified already, or the thread act as the system
  /// user.
  static CZulUser Login(const CZulIString& name, const CZulString& password);
  static CZulUser Login(const CZulIString& name);
  /// Joins the login of this process, and returns its effective user; Nobody when the process has none.
  static CZulUser Login();
  /// Logs in as `real` acting as `effective`, who must accept `real` as a proxy. Returns the effective user.
  static CZulUser ProxyLogin(const CZulIString& real, const CZulIString& effective, const CZulString& password);
  static CZulUser ProxyLogin(const CZulIString& real, const CZulIString& effective);
  /// Logs in as the Unix user of the process, who is made on first use and then needs no password unless asked to
  /// verify. When "Use Windows User Name" is off, the system names no user, or that user must verify, the person is
  /// asked. Making or setting up the user raises what failed. Returns the real user, or Nobody.
  static CZulUser LoginWin32();
  /// Asks for another login and puts it in place of the thread's current one. Nobody when the thread is not logged in
  /// or the person cancels; the old login then stays.
  static CZulUser ReplaceLogin();

  /// Adds a login on a remote server to the current session, by asking or with the credentials given, and returns the
  /// effective user there or Nobody. The local server raises InvalidLocalServerUse.
  static CZulUser AddServer(const CZulServer& server);
  static CZulUser AddServer(const CZulServer& server, const CZulIString& name, const CZulString& password);
  static CZulUser AddServer(const CZulServer& server, const CZulIString& real, const CZulIString& effective,
                            const CZulString& password);
  /// For a server that is not in the session: false stops asking for a login there, true allows it again.
  static void EnableCallback(const CZulServer& server, bool enable);
  /// Makes sure of a login on every server of the session, asking where needed. Failures are passed over.
  static void VerifyAllUsers();
  /// The calling thread's way of asking for a login; null for none, so that it is never asked. Returns the previous.
  static CZulLoginCallback* SetLoginCallback(CZulLoginCallback* callback);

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
