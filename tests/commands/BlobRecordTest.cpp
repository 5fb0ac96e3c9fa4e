/*
 * Checks the commands that insert, delete, protect, describe and cache blob rows, and who may send
 * them. A typical test makes users and a blob in a client, opens a session for one user, sends a
 * command and looks at the blob through its handle. It then kills the server and reads the row
 * with SQL, so that the change must have reached the database without an orderly stop. The current
 * session decides whose rights are tested, so the order of the As calls matters. The last test
 * uses two servers.
 */
#include <iterator>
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

#include "commands/blob/BlobRecordCommands.h"
#include "database/FirstRows.h"
#include "objects/BlobRep.h"
#include "servers/SessionStore.h"
#include "support/PeerServers.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using BlobRecords = ServerTest;

/// A user of the local server with every right but those taken by `deny`.
CZulUser User(const char* name, void (CZulEntity::*deny)() const = nullptr) {
  // The administrator's rights are needed only while the user is made. Giving a name that exists
  // leads to the same user again: later clients call this with "Ann" and compare the DID with a
  // stored owner.
  const AsAdministrator administrator;
  const CZulUser user(CZulServer::LocalServer, name, CZulEntity::kAllRights, CZulContact(), CZulServer::NoServer,
                      CZulACL::NoACL);
  if (deny) (user.*deny)();
  return user;
}

void As(const CZulUser& user) { SessionStore::Open({{user, user}}); }

LID Here() { return CZulServer::GetLocalLID(); }

/// Owned by Ann, who lets `reader` read it and nothing more.
CZulMemoryBlob AnnsBlob(const CZulUser& reader) {
  const CZulUser ann = User("Ann");
  CZulACL acl;
  acl.SetOwner(ann);
  acl.PermitRead(reader);
  // Ann must be logged in before the blob is made, and she still is on return. A test that wants
  // to act as someone else has to call As afterwards.
  As(ann);
  return CZulMemoryBlob(CZulServer::LocalServer, acl);
}

/// The description of the blob's row that does not depend on the clock.
std::string RowOf(DID did) {
  return "select Blob_Type, CRC, Size, CRC2, Size2, Attributes, FileType, Creator, Local, LastModifierLID, "
         "LastModifierDID, Owner_DID, FileName, CreateTime from ZULBlobs where Blob_DID = " +
         std::to_string(did);
}

std::string OwnerOf(DID did) { return "select Owner_DID from ZULBlobs where Blob_DID = " + std::to_string(did); }

TEST_F(BlobRecords, ANewBlobIsStoredWithTheServersChoicesAndOutlivesAKill) {
  const DID did = InClient([] {
    const AsAdministrator administrator;
    // Taken before the blob is made, as the lower bound for its modification time.
    const CZulDateTime before;
    const CZulMemoryBlob blob(CZulServer::LocalServer, CZulACL::NoACL);
    EXPECT_NE(blob.GetDataID(), 0U);
    EXPECT_GE(blob.GetLastModified(/*fetch=*/false), before);
    // NoACL asks for no list in particular, and the blob gets the default list of the user who
    // made it.
    EXPECT_EQ(blob.GetACL(), CZulUser(Here(), kAdministratorDID).GetDefaultACL());
    EXPECT_EQ(blob.GetLastModifier(), CZulUser(Here(), kAdministratorDID));
    EXPECT_EQ(CZulServer::LocalServer.FindBlob(blob.GetDataID()), blob);
    return blob.GetDataID();
  });
  // Nothing can be written during a kill, so a row found afterwards was stored while the server
  // ran.
  KillServer();
  const std::string lid = std::to_string(InClient(Here));
  // A new row has the attributes of no file and "????" as its type and creator, whatever its kind.
  EXPECT_EQ(Query(RowOf(did)), Rows{"18|0|0|0|0|-2147483648|1061109567|1061109567|1|" + lid + "|37|37|NULL|NULL"});
}

// This and the next four functions share one signature so that kRefusals can point to them, even
// where the user is not needed.
void CreateOne(const CZulMemoryBlob& blob, const CZulUser& /*user*/) {
  // The OID has DID 0 because the blob does not exist yet. The list of Ann's blob merely serves as
  // the list for the new one.
  CZulBlobInsertCmd(CZulBlob(CZulOID::MakeOID(Here(), 0, Scope::MemoryBlob)), uint8_t{1}, CZulDateTime::NoDate, DID{0},
                    blob.GetACL(), /*checkRights=*/true)
      .Send(Here());
}

