#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "platform/File.h"
#include "platform/Instance.h"
#include "support/PeerServers.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RemoteFileBlobs = PeerServerTest;

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

/// Olaf, who may log in from elsewhere, on B.
void MakeOlaf() {
  const AsAdministrator administrator;
  const CZulUser olaf = CZulUser::MakeUser(CZulServer::LocalServer, "Olaf", /*orExisting=*/false);
  olaf.SetPassword("Olaf's");
  olaf.SetRemoteLoginAllowed(true);
}

void LogInOnB(LID lid) { ASSERT_FALSE(CZulSession::AddServer(Server(lid), "Olaf", "Olaf's").IsNull()); }

/// The queue's writer removes the files of the saves that it has written.
bool NoTransferFiles() {
  WaitUntil([] { return ListDirectory(Instance::TransferDirectory()).empty(); });
  return ListDirectory(Instance::TransferDirectory()).empty();
}

TEST_F(RemoteFileBlobs, MoveInBlocksBothWaysAndSurviveAKillOfTheirServer) {
  m_B.InClient(MakeOlaf);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  const DID did = m_A.InClient(
      [](LID lid) {
        LogInOnB(lid);
        const CZulFileBlob blob(Server(lid), CZulACL::NoACL);
        const std::string source = ScratchPath("source");
        ReplaceFile(source, Pattern(70000));
        blob.GetDataFromFile(CZulString(source), "Report");
        EXPECT_EQ(blob.GetCRC(), 0x04CA1747U);
        EXPECT_TRUE(NoTransferFiles());
        return blob.GetDataID();
      },
      m_B.Lid());
  EXPECT_TRUE(m_B.InClient(NoTransferFiles));
  m_B.Kill();
  m_B.Start();
  m_A.InClient(
      [](LID lid, DID blobDID) {
        LogInOnB(lid);
        const CZulFileBlob blob(CZulOID::FindOID(lid, blobDID, Scope::FileBlob, /*mustExist=*/true));
        EXPECT_EQ(blob.GetFileName().ToUtf8(), "Report");
        const std::string target = ScratchPath("target");
        blob.SaveDataToFile(CZulString(target));
        EXPECT_TRUE(ReadFile(target) == Pattern(70000));
        EXPECT_TRUE(NoTransferFiles());
      },
      m_B.Lid(), did);
  EXPECT_TRUE(m_B.InClient(NoTransferFiles));

  m_B.Stop();
  m_A.InClient(
      [](LID lid, DID blobDID) {
        const CZulSystemUserScope systemUser;
        const CZulFileBlob blob(CZulOID::FindOID(lid, blobDID, Scope::FileBlob));
        const std::string target = ScratchPath("offline");
        const auto error = ErrorOf([&] { blob.SaveDataToFile(CZulString(target)); });
        EXPECT_TRUE(error == Error::NotWhileOffLine || error == Error::ServerUnreachable);
        EXPECT_FALSE(PathExists(target));
      },
      m_B.Lid(), did);
}

/// One of B's own file blobs, on B.
DID MakeOwnReport(std::string contents) {
  const AsAdministrator administrator;
  const CZulFileBlob blob(CZulServer::LocalServer, CZulACL::NoACL);
  const std::string source = ScratchPath("source");
  ReplaceFile(source, contents);
  blob.GetDataFromFile(CZulString(source), "Report");
  return blob.GetDataID();
}

/// The contents of the blob, as a client of the calling server reads them.
std::string ContentsOf(const CZulFileBlob& blob) {
  const std::string target = ScratchPath("target");
  blob.SaveDataToFile(CZulString(target));
  return ReadFile(target).value_or("none");
}

// Contents are stored on a file blob's server from a transfer file there, which cannot be placed while the server is
// off line. An undelete then changes nothing: it is refused before the blob comes back without its contents, and the
// contents that the delete kept wait for an undelete once the server is reached.
TEST_F(RemoteFileBlobs, AnUndeleteThatCannotStoreTheContentsWhileTheirServerIsAwayLeavesTheBlobDeleted) {
  const DID did = m_B.InClient(MakeOwnReport, Pattern(3000));
  ASSERT_EQ(m_A.InClient(IntroduceCopyingEverything, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid, DID blobDID) {
        const CZulSystemUserScope systemUser;
        const CZulFileBlob blob(CZulOID::FindOID(lid, blobDID, Scope::FileBlob, /*mustExist=*/true));
        MarkOffLine(lid, true);
        blob.Delete();
        EXPECT_EQ(ErrorOf([&] { blob.Undelete(); }), Error::NotWhileOffLine);
        EXPECT_TRUE(blob.IsDeleted());

        ASSERT_TRUE(GoOnLine(lid));
        blob.Undelete();
        EXPECT_TRUE(ContentsOf(blob) == Pattern(3000));
      },
      m_B.Lid(), did);
  m_A.Stop();
  m_B.Stop();
  const std::string stored = "select count(*), max(Size) from ZULBlobs where Blob_DID = " + std::to_string(did);
  EXPECT_EQ(m_B.Query(stored), Rows{"1|3000"});
  EXPECT_EQ(m_A.Query(stored), Rows{"1|3000"});
}

}  // namespace
}  // namespace zul::test
