#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "database/FirstRows.h"
#include "servers/SessionStore.h"
#include "support/PeerServers.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectLocalCopies = PeerServerTest;

constexpr const char* kPassword = "Nine Lighthouses";

/// On B, Ingrid, who may do anything and log in from elsewhere, and her field "Shade", which she may read and fill in.
void MakeBergen() {
  const CZulUser ingrid = MakeTrustedUser("Ingrid", kPassword);
  const AsAdministrator administrator;
  CZulACL readable;
  readable.PermitRead(ingrid);
  readable.PermitCreate(ingrid);
  const CZulType shade("Shade", Scope::StringType, CZulServer::LocalServer, CZulType::NoType, readable);
}

/// A copy of another server's object made on the local server is the local user's, with the local server's types.
TEST_F(ObjectLocalCopies, TakeTheLocalServerItsTypesAndTheLocalUsersList) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid) {
        const CZulUser administrator(CZulServer::LocalServer.GetServerLID(), kAdministratorDID);
        {
          const CZulSystemUserScope systemUser;
          SessionStore::Open({{administrator, administrator}});
        }
        ASSERT_FALSE(CZulSession::AddServer(Server(lid), "Ingrid", kPassword).IsNull());
        const CZulType shade = CZulType::FindType("_Shade", Server(lid));
        ASSERT_FALSE(shade.IsNull());
        const CZulObject remote(Server(lid), CZulACL::NoACL);
        remote.AddKeyword(CZulStringKeyword(shade, "Teal"));
        remote.AddKeyword(CZulStringKeyword(CZulKeyword::Company, "Fjord", Server(lid)));

        const CZulObject copy(remote, /*saveAsNew=*/true, /*onLocalServer=*/true, /*copyTimeBlocking=*/false);
        EXPECT_EQ(copy.GetLocationID(), CZulServer::LocalServer.GetServerLID());
        EXPECT_NE(copy.GetDataID(), 0U);
        EXPECT_TRUE(copy.GetACL().GetOwner() == administrator);
        EXPECT_EQ(copy.GetStringKeywordValue("_Shade"), "Teal");
        EXPECT_EQ(copy.GetStringKeywordValue(CZulKeyword::Company), "Fjord");
        for (const CZulKeyword& keyword : copy.GetKeywords(/*excludePrivate=*/false)) {
          EXPECT_EQ(keyword.GetType().GetLocationID(), copy.GetLocationID());
        }
        EXPECT_EQ(remote.GetLocationID(), lid);
      },
      m_B.Lid());
}

/// Our copy of another server's object answers for it while that server is off line.
TEST_F(ObjectLocalCopies, StandInForTheirObjectsWhileTheOwnerIsDown) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  const DID did = m_A.InClient(
      +[](LID lid) {
        const CZulSystemUserScope systemUser;
        SessionStore::Open({{CZulUser(CZulServer::GetLocalLID(), kAdministratorDID),
                             CZulUser(CZulServer::GetLocalLID(), kAdministratorDID)}});
        EXPECT_FALSE(CZulSession::AddServer(Server(lid), "Ingrid", kPassword).IsNull());
        const CZulObject remote(Server(lid), CZulACL::NoACL);
        remote.AddKeyword(CZulStringKeyword(CZulKeyword::Company, "Fjord", Server(lid)));
        return remote.GetDataID();
      },
      m_B.Lid());
  m_B.Stop();
  // A new heap, which knows of neither the object nor that B is down.
  m_A.Stop();
  m_A.InClient(
      [](LID lid, DID stored) {
        const CZulSystemUserScope systemUser;
        EXPECT_TRUE(CZulObject::Verify(lid, stored));
        const CZulObject copy = CZulObject::FindObject(lid, stored, /*mustExist=*/true);
        EXPECT_EQ(copy.GetStringKeywordValue(CZulKeyword::Company), "Fjord");
      },
      m_B.Lid(), did);
}

}  // namespace
}  // namespace zul::test