void Delete(const CZulMemoryBlob& blob, const CZulUser& /*user*/) {
  CZulBlobDeleteCmd(blob, /*checkRights=*/true).Send(Here());
}

void Protect(const CZulMemoryBlob& blob, const CZulUser& /*user*/) { CZulBlobSetACLCmd(blob, CZulACL()).Send(Here()); }

void TakeOwnership(const CZulMemoryBlob& blob, const CZulUser& user) {
  // Starts from a copy of the blob's own list, so the owner is the only difference in the request.
  CZulACL acl = blob.GetACL();
  acl.SetOwner(user);
  CZulBlobSetOwnerCmd(blob, acl).Send(Here());
}

void Describe(const CZulMemoryBlob& blob, const CZulUser& /*user*/) {
  BlobDescription description;
  // With NoACL the update leaves the list alone, so this asks only for a new checksum and size.
  description.acl = CZulACL::NoACL;
  description.crc = 0x04CA1747;
  description.size = 70000;
  CZulBlobUpdateCmd(Here(), blob.GetDataID(), Scope::MemoryBlob, description).Send(Here());
}

/// What Ben, who may read Ann's blob and do nothing else with it, tries, and lacking which right.
struct Refusal {
  const char* what;
  // Null leaves the user every right, so that the refusal must come from the blob's list.
  void (CZulEntity::*deny)() const;
  void (*act)(const CZulMemoryBlob& blob, const CZulUser& user);
  Error error;
};

const Refusal kRefusals[] = {
    {"create", &CZulEntity::DenyCreateObject, &CreateOne, Error::NoCreateAccess},
    {"delete without the right", &CZulEntity::DenyDeleteObject, &Delete, Error::NoDeleteAccess},
    {"delete without the list's leave", nullptr, &Delete, Error::NoDeleteAccess},
    {"protect without the right", &CZulEntity::DenyProtectObject, &Protect, Error::NoModifyAccess},
    {"protect without the list's leave", nullptr, &Protect, Error::NoModifyAccess},
    {"take ownership without the right", &CZulEntity::DenyTakeOwnership, &TakeOwnership, Error::CannotTakeOwnership},
    {"describe without the right", &CZulEntity::DenyModifyObject, &Describe, Error::NoModifyAccess},
    {"describe without the list's leave", nullptr, &Describe, Error::NoModifyAccess},
};

// Runs every row of kRefusals with a fresh blob of Ann's and a Ben who may read it, and checks the
// blob both through its handle and, after a kill, in the database.
TEST_F(BlobRecords, TheServerRefusesWhatTheUserMayNotDoAndChangesNothing) {
  for (size_t row = 0; row < std::size(kRefusals); ++row) {
    SCOPED_TRACE(kRefusals[row].what);
    const DID did = InClient(
        [](size_t index) {
          // The client gets the index and looks up the row itself.
          const Refusal& refusal = kRefusals[index];
          // A name of his own for each row keeps a right denied in one row from carrying over to
          // the next.
          const CZulUser ben = User(("Ben " + std::to_string(index)).c_str(), refusal.deny);
          const CZulMemoryBlob blob = AnnsBlob(ben);
          // Copied while Ann is still logged in, to compare with the list after Ben's attempt.
          const CZulACL before = blob.GetACL();
          As(ben);
          EXPECT_EQ(ErrorOf([&] { refusal.act(blob, ben); }), refusal.error);
          // Between them these checks cover the actions: the list and its owner for protecting and
          // taking ownership, the size for describing, and the data ID for deleting, which would
          // set it to 0.
          EXPECT_EQ(blob.GetACL(), before);
          EXPECT_EQ(blob.GetSize(), 0U);
          EXPECT_NE(blob.GetDataID(), 0U);
          return blob.GetDataID();
        },
        row);
    KillServer();
    const std::string ann = std::to_string(InClient([] { return User("Ann").GetDataID(); }));
    EXPECT_EQ(Query(OwnerOf(did)), Rows{ann});
    EXPECT_EQ(Query("select Size from ZULBlobs where Blob_DID = " + std::to_string(did)), Rows{"0"});
  }
}

