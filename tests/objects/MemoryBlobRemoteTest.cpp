/*
 * Checks where server A gets the contents, size and CRC of a memory blob that belongs to server B,
 * both while B can be reached and while it cannot. The helpers run in clients of A or B through
 * InClient and share just the blob's LID and DID, so each step has to find the blob anew. One test
 * creates the blob through A and then lets B change it on its own. The other copies B's data to A,
 * writes to that copy off line and brings the two together again.
 */
#include <cstdint>
#include <cstdio>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "support/PeerServers.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RemoteMemoryBlobs = PeerServerTest;

/// Olaf, who may log in from elsewhere, on B.
void MakeOlaf() {
  const AsAdministrator administrator;
  const CZulUser olaf = CZulUser::MakeUser(CZulServer::LocalServer, "Olaf", /*orExisting=*/false);
  olaf.SetPassword("Olaf's");
  olaf.SetRemoteLoginAllowed(true);
}

// A failed assertion returns from this helper but not from its caller.
void LogInOnB(LID lid) { ASSERT_FALSE(CZulSession::AddServer(Server(lid), "Olaf", "Olaf's").IsNull()); }

CZulMemoryBlob Found(LID lid, DID did) {
  return CZulMemoryBlob(CZulOID::FindOID(lid, did, Scope::MemoryBlob, /*mustExist=*/true));
}

/// What a client reads of the blob once its copy here has let go of everything: its contents, then its size and CRC.
std::string ReadAfresh(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulMemoryBlob blob = Found(lid, did);
  blob.Collapse();
  std::string read;
  try {
    // The try covers the contents alone, so size and CRC are still reported when the contents
    // cannot be read.
    read = std::string(blob.GetData().View());
  } catch (const CZulException& failure) {
    read = "error " + std::to_string(static_cast<int32_t>(failure.GetType()));
  }
  // Sizes of up to nine digits fit: 2 + 9 + 12 + 8 characters and the terminator make 32.
  char described[32];
  std::snprintf(described, sizeof described, ", %u bytes, CRC %08X", blob.GetSize(), blob.GetCRC());
  return read + described;
}

/// Stores new contents in one of B's own blobs, on B.
void ChangeOwn(DID did, std::string contents) {
  const CZulSystemUserScope systemUser;
  Found(CZulServer::GetLocalLID(), did).SetData(contents.data(), static_cast<uint32_t>(contents.size()));
}

TEST_F(RemoteMemoryBlobs, ContentsLetGoAreReadAgainFromTheirServerAndFromTheCopyOnlyWhileItIsAway) {
  m_B.InClient(MakeOlaf);
  const LID lid = m_B.Lid();
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), lid);
  const DID did = m_A.InClient(
      [](LID b) {
        LogInOnB(b);
        const CZulMemoryBlob blob(Server(b), CZulACL::NoACL);
        blob.SetData("hello", 5);
        return blob.GetDataID();
      },
      lid);
  EXPECT_EQ(m_A.InClient(ReadAfresh, lid, did), "hello, 5 bytes, CRC A1DE215E");
  EXPECT_EQ(m_A.InClient(ReadAfresh, lid, did), "hello, 5 bytes, CRC A1DE215E");
  m_B.InClient(ChangeOwn, did, std::string("bye!!!"));
  EXPECT_EQ(m_A.InClient(ReadAfresh, lid, did), "bye!!!, 6 bytes, CRC CFF98C31");

  // No run has brought the contents here, only the description that A's own changes left.
  m_B.Stop();
  // B last held six bytes, yet size and CRC here are those of "hello", which A wrote: reading
  // "bye!!!" through A did not update A's description.
  EXPECT_EQ(m_A.InClient(ReadAfresh, lid, did),
            "error " + std::to_string(static_cast<int32_t>(Error::NotWhileOffLine)) + ", 5 bytes, CRC A1DE215E");
}

/// One of B's own blobs, on B.
DID MakeOwn(std::string contents) {
  const CZulSystemUserScope systemUser;
  const CZulMemoryBlob blob(CZulServer::LocalServer, CZulACL::NoACL);
  blob.SetData(contents.data(), static_cast<uint32_t>(contents.size()));
  return blob.GetDataID();
}

void Change(LID lid, DID did, std::string contents) {
  const CZulSystemUserScope systemUser;
  Found(lid, did).SetData(contents.data(), static_cast<uint32_t>(contents.size()));
}

TEST_F(RemoteMemoryBlobs, ContentsSavedOnTheCopyWhileTheOwnerIsAwayStayThereOnceTheLogHasReachedIt) {
  // Made before A knows B, so A can have these contents from copying but not from a change of its
  // own.
  const DID did = m_B.InClient(MakeOwn, std::string("first"));
  const LID lid = m_B.Lid();
  ASSERT_EQ(m_A.InClient(IntroduceCopyingEverything, m_B.Port()), lid);
  m_A.InClient(MarkOffLine, lid, true);
  EXPECT_EQ(m_A.InClient(ReadAfresh, lid, did), "first, 5 bytes, CRC 0AD64FBE");
  m_A.InClient(Change, lid, did, std::string("second"));
  ASSERT_TRUE(m_A.InClient(GoOnLine, lid));
  EXPECT_EQ(m_B.InClient(ReadAfresh, lid, did), "second, 6 bytes, CRC E30F41B9");

  // Off line again, A must answer from its own copy, which shows that going on line did not bring
  // "first" back.
  m_A.InClient(MarkOffLine, lid, true);
  EXPECT_EQ(m_A.InClient(ReadAfresh, lid, did), "second, 6 bytes, CRC E30F41B9");
}

}  // namespace
}  // namespace zul::test
