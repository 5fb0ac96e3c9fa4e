/*
 * Carries out the commands that set or check a user's password, change a user's defaults and count
 * a server's own users. A password command prepares in BeforeExecute, touches the user's row in
 * Execute and concludes in AfterExecute; the hash passes between these steps in m_Hash, which
 * AfterExecute wipes. A setting command compares or looks up in Prepare, stores in Execute, and in
 * Finish brings the user object in memory into line and announces the change. A new default remote
 * server also has a Propagate step, which logs in as the user to move blocked time between
 * contacts.
 */
#include "commands/login/UserLoginCommands.h"

#include <algorithm>

#include <zul/foundation/CZulSecurityException.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulSession.h>

#include "commands/server/CZulServerCmdRep.h"
#include "directory/CZulUserRep.h"
#include "directory/Password.h"
#include "platform/Secrets.h"
#include "servers/SessionStore.h"

using namespace zul;

namespace {

CZulUser StoredUser(const RecordedOID& target) {
  CZulUser user(CZulOID::FindOID(target.lid, target.did, Scope::User, /*mustExist=*/true));
  if (user.IsNull()) throw CZulException(Error::InvalidUser);
  return user;
}

void RequireOnLine(LID lid) {
  if (ServerOf(lid).OffLine()) throw CZulException(Error::NotWhileOffLine);
}

void RequireSelfOrAdministrator(const RecordedOID& target, Error refusal) {
  const CZulUser effective = CZulSession::GetEffectiveUser(target.lid);
  // The effective user was looked up under the target's LID, so comparing the DID is enough to
  // tell that both are the same user.
  const bool self = !effective.IsNull() && effective.GetDataID() == target.did;
  if (!self && !effective.CanAdministrateEntities()) throw CZulSecurityException(refusal);
}

/// The flag is in the user's identifier, which this machine has when somebody here asked for the check.
void MarkVerified(const RecordedOID& target, bool verified) {
  const CZulUser user(CZulOID::FindOID(target.lid, target.did, Scope::User, /*mustExist=*/false));
  if (!user.IsNull()) CZulUserOIDRep::Of(user).m_Verified.store(verified);
}

bool IsOwnUser(const RecordedOID& target) { return target.lid == CZulServer::GetLocalLID(); }

void AnnounceUserChanged(const CZulUser& user, const CZulDateTime& timestamp) {
  // The new time is set before the notification goes out, so that whoever reads the user in
  // response finds it.
  user.SetLastModified(timestamp);
  if (user.GetLocationID() == CZulServer::GetLocalLID()) CZulServer::LocalServer.UserChanged();
  CZulNotifyOIDData::NotifyEveryone(Notification::UserChanged, user);
}

}  // namespace

// Setting the password.

CZulUserSetPasswordCmdRep::CZulUserSetPasswordCmdRep(const CZulUser& user, const CZulString& password)
    : m_Target(RecordedOID::Of(user)), m_Password(password) {}

CZulUserSetPasswordCmdRep::~CZulUserSetPasswordCmdRep() = default;

bool CZulUserSetPasswordCmdRep::BeforeExecute(bool firstHop, bool direct) {
  // What arrives from another server is in the wire form already.
  if (firstHop && !IsFromPeer()) m_Password = EncodePassword(m_Password);
  // A server that is not the direct one only encodes and passes on; the checks and the hash below
  // are made where `direct` is set.
  if (!direct) return true;
  const CZulUser user = StoredUser(m_Target);
  RequireOnLine(m_Target.lid);
  RequireSelfOrAdministrator(m_Target, Error::CannotChangePassword);
  // A copy of another server's user never holds a password.
  if (!IsOwnUser(m_Target)) return false;
  // Hashed last, after the user, the connection and the rights have been checked, so a refused
  // request does not cost the slow work. The input is the encoded form, the same that the check
  // command compares.
  std::string hash = HashPassword(m_Password);
  // At most 127 characters fit: the array is zeroed beforehand, and the last byte must stay zero
  // because Execute reads it as a C string.
  if (hash.size() >= m_Hash.size()) throw CZulException(Error::CannotChangePassword);
  std::ranges::copy(hash, m_Hash.begin());
  EraseSecret(hash);
  // A time that came with the request is kept; one chosen here goes back in the reply.
  if (m_Timestamp.IsNull()) m_Timestamp = CZulDateTime();
  return true;
}

