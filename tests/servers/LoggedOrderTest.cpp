// Changes for another server reach it in the order in which they were made, also when it is back on line while its log
// still holds some of them.

#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "support/PeerServers.h"

namespace zul::test {
namespace {

using LoggedOrder = PeerServerTest;

void Introduce(uint16_t port) {
  const CZulSystemUserScope systemUser;
  const CZulTCPIPServer peer("B", kLoopback, port);
  EXPECT_NE(peer.GetServerLID(), 0U);
  peer.LoadRemoteTables(/*force=*/true);
}

DID MakeContact(LID lid) {
  const CZulSystemUserScope systemUser;
  return CZulContact(Server(lid), CZulACL::NoACL).GetDataID();
}

// The delete must not meet B before the insert that A logged: B would know no such object, and A would take the
// delete for done.
TEST_F(LoggedOrder, AChangeForAServerOnLineAgainWaitsBehindItsLoggedChanges) {
  m_B.Start();
  m_A.InClient(Introduce, m_B.Port());
  // The first contact also brings A its block of B's DIDs.
  const DID kept = m_A.InClient(MakeContact, m_B.Lid());
  m_A.InClient(MarkOffLine, m_B.Lid(), true);
  const DID logged = m_A.InClient(MakeContact, m_B.Lid());
  m_A.InClient(MarkOffLine, m_B.Lid(), false);
  m_A.InClient(
      [](LID lid, DID did) {
        const CZulSystemUserScope systemUser;
        CZulObject::FindObject(lid, did, /*mustExist=*/true).Delete();
        Server(lid).Replay();
      },
      m_B.Lid(), logged);
  m_B.Stop();
  EXPECT_EQ(m_B.Query("select OID_DID from ZULObjects where OID_DID in (" + std::to_string(kept) + ", " +
                      std::to_string(logged) + ")"),
            Rows{std::to_string(kept)});
}

}  // namespace
}  // namespace zul::test
