// What of a user governs its logins: the password, whether it must be given again, the defaults and remote logins.

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/servers/CZulSession.h>

#include "commands/entity/UserCommands.h"
#include "commands/login/UserLoginCommands.h"
#include "directory/CZulUserRep.h"

using namespace zul;

namespace {

/// A bit of the rights word, above the rights.
constexpr int32_t kPromptForVerification = 0x1000;

/// The commands change a stored user, so one that is not stored yet is stored first.
void RequireStored(const CZulUser& user) {
  if (user.IsNull()) throw CZulException(Error::InvalidUser);
  if (user.GetDataID() == 0) CZulUserInsertCmd(user).Send(user.GetLocationID());
}

}  // namespace

void CZulUser::SetDefaultACL(const CZulACL& acl) const {
  RequireStored(*this);
  CZulUserSetDefaultACLCmd(*this, acl).Send(GetLocationID());
}

void CZulUser::SetDefaultRemoteServer(const CZulServer& server) const {
  RequireStored(*this);
  CZulUserSetDefaultRemoteServerCmd(*this, server.IsNull() ? LID{0} : server.GetServerLID()).Send(GetLocationID());
}

void CZulUser::SetRemoteLoginAllowed(bool allowed) const {
  RequireStored(*this);
  CZulUserSetRemoteLoginAllowedCmd(*this, allowed).Send(GetLocationID());
}

void CZulUser::SetPassword(const CZulString& password) const {
  RequireStored(*this);
  CZulUserSetPasswordCmd(*this, password).Send(GetLocationID());
}

bool CZulUser::CheckPassword(const CZulString& password) const {
  if (IsNull() || GetDataID() == 0) throw CZulException(Error::InvalidUser);
  // The command also sets the user's verified flag on this machine. Its own answer is what counts here: the flag may
  // already hold that of a check of the same user made meanwhile by another thread or process.
  CZulUserCheckPasswordCmd check(*this, password);
  return check.Send(GetLocationID())->Accepted();
}

bool CZulUser::GetPromptForVerification() const { return !IsNull() && (GetRights() & kPromptForVerification) != 0; }

void CZulUser::SetPromptForVerification(bool prompt) const {
  if (!CZulSession::GetEffectiveUser(GetLocationID()).CanAdministrateEntities()) {
    throw CZulSecurityException(Error::CannotChangeVerification);
  }
  const int32_t rights = GetRights();
  SetRights(prompt ? rights | kPromptForVerification : rights & ~kPromptForVerification);
}
