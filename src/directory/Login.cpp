// The logins of CZulSession: they find the users, check the credentials and open the session.

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulAPI.h>
#include <zul/servers/CZulSession.h>

#include "directory/CZulUserRep.h"
#include "directory/EntityContacts.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/Secrets.h"
#include "servers/SessionStore.h"

using namespace zul;

namespace {

using Granted = SessionStore::Login;

/// All twelve rights but TakeOwnership: what the Unix user of the process gets when it is made.
constexpr int32_t kUnixUserRights = 0xFDF;

bool IsLocal(const CZulServer& server) { return server == CZulServer::LocalServer; }

/// A password that is given is always checked; without one, a user who is verified already passes.
bool HasCredentials(const CZulUser& user, const CZulString& password) {
  if (user.IsNull()) return false;
  if (password.empty() && user.IsVerified()) return true;
  return user.CheckPassword(password);
}

bool MayLogInThere(const CZulServer& server, const CZulUser& user) {
  return IsLocal(server) || user.GetRemoteLoginAllowed();
}

void MarkVerified(const CZulUser& user) { CZulUserOIDRep::Of(user).m_Verified.store(true); }

/// Calls the thread's callback, which belongs to the process that made the thread's data. Cancelling for a remote
/// server marks it, and it is not asked for again.
bool Ask(const CZulServer& server, CZulIString& name, CZulIString& proxyName, CZulString& password, bool& proxy,
         bool localLogin, bool retry) {
  CZulLoginCallback* callback = CZulThreadData::Get()->LoginCallback();
  if (!callback || SessionStore::IsWorkingForClient()) return false;
  const bool remote = !IsLocal(server);
  if (remote && CZulSession::ServerIsCancelled(server)) return false;
  if (callback(server, name, proxyName, password, proxy, localLogin, retry)) return true;
  if (remote) SessionStore::SetUsers(server.GetServerLID(), SessionUsers{});
  return false;
}

/// Asks until the answer is accepted or the person cancels. The names proposed are those of `proposal`, else those
/// accepted last time.
std::optional<Granted> Prompt(const CZulServer& server, const SessionUsers& proposal, bool proxy, bool localLogin) {
  CZulIString name = proposal.real.IsNull() ? CZulString() : proposal.real.GetName();
  CZulIString proxyName = proxy && !proposal.effective.IsNull() ? proposal.effective.GetName() : CZulString();
  if (name.empty()) name = CZulRegistry::Get(CZulRegistry::UserName);
  if (proxy && proxyName.empty()) proxyName = CZulRegistry::Get(CZulRegistry::ProxyUserName);

  CZulString password;
  const auto check = [&]() -> std::optional<Granted> {
    const CZulUser real = CZulUser::FindUser(name, server);
    const CZulUser effective = proxy ? CZulUser::FindUser(proxyName, server) : real;
    if (real.IsNull() || effective.IsNull() || (proxy && !effective.CanProxy(real))) return std::nullopt;
    if (!MayLogInThere(server, real) || !MayLogInThere(server, effective)) return std::nullopt;
    if (!HasCredentials(real, password)) return std::nullopt;
    return Granted{{real, effective}, proxy};
  };
  std::optional<Granted> accepted;
  for (bool retry = false; !accepted && Ask(server, name, proxyName, password, proxy, localLogin, retry);
       retry = true) {
    accepted = check();
    password = CZulString();
  }
  if (!accepted) return std::nullopt;
  CZulRegistry::Set(CZulRegistry::UserName, name);
  if (proxy) CZulRegistry::Set(CZulRegistry::ProxyUserName, proxyName);
  return accepted;
}

/// What the session store asks when a remote server has no usable login.
std::optional<SessionUsers> PromptForServer(const CZulServer& server, bool proxy) {
  const std::optional<Granted> login = Prompt(server, SessionStore::GetUsers(server.GetServerLID()), proxy, false);
  return login ? std::optional(login->users) : std::nullopt;
}

CZulUser Open(const Granted& login) {
  SessionStore::Open(login);
  return login.users.effective;
}

void RequireRemote(const CZulServer& server) {
  if (server.IsNull() || IsLocal(server)) throw CZulException(Error::InvalidLocalServerUse);
}

/// The logins for other servers are kept in the thread's session; a thread without one gets an empty one for them.
void AddToSession(const CZulServer& server, const SessionUsers& users) {
  if (!CZulSession::IsLoggedIn()) SessionStore::OpenEmpty();
  SessionStore::SetUsers(server.GetServerLID(), users);
}

/// Serialises the logins as the Unix user across the processes of the instance, so that the user is made once.
class UnixLoginLock {
 public:
  UnixLoginLock() : m_File(Instance::PathOf("LOGIN_WIN32.lock"), File::Mode::Update) {
    m_File.Lock(File::LockKind::Exclusive);
  }

