#pragma once

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulEntity.h>
#include <zul/directory/CZulUser.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>

#include "support/Sessions.h"

namespace zul::test {

/// A type of the local server, made by the administrator when there is none of that name.
inline CZulType LocalType(const char* name, Scope scope) {
  const AsAdministrator administrator;
  return CZulType(name, scope, CZulServer::LocalServer, CZulType::NoType, CZulACL::NoACL);
}

/// Lets `user` read values of `type`, and add and remove them: a type that the administrator made lets nobody else.
/// Leaves the administrator logged in.
inline void LetUseValues(const CZulType& type, const CZulUser& user) {
  const AsAdministrator administrator;
  CZulACL acl = type.GetACL();
  acl.SetAccess(user, /*permit=*/true, CZulACE::Read | CZulACE::Create | CZulACE::Delete);
  type.SetACL(acl);
}

/// A user of the local server, made by the administrator, who may do anything and log in from other servers.
inline CZulUser MakeTrustedUser(const char* name, const char* password) {
  const AsAdministrator administrator;
  const CZulUser user = CZulUser::MakeUser(CZulServer::LocalServer, name, /*orExisting=*/false);
  user.SetPassword(password);
  user.SetRemoteLoginAllowed(true);
  user.SetRights(CZulEntity::kAllRights);
  return user;
}

}  // namespace zul::test
