#include <filesystem>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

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

/// What Olaf, who may create and delete objects but not modify them, may read and delete on B: a blob of the
/// administrator's, and a contact that holds it.
struct Olafs {
  DID blob;
  DID holder;
};

/// Gives Olaf on B leave to read and delete the object.
template <class Object>
void LetOlafReadAndDelete(const Object& object, const CZulUser& olaf) {
  CZulACL acl = object.GetACL();
  acl.PermitRead(olaf);
  acl.PermitDelete(olaf);
  object.SetACL(acl);
}

Olafs MakeOlafs() {
  const AsAdministrator administrator;
  const CZulUser olaf = CZulUser::MakeUser(CZulServer::LocalServer, "Olaf", /*orExisting=*/false);
  olaf.SetPassword("Olaf's");
  olaf.SetRemoteLoginAllowed(true);
  olaf.SetRights(CZulEntity::CreateObject | CZulEntity::ReadObject | CZulEntity::DeleteObject);
  const CZulMemoryBlob blob(CZulServer::LocalServer, CZulACL::NoACL);
  blob.SetData("first", 5);
  LetOlafReadAndDelete(blob, olaf);
  const CZulContact holder(CZulServer::LocalServer, CZulACL::NoACL);
  holder.AddKeyword(CZulMemoryBlobKeyword(CZulKeyword::Graphic, blob, CZulServer::LocalServer));
  LetOlafReadAndDelete(holder, olaf);
  return {blob.GetDataID(), holder.GetDataID()};
}

/// On A, as Olaf: deletes B's blob and undeletes it, alone or else as the value of the contact that he deletes and
/// undeletes then, while B is on line or else off line.
void OlafDeletesAndUndeletes(LID lid, Olafs olafs, bool holder, bool offLine) {
  ASSERT_FALSE(CZulSession::AddServer(Server(lid), "Olaf", "Olaf's").IsNull());
  const CZulMemoryBlob blob = Found(lid, olafs.blob);
  const CZulObject contact = CZulObject::FindObject(lid, olafs.holder, /*mustExist=*/true);
  EXPECT_EQ(std::string(blob.GetData().View()), "first");
  if (offLine) MarkOffLine(lid, true);
  blob.Delete();
  if (holder) {
    contact.Delete();
    contact.Undelete();
  } else {
    blob.Undelete();
  }
  EXPECT_FALSE(blob.IsDeleted());
  EXPECT_EQ(std::string(blob.GetData().View()), "first");
}

/// On A: the DID of the blob that the contact's graphic names, or 0 when that blob is deleted.
DID GraphicOf(LID lid, DID holder) {
  const CZulSystemUserScope systemUser;
  const CZulObject contact = CZulObject::FindObject(lid, holder, /*mustExist=*/true);
  for (const CZulKeyword& value : contact.GetKeywords(/*excludePrivate=*/false)) {
    if (value.GetType().GetScope() == Scope::MemoryBlobType) return CZulMemoryBlobKeyword(value).GetValue().GetDataID();
  }
  return 0;
}

struct UndeleteCase {
  const char* name;
  bool holder;
  bool offLine;
};

// An undelete stores the contents again as the system user, which needs no right to modify the blob, both the blob's
// own and that of an object that holds it, which brings back the very blob that the client holds. The log that
// holds it while the blob's server is away carries the same to that server, also when it is read back after a crash.
TEST_F(RemoteBlobs, AnUndeleteLoggedForTheBlobsServerReachesItAsTheLiveOneDoes) {
  const Olafs olafs = m_B.InClient(MakeOlafs);
  ASSERT_EQ(m_A.InClient(IntroduceCopyingEverything, m_B.Port()), m_B.Lid());
  const std::string log = m_A.InClient([](LID lid) { return Journal::PathFor(JournalKind::Log, lid); }, m_B.Lid());
  const std::string stored = "select count(*), max(Size) from ZULBlobs where Blob_DID = " + std::to_string(olafs.blob);
  for (const UndeleteCase& undelete : {
           UndeleteCase{"the blob, live", /*holder=*/false, /*offLine=*/false},
           UndeleteCase{"the blob, logged", /*holder=*/false, /*offLine=*/true},
           UndeleteCase{"the holder, live", /*holder=*/true, /*offLine=*/false},
           UndeleteCase{"the holder, logged", /*holder=*/true, /*offLine=*/true},
       }) {
    SCOPED_TRACE(undelete.name);
    m_A.InClient(OlafDeletesAndUndeletes, m_B.Lid(), olafs, undelete.holder, undelete.offLine);
    if (undelete.offLine) {
      EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
      m_A.Kill();
      m_A.Start();
      EXPECT_EQ(m_A.InClient(GraphicOf, m_B.Lid(), olafs.holder), olafs.blob) << "as our rows of the holder have it";
      m_A.InClient(GoOnLine, m_B.Lid());
      WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
    }
    EXPECT_THAT(m_A.Log(), testing::Not(testing::HasSubstr("ReplayLog failure")));
    EXPECT_EQ(m_B.InClient(ContentsOf, m_B.Lid(), olafs.blob), "first");
    EXPECT_EQ(m_A.InClient(GraphicOf, m_B.Lid(), olafs.holder), olafs.blob) << "our copy of the holder names it again";
    m_B.Stop();
    EXPECT_EQ(m_B.Query(stored), Rows{"1|5"});
    m_B.Start();
    // A round of A's own may have met B stopping; the next case needs B on line.
    EXPECT_TRUE(m_A.InClient(GoOnLine, m_B.Lid()));
  }
}

}  // namespace
}  // namespace zul::test
