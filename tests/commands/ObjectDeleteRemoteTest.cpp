#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "commands/object/DeleteCommands.h"
#include "objects/ObjectLogEntries.h"
#include "servers/Journal.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

constexpr const char* kPassword = "Nine Lighthouses";

/// On B, Ingrid, who may log in from elsewhere and has these rights, and an object that she may read and, unless
/// `deletable` is false, delete, with the company Acme.
DID MakeOnB(int32_t rights, bool deletable = true) {
  const AsAdministrator administrator;
  const CZulUser ingrid = CZulUser::MakeUser(CZulServer::LocalServer, "Ingrid", /*orExisting=*/false);
  ingrid.SetPassword(kPassword);
  ingrid.SetRemoteLoginAllowed(true);
  ingrid.SetRights(rights);
  CZulACL acl;
  acl.PermitModify(CZulUser(CZulServer::GetLocalLID(), kAdministratorDID));
  acl.PermitRead(ingrid);
  acl.PermitDelete(ingrid, deletable);
  const CZulObject object(CZulServer::LocalServer, acl);
  object.ReplaceKeyword(CZulStringKeyword(Predefined::Company, "Acme", CZulServer::LocalServer));
  return object.GetDataID();
}

void LetIngridDeleteOnB(DID did) {
  const AsAdministrator administrator;
  const CZulObject object = CZulObject::FindObject(CZulServer::GetLocalLID(), did, /*mustExist=*/true);
  CZulACL acl = object.GetACL();
  acl.PermitDelete(CZulUser::FindUser(CZulString("Ingrid"), CZulServer::LocalServer));
  object.SetACL(acl);
}

void DeleteOnB(DID did) {
  const AsAdministrator administrator;
  CZulObject::FindObject(CZulServer::GetLocalLID(), did, /*mustExist=*/true).Delete();
}

void LogInAsIngrid(LID lid) { EXPECT_FALSE(CZulSession::AddServer(Server(lid), "Ingrid", kPassword).IsNull()); }

/// Reading the object here copies it.
std::string ReadFromHere(LID lid, DID did) {
  LogInAsIngrid(lid);
  return CZulObject::FindObject(lid, did, /*mustExist=*/true).GetStringKeywordValue(Predefined::Company).ToUtf8();
}

std::optional<Error> DeleteFromHere(LID lid, DID did) {
  LogInAsIngrid(lid);
  return ErrorOf([&] { CZulObject::FindObject(lid, did, /*mustExist=*/true).Delete(); });
}

/// With the system user's rights, which need no login.
void DeleteAsSystem(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  CZulObject::FindObject(lid, did, /*mustExist=*/true).Delete();
}

/// Our log for the server, which is sent every second while the server is up.
std::string SyncEverySecond(LID lid) {
  const CZulSystemUserScope systemUser;
  Server(lid).SetSyncInterval(1);
  return Journal::PathFor(JournalKind::Log, lid);
}

class ObjectDeleteRemote : public PeerServerTest {
 protected:
  /// The object, and our copy of it.
  void Share(int32_t ingridsRights, bool deletable = true) {
    m_DID = m_B.InClient(MakeOnB, ingridsRights, deletable);
    ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
    ASSERT_EQ(m_A.InClient(ReadFromHere, m_B.Lid(), m_DID), "Acme");
  }

  /// Whether our database still has our copy, once all that was queued for it is written.
  bool HaveOurCopy() {
    m_A.Stop();
    m_A.Start();
    const std::string count = m_A.Query("select count(*) from ZULObjects where OID_LID = " + std::to_string(m_B.Lid()) +
                                        " and OID_DID = " + std::to_string(m_DID))[0];
    return count != "0";
  }

  bool HasIt() {
    return m_B.InClient(
        [](DID did) {
          const CZulSystemUserScope systemUser;
          return !CZulObject::FindObject(CZulServer::GetLocalLID(), did, /*mustExist=*/false).IsNull();
        },
        m_DID);
  }

  DID m_DID = 0;
};

TEST_F(ObjectDeleteRemote, OfAnObjectThatItsServerNoLongerHasTakesOurCopyAndSucceeds) {
  Share(CZulEntity::kAllRights);
  m_B.InClient(DeleteOnB, m_DID);
  EXPECT_EQ(m_A.InClient(DeleteFromHere, m_B.Lid(), m_DID), std::nullopt);
  EXPECT_FALSE(HaveOurCopy());
}

TEST_F(ObjectDeleteRemote, ThatItsServerRefusesOtherwiseKeepsOurCopy) {
  Share(CZulEntity::kAllRights & ~CZulEntity::DeleteObject);
  EXPECT_EQ(m_A.InClient(DeleteFromHere, m_B.Lid(), m_DID), Error::NoDeleteAccess);
  EXPECT_TRUE(HaveOurCopy());
}
// Our copy's access list may be older than the server's, which decides.
TEST_F(ObjectDeleteRemote, ThatItsServerTakesTakesOurCopyWhateverOurCopySays) {
  Share(CZulEntity::kAllRights, /*deletable=*/false);
  m_B.InClient(LetIngridDeleteOnB, m_DID);
  EXPECT_EQ(m_A.InClient(DeleteFromHere, m_B.Lid(), m_DID), std::nullopt);
  EXPECT_FALSE(HasIt());
  EXPECT_FALSE(HaveOurCopy());
}

TEST_F(ObjectDeleteRemote, MadeWhileItsServerIsDownReachesItOnceItIsBack) {
  Share(CZulEntity::kAllRights);
  const std::string log = m_A.InClient(SyncEverySecond, m_B.Lid());
  m_B.Stop();
  m_A.InClient(DeleteAsSystem, m_B.Lid(), m_DID);
  EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
  m_A.Kill();
  m_A.Start();
  m_B.Start();
  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  EXPECT_FALSE(HasIt());
  EXPECT_FALSE(HaveOurCopy());
}

TEST_F(ObjectDeleteRemote, SentAgainFromItsRecordEndsTheSameAsOnce) {
  Share(CZulEntity::kAllRights);
  m_A.InClient(
      [](LID lid, DID did) {
        LogInAsIngrid(lid);
        const CZulObject object = CZulObject::FindObject(lid, did, /*mustExist=*/true);
        const CZulLogEntry entry = CZulObjectDeleteCmdRep::Logged(lid, lid, did, object.GetScope());
        entry.Replay();
        entry.Replay();
      },
      m_B.Lid(), m_DID);
  EXPECT_FALSE(HasIt());
  EXPECT_FALSE(HaveOurCopy());
}

}  // namespace
}  // namespace zul::test
