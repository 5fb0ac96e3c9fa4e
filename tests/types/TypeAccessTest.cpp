#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/types/CZulType.h>

#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using TypeAccess = ServerTest;

// A long access list is text in a buffer of its own, which the command that stores the type must not carry from one
// process to the other.
TEST_F(TypeAccess, ANewTypeTakesItsCreatorsLongDefaultList) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulUser creator(CZulServer::LocalServer.GetServerLID(), kAdministratorDID);
    CZulACL list = creator.GetDefaultACL();
    list.PermitRead(CZulGroup::Everyone(CZulServer::LocalServer));
    list.PermitModify(creator);
    creator.SetDefaultACL(list);
    EXPECT_EQ(LocalType("Errand", Scope::StringType).GetACL().GetACEs().size(), 2U);
  });
  RestartServer();
  InClient([] {
    const CZulType errand = CZulType::FindType("_Errand", CZulServer::LocalServer);
    ASSERT_FALSE(errand.IsNull());
    EXPECT_EQ(errand.GetACL().GetACEs().size(), 2U);
  });
}

}  // namespace
}  // namespace zul::test
