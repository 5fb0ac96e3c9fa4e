/*
 * Times one read decision on an access list that permits a group of many users, first with the
 * list's cache kept and then with it cleared before each decision. Both figures ask about the user
 * who joined the group last.
 */
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>

#include "Figure.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Access = ServerTest;

/// Without a password, and all in one group.
constexpr int kUsers = 500;

TEST_F(Access, Decisions) {
  InClient([] {
    const CZulServer& local = CZulServer::LocalServer;
    CZulACL acl;
    CZulUser last;
    {
      // The scope ends before the figures start, so only the set-up runs under it.
      const CZulSystemUserScope systemUser;
      const CZulGroup staff(local, "Staff", CZulEntity::kAllRights, CZulContact());
      for (int i = 0; i < kUsers; ++i) {
        last = CZulUser(local, "User " + std::to_string(i), CZulEntity::kAllRights, CZulContact(), CZulServer::NoServer,
                        CZulACL::NoACL);
        staff.AddUser(last);
      }
      acl.PermitRead(staff);
      acl.DenyDelete(CZulGroup::Everyone(local));
    }
    Measure("a cached access decision, " + std::to_string(kUsers) + " users", 5 * kLock,
            [&] { DoNotOptimize(acl.CanRead(last)); });
    Measure("an access decision worked out anew", 40 * kLock, [&] {
      // Clearing belongs to the timed pass, or later passes would find the cache filled.
      acl.ClearCache();
      DoNotOptimize(acl.CanRead(last));
    });
  });
}

}  // namespace
}  // namespace zul::test