 private:
  File m_File;
};

/// Gives the new user a default list by which it owns its objects and everyone may read them, a contact with the
/// account's full name, or else its name, and lets it log in remotely.
void SetUpUnixUser(const CZulUser& user, const Account& account) {
  CZulACL acl = user.GetDefaultACL();
  acl.SetAccess(user, /*permit=*/true, CZulACE::kAllAccess);
  acl.SetAccess(CZulGroup::Everyone(CZulServer::LocalServer), /*permit=*/true, CZulACE::Read);
  user.SetDefaultACL(acl);
  const CZulString fullName(account.fullName.empty() ? account.name : account.fullName);
  user.SetContact(NewContactFor(user, CZulServer::LocalServer, fullName));
  try {
    user.SetRemoteLoginAllowed(true);
  } catch (const CZulException&) {
    // It can be allowed later; the login stands without it.
  }
}

/// Makes the user and logs it in. A failure leaves neither a user nor a login behind.
CZulUser MakeUnixUser(const Account& account) {
  const CZulString name(account.name);
  CZulUser user;
  {
    const CZulSystemUserScope systemUser;
    try {
      user =
          CZulUser(CZulServer::LocalServer, name, kUnixUserRights, CZulContact(), CZulServer::NoServer, CZulACL::NoACL);
      MarkVerified(user);
    } catch (const CZulException&) {
      try {
        if (!user.IsNull() && user.IsValid()) user.Delete();
      } catch (const CZulException&) {
        // The original failure is what the caller needs to hear of.
      }
      throw;
    }
    SessionStore::Open({{user, user}, false});
  }
  try {
    SetUpUnixUser(user, account);
  } catch (...) {
    SessionStore::Close();
    throw;
  }
  return user;
}

}  // namespace

CZulUser CZulSession::Login(const CZulIString& name, const CZulString& password) {
  CZulAPI::EnsureLocalServerStarted();
  const CZulUser user = CZulUser::FindUser(name, CZulServer::LocalServer);
  if (!HasCredentials(user, password)) return CZulUser::Nobody;
  return Open({{user, user}, false});
}

CZulUser CZulSession::Login(const CZulIString& name) {
  CZulAPI::EnsureLocalServerStarted();
  const CZulUser user = CZulUser::FindUser(name, CZulServer::LocalServer);
  if (user.IsNull() || !(CZulSystemUserScope::IsSystemUser() || user.IsVerified())) return CZulUser::Nobody;
  return Open({{user, user}, false});
}

CZulUser CZulSession::Login() {
  const Granted login = SessionStore::ProcessLogin();
  if (login.users.real.IsNull()) return CZulUser::Nobody;
  return Open(login);
}

CZulUser CZulSession::ProxyLogin(const CZulIString& real, const CZulIString& effective, const CZulString& password) {
  CZulAPI::EnsureLocalServerStarted();
  const CZulUser realUser = CZulUser::FindUser(real, CZulServer::LocalServer);
  const CZulUser effectiveUser = CZulUser::FindUser(effective, CZulServer::LocalServer);
  if (realUser.IsNull() || effectiveUser.IsNull() || !effectiveUser.CanProxy(realUser)) return CZulUser::Nobody;
  if (!HasCredentials(realUser, password)) return CZulUser::Nobody;
  return Open({{realUser, effectiveUser}, true});
}

CZulUser CZulSession::ProxyLogin(const CZulIString& real, const CZulIString& effective) {
  CZulAPI::EnsureLocalServerStarted();
  const CZulUser realUser = CZulUser::FindUser(real, CZulServer::LocalServer);
  const CZulUser effectiveUser = CZulUser::FindUser(effective, CZulServer::LocalServer);
  if (realUser.IsNull() || effectiveUser.IsNull() || !effectiveUser.CanProxy(realUser)) return CZulUser::Nobody;
  if (!realUser.IsVerified()) return CZulUser::Nobody;
  return Open({{realUser, effectiveUser}, true});
}

