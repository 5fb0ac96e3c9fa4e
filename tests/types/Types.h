#pragma once

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulEntity.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>

#include "database/FirstRows.h"
#include "servers/SessionStore.h"

namespace zul::test {

/// A session of the administrator, who has every right.
class AsAdministrator {
 public:
  AsAdministrator() {
    const CZulUser administrator(CZulServer::LocalServer.GetServerLID(), kAdministratorDID);
    SessionStore::Open({{administrator, administrator}});
  }

 private:
  CZulSystemUserScope m_SystemUser;
};

/// A type of the local server, made by the administrator when there is none of that name.
inline CZulType LocalType(const char* name, Scope scope) {
  const AsAdministrator administrator;
  return CZulType(name, scope, CZulServer::LocalServer, CZulType::NoType, CZulACL::NoACL);
}

/// A user of the local server, made by the administrator, who may do anything and log in from other servers.
inline void MakeTrustedUser(const char* name, const char* password) {
  const AsAdministrator administrator;
  const CZulUser user = CZulUser::MakeUser(CZulServer::LocalServer, name, /*orExisting=*/false);
  user.SetPassword(password);
  user.SetRemoteLoginAllowed(true);
  user.SetRights(CZulEntity::kAllRights);
}

}  // namespace zul::test