// The two commands each take a whole CZulACL but use different halves of it: CZulBlobSetACLCmd
// takes the entries and ignores the owner, CZulBlobSetOwnerCmd takes the owner and ignores the
// entries.
TEST_F(BlobRecords, OnlyAnOwnerChangeMovesTheOwnerAndItKeepsTheList) {
  const DID did = InClient([] {
    const CZulUser ann = User("Ann");
    const CZulUser ben = User("Ben");
    const CZulUser cid = User("Cid");
    const CZulUser dan = User("Dan");
    const CZulMemoryBlob blob = AnnsBlob(ben);
    CZulACL bens;
    bens.SetOwner(ben);
    bens.PermitRead(cid);
    As(ann);
    // The list names Ben as owner and lets Cid read. Ann stays the owner, Cid gains access, and
    // Ben loses the access he had, since the new entries replace the old ones.
    CZulBlobSetACLCmd(blob, bens).Send(Here());
    EXPECT_EQ(blob.GetACL().GetOwner(), ann);
    EXPECT_TRUE(blob.GetACL().CanRead(cid));
    EXPECT_FALSE(blob.GetACL().CanRead(ben));

    CZulACL other;
    other.SetOwner(ben);
    other.PermitRead(dan);
    // Ann is still the sender and gives the blob away. Cid's entry from the first command survives
    // and Dan's is dropped.
    CZulBlobSetOwnerCmd(blob, other).Send(Here());
    EXPECT_EQ(blob.GetACL().GetOwner(), ben);
    EXPECT_TRUE(blob.GetACL().CanRead(cid));
    EXPECT_FALSE(blob.GetACL().CanRead(dan)) << "an owner change brings no entries";
    return blob.GetDataID();
  });
  KillServer();
  const std::string ben = std::to_string(InClient([] { return User("Ben").GetDataID(); }));
  EXPECT_EQ(Query(OwnerOf(did)), Rows{ben});
  InClient(
      [](DID stored) {
        // Read in a new client after the kill, so Cid's entry must have been stored along with the
        // new owner.
        const CZulBlob blob(CZulOID::FindOID(Here(), stored, Scope::MemoryBlob, /*mustExist=*/true));
        EXPECT_TRUE(blob.GetACL().CanRead(User("Cid")));
      },
      did);
}

TEST_F(BlobRecords, ADeletedBlobReadsAsDeletedEverywhere) {
  const DID did = InClient([] {
    const AsAdministrator administrator;
    const CZulMemoryBlob blob(CZulServer::LocalServer, CZulACL::NoACL);
    const DID stored = blob.GetDataID();
    CZulBlobDeleteCmd(blob, /*checkRights=*/true).Send(Here());
    // The handle outlives the blob: its data ID turns to 0, and only the original data ID still
    // tells which blob it was.
    EXPECT_EQ(blob.GetDataID(), 0U);
    EXPECT_EQ(blob.GetOriginalDataID(), stored);
    EXPECT_TRUE(CZulServer::LocalServer.FindBlob(stored).IsNull());
    EXPECT_FALSE(CZulBlob::Verify(Here(), stored));
    return stored;
  });
  KillServer();
  // The row itself is gone, not just marked, and a server started anew does not find the blob
  // either.
  EXPECT_EQ(Query(RowOf(did)), Rows{});
  InClient([](DID stored) { EXPECT_FALSE(CZulBlob::Verify(Here(), stored)); }, did);
}

TEST_F(BlobRecords, AnUpdateKeepsTheOwnerAndTakesTheRightsOfANewList) {
  const DID did = InClient([] {
    const CZulUser ann = User("Ann");
    const CZulUser ben = User("Ben", &CZulEntity::DenyProtectObject);
    const CZulMemoryBlob blob = AnnsBlob(ben);
    BlobDescription description;
    description.acl = CZulACL::NoACL;
    description.crc = 0x04CA1747;
    description.size = 70000;
    As(ann);
    CZulBlobUpdateCmd(Here(), blob.GetDataID(), Scope::MemoryBlob, description).Send(Here());
    EXPECT_EQ(blob.GetCRC(), 0x04CA1747U);
    EXPECT_EQ(blob.GetSize(), 70000U);
    EXPECT_TRUE(blob.GetACL().CanRead(ben)) << "NoACL keeps the list";

    // This list names Ben as owner and has no entries, so it would show both a moved owner and a
    // replaced list.
    CZulACL bens;
    bens.SetOwner(ben);
    description.acl = bens;
    As(ben);
    EXPECT_EQ(
        ErrorOf([&] { CZulBlobUpdateCmd(Here(), blob.GetDataID(), Scope::MemoryBlob, description).Send(Here()); }),
        Error::NoModifyAccess);
    As(ann);
    // The same description that was refused to Ben goes through for Ann. Her ownership stays
    // although the list names Ben, and his read entry is gone.
    CZulBlobUpdateCmd(Here(), blob.GetDataID(), Scope::MemoryBlob, description).Send(Here());
    EXPECT_EQ(blob.GetACL().GetOwner(), ann);
    EXPECT_FALSE(blob.GetACL().CanRead(ben));
    return blob.GetDataID();
  });
  KillServer();
  const std::string ann = std::to_string(InClient([] { return User("Ann").GetDataID(); }));
  // 80353095 is 0x04CA1747 in decimal.
  EXPECT_EQ(Query("select CRC, Size, Owner_DID from ZULBlobs where Blob_DID = " + std::to_string(did)),
            Rows{"80353095|70000|" + ann});
}