// Only the name that the system gives the process's user skips the prompt: a name typed once, or kept in the
// settings, proves nothing about who is at the keyboard.
CZulUser CZulSession::LoginWin32() {
  CZulAPI::EnsureLocalServerStarted();
  SessionUsers proposal;
  if (CZulRegistry::Get(CZulRegistry::UseWindowsUserName)) {
    if (const std::optional<Account> account = EffectiveAccount(); account && !account->name.empty()) {
      const CZulString name(account->name);
      const UnixLoginLock lock;
      CZulUser user = CZulUser::FindUser(name, CZulServer::LocalServer);
      if (user.IsNull()) {
        user = MakeUnixUser(*account);
      } else if (user.GetPromptForVerification()) {
        // Such a user gives the password, whoever the system says it is.
        proposal = {user, user};
      } else {
        MarkVerified(user);
        SessionStore::Open({{user, user}, false});
      }
      if (proposal.real.IsNull()) {
        CZulRegistry::Set(CZulRegistry::UserName, name);
        return user;
      }
    }
  }
  const std::optional<Granted> login = Prompt(CZulServer::LocalServer, proposal, /*proxy=*/false, /*localLogin=*/true);
  if (!login) return CZulUser::Nobody;
  Open(*login);
  return login->users.real;
}

CZulUser CZulSession::ReplaceLogin() {
  if (!IsLoggedIn()) return CZulUser::Nobody;
  const std::optional<Granted> login = Prompt(CZulServer::LocalServer, {}, /*proxy=*/false, /*localLogin=*/true);
  if (!login) return CZulUser::Nobody;
  if (!SessionStore::Close(/*notify=*/false)) return CZulUser::Nobody;
  CZulUser effective = Open(*login);
  // Closing may have ended the new user's last session, and the verification with it.
  MarkVerified(login->users.real);
  return effective;
}

CZulUser CZulSession::AddServer(const CZulServer& server) {
  RequireRemote(server);
  const std::optional<Granted> login = Prompt(server, SessionStore::GetUsers(server.GetServerLID()), IsProxy(), false);
  if (!login) return CZulUser::Nobody;
  AddToSession(server, login->users);
  return login->users.effective;
}

CZulUser CZulSession::AddServer(const CZulServer& server, const CZulIString& name, const CZulString& password) {
  RequireRemote(server);
  CZulUser user = CZulUser::FindUser(name, server);
  if (user.IsNull() || !user.GetRemoteLoginAllowed() || !HasCredentials(user, password)) return CZulUser::Nobody;
  AddToSession(server, SessionUsers{user, user});
  return user;
}

CZulUser CZulSession::AddServer(const CZulServer& server, const CZulIString& real, const CZulIString& effective,
                                const CZulString& password) {
  RequireRemote(server);
  const CZulUser realUser = CZulUser::FindUser(real, server);
  CZulUser effectiveUser = IsProxy() ? CZulUser::FindUser(effective, server) : realUser;
  if (realUser.IsNull() || effectiveUser.IsNull() || !effectiveUser.CanProxy(realUser)) return CZulUser::Nobody;
  if (!realUser.GetRemoteLoginAllowed() || !effectiveUser.GetRemoteLoginAllowed()) return CZulUser::Nobody;
  if (!HasCredentials(realUser, password)) return CZulUser::Nobody;
  AddToSession(server, SessionUsers{realUser, effectiveUser});
  return effectiveUser;
}

void CZulSession::EnableCallback(const CZulServer& server, bool enable) {
  if (server.IsNull() || IsLocal(server) || ServerIsInSession(server)) return;
  if (enable) {
    SessionStore::SetUsers(server.GetServerLID(), std::nullopt);
  } else {
    SessionStore::SetUsers(server.GetServerLID(), SessionUsers{});
  }
}

void CZulSession::VerifyAllUsers() {
  try {
    for (const CZulServer& server : GetServers()) {
      try {
        GetRealUser(server);
      } catch (const CZulException&) {
        // Each server answers for itself.
      }
    }
  } catch (const CZulException&) {
    // Not even the list of servers could be had; there is nothing to verify.
  }
}

CZulLoginCallback* CZulSession::SetLoginCallback(CZulLoginCallback* callback) {
  SessionStore::SetPrompt(&PromptForServer);
  return std::exchange(CZulThreadData::Get()->LoginCallback(), callback);
}
