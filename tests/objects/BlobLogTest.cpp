#include <filesystem>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "servers/Journal.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RemoteBlobs = PeerServerTest;

CZulMemoryBlob Found(LID lid, DID did) {
  return CZulMemoryBlob(CZulOID::FindOID(lid, did, Scope::MemoryBlob, /*mustExist=*/true));
}

DID MakeOnB() {
  const AsAdministrator administrator;
  const CZulMemoryBlob blob(CZulServer::LocalServer, CZulACL::NoACL);
  blob.SetData("first", 5);
  return blob.GetDataID();
}

std::string ContentsOf(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  return std::string(Found(lid, did).GetData().View());
}

TEST_F(RemoteBlobs, ContentsSavedWhileTheOwnerIsDownReachItOnceBothAreBack) {
  const DID did = m_B.InClient(MakeOnB);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  const std::string log = m_A.InClient(
      [](LID lid, DID blob) {
        const CZulSystemUserScope systemUser;
        Server(lid).SetSyncInterval(1);
        EXPECT_EQ(ContentsOf(lid, blob), "first");
        return Journal::PathFor(JournalKind::Log, lid);
      },
      m_B.Lid(), did);
  m_B.Stop();
  m_A.InClient(
      [](LID lid, DID stored) {
        const CZulSystemUserScope systemUser;
        const CZulMemoryBlob blob = Found(lid, stored);
        blob.SetData("second", 6);
        EXPECT_EQ(ContentsOf(lid, stored), "second");
      },
      m_B.Lid(), did);
  EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
  m_A.Kill();
  m_A.Start();
  m_B.Start();

  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  EXPECT_EQ(m_B.InClient(ContentsOf, m_B.Lid(), did), "second");
}

}  // namespace
}  // namespace zul::test