TEST_F(BlobRecords, AServersBlobsAreCachedFromItsDatabaseAnew) {
  constexpr int kBlobs = 45;
  InClient([] {
    const AsAdministrator administrator;
    // Each handle is dropped at once; the blob it made stays stored on the server.
    for (int count = 0; count < kBlobs; ++count) CZulMemoryBlob(CZulServer::LocalServer, CZulACL::NoACL);
  });
  // A new heap knows none of them.
  RestartServer();
  InClient([] {
    const AsAdministrator administrator;
    // Shows that the restart left nothing cached, so the 45 blobs found below come from the
    // command.
    EXPECT_EQ(CZulServer::LocalServer.GetBlobDIDs().size(), 0U);
    CZulBlobCacheBlobsCmd(Here()).Send(Here());
    const CZulList<DID> dids = CZulServer::LocalServer.GetBlobDIDs();
    ASSERT_EQ(dids.size(), size_t{kBlobs});
    for (const DID did : dids) {
      const CZulBlob blob = CZulServer::LocalServer.FindBlob(did);
      // With fetch off, the accessor cannot load the data itself, so a null here would mean that
      // the command had cached the OID without its description.
      EXPECT_NE(CZulBlobOIDRepAccessor(blob, /*fetch=*/false).GetDataRep(), nullptr) << did;
      EXPECT_EQ(blob.GetLastModifier(), CZulUser(Here(), kAdministratorDID));
    }
  });
}

TEST_F(BlobRecords, AskingForAMissingBlobFindsNone) {
  InClient([] {
    const AsAdministrator administrator;
    EXPECT_FALSE(CZulBlob::Verify(Here(), 999999));
    // MakeOID builds a handle without asking whether the blob exists. Verify answers false for
    // such a DID, while a fetch raises an error.
    const CZulBlob missing(CZulOID::MakeOID(Here(), 999999, Scope::MemoryBlob));
    EXPECT_EQ(ErrorOf([&] { CZulBlobFetchCmd(missing).Send(Here()); }), Error::ODBC);
  });
}

using RemoteBlobRecords = PeerServerTest;

constexpr const char* kPassword = "Nine Lighthouses";

/// On B, Ingrid, who may do anything and log in from elsewhere.
void MakeBergen() { MakeTrustedUser("Ingrid", kPassword); }

// Server B owns the blob and a client of server A tries to insert it again. The steps build on
// each other: Ingrid must exist on B, and A must know B, before the client can open a session
// there.
TEST_F(RemoteBlobRecords, AnotherServerMayNotStoreOverABlobThatLivesHere) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID bergen) {
        const CZulUser administrator(CZulServer::GetLocalLID(), kAdministratorDID);
        {
          const CZulSystemUserScope systemUser;
          SessionStore::Open({{administrator, administrator}});
        }
        ASSERT_FALSE(CZulSession::AddServer(Server(bergen), "Ingrid", kPassword).IsNull());
        const CZulMemoryBlob blob(Server(bergen), CZulACL::NoACL);
        // The length of 4 leaves out the terminating zero.
        blob.SetData("mine", 4);
        // Rights are not checked in this request, so it is refused because the blob already exists
        // on B and not for want of access.
        EXPECT_EQ(ErrorOf([&] {
                    CZulBlobInsertCmd(blob, uint8_t{1}, CZulDateTime::NoDate, DID{0}, CZulACL(), /*checkRights=*/false)
                        .Send(bergen);
                  }),
                  Error::InvalidObject);
        EXPECT_EQ(blob.GetSize(), 4U);
      },
      m_B.Lid());
  m_B.Stop();
  // The one row in B's table still has its four bytes, so the insert neither emptied the blob nor
  // added another.
  EXPECT_EQ(m_B.Query("select Size from ZULBlobs"), Rows{"4"});
}

}  // namespace
}  // namespace zul::test
