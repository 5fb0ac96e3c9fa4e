#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>

#include "Figure.h"
#include "database/FirstRows.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using ObjectReads = ServerTest;

// The one test of reading: the session's user, the user's right to read objects, the object's list and the type's
// list, each answered from memory, under the object's read lock.
TEST_F(ObjectReads, ACachedNativeField) {
  InClient([] {
    const CZulUser administrator(CZulServer::LocalServer.GetServerLID(), kAdministratorDID);
    {
      const CZulSystemUserScope systemUser;
      SessionStore::Open({{administrator, administrator}});
    }
    const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
    const CZulStringKeyword company(CZulKeyword::Company, "Acme", CZulServer::LocalServer);
    object.AddKeyword(company);
    ASSERT_FALSE(object.GetFirstKeyword(company).IsNull());
    Measure("read a cached native field", 40 * kLock, [&] { DoNotOptimize(object.GetFirstKeyword(company)); });
  });
}

}  // namespace
}  // namespace zul::test
