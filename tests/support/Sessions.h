#pragma once

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>

#include "database/FirstRows.h"
#include "servers/SessionStore.h"

namespace zul::test {

/// Makes `user` the real and effective user of this process's session, as a login would, without a password.
inline void LogIn(const CZulUser& user) {
  const CZulSystemUserScope systemUser;
  SessionStore::Open({{user, user}});
}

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

}  // namespace zul::test