void CZulUserSetPasswordCmdRep::Execute(CZulODBCConnection& database) {
  const auto statement = database.Borrow<CZulODBCUserSetPasswordStatement>();
  // No row changed means that the user's row is not there, even though BeforeExecute found the
  // user.
  if (statement.Execute(std::string(m_Hash.data()), m_Timestamp, m_Target.lid, m_Target.did).RowCount() == 0) {
    throw CZulException(Error::InvalidUser);
  }
}

bool CZulUserSetPasswordCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool direct) {
  // Wiped first and whatever the outcome, because StoredUser below can throw.
  m_Hash.fill('\0');
  if (done && direct) AnnounceUserChanged(StoredUser(m_Target), m_Timestamp);
  return done;
}

// Checking it.

CZulUserCheckPasswordCmdRep::CZulUserCheckPasswordCmdRep(const CZulUser& user, const CZulString& password)
    : m_Target(RecordedOID::Of(user)), m_Password(password) {}

CZulUserCheckPasswordCmdRep::~CZulUserCheckPasswordCmdRep() = default;

bool CZulUserCheckPasswordCmdRep::BeforeExecute(bool firstHop, bool direct) {
  if (firstHop && !IsFromPeer()) m_Password = EncodePassword(m_Password);
  // Goes on in the ordinary way unless this first server is to judge another server's user itself,
  // for a request that did not come from a peer.
  if (!firstHop || !direct || IsFromPeer() || IsOwnUser(m_Target)) return true;
  // The user's server is off line and cannot judge the password. Only a login that this session has made there
  // before, and stored, stands in for it.
  const SessionUsers held = SessionStore::GetUsers(m_Target.lid);
  // The login held must be the target's own: one that the session made there as a different user
  // has another DID and is not accepted.
  m_Accepted = !held.real.IsNull() && held.real.GetDataID() == m_Target.did;
  MarkVerified(m_Target, m_Accepted);
  return false;
}

void CZulUserCheckPasswordCmdRep::Execute(CZulODBCConnection& database) {
  // Cleared first, so that a missing row, or a hash too long for the array, leaves an empty string
  // for AfterExecute and nothing from before.
  m_Hash.fill('\0');
  const std::optional<PasswordHash> hash =
      database.Borrow<CZulODBCUserCheckPasswordStatement>().Fetch(m_Target.lid, m_Target.did);
  if (hash && hash->size() < m_Hash.size()) std::ranges::copy(*hash, m_Hash.begin());
}

bool CZulUserCheckPasswordCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  // Compared only where the hash was fetched; elsewhere m_Accepted is what the reply brought.
  if (done && direct) m_Accepted = PasswordMatches(m_Password, std::string(m_Hash.data()));
  m_Hash.fill('\0');
  // A failed or refused check also stores false, so it takes back a mark left by an earlier
  // success.
  if (firstHop && !IsFromPeer()) MarkVerified(m_Target, done && m_Accepted);
  return done;
}

// The default list.

void CZulUserSetDefaultACLCmdRep::Execute(CZulODBCConnection& database) {
  Store<CZulODBCUserSetDefaultACLStatement>(database, EncodedACL(m_Value.Encode()));
}

bool CZulUserSetDefaultACLCmdRep::Prepare() {
  // Unlike the other settings, the list is not compared with the present one, so an equal list is
  // stored and announced again.
  User();
  return true;
}

void CZulUserSetDefaultACLCmdRep::Finish() {
  const CZulUser user = User();
  // The write accessor is a temporary that is gone at the end of this statement, so the
  // announcement is made without holding it. The other Finish methods do the same.
  CZulUserOIDRepWriteAccessor(user)->m_DefaultACL = m_Value;
  AnnounceChanged(user);
}

// Remote logins.

void CZulUserSetRemoteLoginAllowedCmdRep::Execute(CZulODBCConnection& database) {
  Store<CZulODBCUserSetRemoteLoginAllowedStatement>(database, m_Value);
}

bool CZulUserSetRemoteLoginAllowedCmdRep::Prepare() { return User().GetRemoteLoginAllowed() != m_Value; }

void CZulUserSetRemoteLoginAllowedCmdRep::Finish() {
  const CZulUser user = User();
  CZulUserOIDRepWriteAccessor(user)->m_RemoteLoginAllowed = m_Value;
  AnnounceChanged(user);
}

// The default remote server.

namespace {

CZulContact NoContact() { return CZulContact(CZulObject::NoObject); }

/// Moves the blocked time of `from` onto `to`; nothing when either is none or they are one contact.
void MoveBlockedTime(const CZulContact& to, const CZulContact& from) {
  if (to.IsNull() || from.IsNull() || to == from) return;
  to.TransferTimeBlocks(from);
}

/// Under the login of the user whose default server is now `server`, NoServer for none.
void FollowDefaultServer(const CZulUser& login, const CZulServer& server) {
  const LID local = CZulServer::GetLocalLID();
  // `home` ends up as no contact in three cases: no default server, no user of this login there,
  // or a user there without a contact.
  const CZulUser remote = server.IsNull() ? CZulUser::Nobody : CZulSession::GetEffectiveUser(server);
  const CZulContact home = remote.IsNull() ? NoContact() : remote.GetContact();
  const bool moveHere = !home.IsNull() && home.GetLocationID() == local;
  for (const CZulUser& user : CZulSession::GetEffectiveUsers()) {
    if (user.IsNull()) continue;
    // Say this server is LID 1 and the new default LID 2. If the user on 2 has a contact on 2,
    // each user takes it as home contact. If that contact is on 1, users of other servers hand it
    // their blocked time and keep none, while the user of 1 takes it as home contact. Without any
    // contact, the last branch returns the time to the login's own.
    if (moveHere && user.GetLocationID() != local) {
      // The time must move before the home contact is cleared, since that contact is where it is
      // taken from.
      MoveBlockedTime(home, user.GetHomeContact());
      user.SetHomeContact(NoContact());
    } else if (!home.IsNull()) {
      user.SetHomeContact(home);
    } else {
      MoveBlockedTime(login.GetContact(), user.GetHomeContact());
      user.SetHomeContact(NoContact());
    }
  }
}

}  // namespace

void CZulUserSetDefaultRemoteServerCmdRep::Execute(CZulODBCConnection& database) {
  const CZulServer server = DefaultServer();
  // The command carries the server's own LID, but the row holds the key of the server's record; an
  // empty key stands for none.
  const StoredKey key = server.IsNull() ? StoredKey{} : StoredKey{server.GetLocationID(), server.GetDataID()};
  Store<CZulODBCUserSetDefaultRemoteServerStatement>(database, key);
}

bool CZulUserSetDefaultRemoteServerCmdRep::Prepare() {
  const CZulServer current = User().GetDefaultRemoteServer();
  // No server is mapped to 0 as in m_Value, so clearing a default that is not set counts as no
  // change.
  return (current.IsNull() ? 0 : current.GetServerLID()) != m_Value;
}

void CZulUserSetDefaultRemoteServerCmdRep::Finish() {
  const CZulUser user = User();
  CZulUserOIDRepWriteAccessor(user)->m_DefaultRemoteServer.Rebind(DefaultServer());
  AnnounceChanged(user);
}

void CZulUserSetDefaultRemoteServerCmdRep::Propagate() {
  // Only the first server moves the blocked time, so the work is not repeated at each server that
  // the command passes through.
  if (!AtFirstHop()) return;
  const CZulUser login = CZulSession::Login(CZulIString(User().GetName()));
  if (login.IsNull()) return;
  try {
    FollowDefaultServer(login, DefaultServer());
  } catch (const CZulException&) {
    // The default server has changed all the same; the blocked time stays where the failure left it.
  }
  // Reached after a CZulException too, as that is swallowed above; otherwise the session would
  // stay logged in as the user.
  CZulSession::Logout();
}

LID CZulUserSetDefaultRemoteServerCmdRep::FromRecord(const OIDKey& server) {
  // The reverse of the mapping in Execute: from the key of a server's record back to the server's
  // own LID.
  const CZulServer found =
      server.lid == 0 ? CZulServer::NoServer : CZulServer::FindServer(server.lid, server.did, /*throwIfMissing=*/false);
  return found.IsNull() ? 0 : found.GetServerLID();
}

CZulServer CZulUserSetDefaultRemoteServerCmdRep::DefaultServer() const {
  return m_Value == 0 ? CZulServer::NoServer : CZulServer::FindServer(m_Value);
}

// Counting.

void CZulUserCountLocalUsersCmdRep::Execute(CZulODBCConnection& database) {
  const std::optional<uint32_t> count =
      database.Borrow<CZulODBCUserCountLocalUsersStatement>().Fetch(CZulServer::GetLocalLID());
  // A missing result is an error, kept apart from a count of 0.
  if (!count) throw CZulException(Error::ODBC);
  m_Count = *count;
}
