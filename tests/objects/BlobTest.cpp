/*
 * Tests memory blobs through client processes: equality, taking ownership, setting access lists,
 * verification, dumping and sending. With makes a stored blob from a text, and Ben supplies a
 * second user with fewer rights than the administrator. Many cases switch between the two by
 * opening an administrator scope just for the preparation and then acting outside it. The last
 * case needs no stored blob and passes a blob's data through a memory stream.
 */
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulMemoryBlockStream.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>

#include "objects/MemoryBlobRep.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"
#include "support/StringDump.h"
#include "types/Types.h"
#include "values/DetachedCopies.h"

namespace zul::test {
namespace {

using Blobs = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

// The length leaves out the terminating null, so "same" becomes four bytes of data.
CZulMemoryBlob With(const char* text) {
  const CZulMemoryBlob blob(local, CZulACL::NoACL);
  blob.SetData(text, static_cast<uint32_t>(std::char_traits<char>::length(text)));
  return blob;
}

// Makes Ben on the first call and finds him on later ones, so a call after a restart still yields
// the same data ID.
CZulUser Ben() {
  const AsAdministrator administrator;
  return CZulUser::MakeUser(local, "Ben", /*orExisting=*/true);
}

TEST_F(Blobs, WithEqualChecksumsAreEqualAndANewOneOnlyToItself) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulMemoryBlob first = With("same");
    const CZulMemoryBlob second = With("same");
    const CZulMemoryBlob other = With("other");
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(first != other);
    EXPECT_TRUE(first == CZulMemoryBlob(CZulOID::FindOID(local.GetServerLID(), first.GetDataID())));
    const CZulTempMemoryBlob fresh(local, CZulACL::NoACL);
    const CZulTempMemoryBlob alsoFresh(local, CZulACL::NoACL);
    // Without data there is no content to compare, so such a blob equals itself but not a second
    // empty one, nor a filled one.
    EXPECT_TRUE(fresh == fresh);
    EXPECT_FALSE(fresh == alsoFresh);
    EXPECT_FALSE(fresh == first);
  });
}

TEST_F(Blobs, AreTakenOverWithTheRightsForItAndForChangingTheList) {
  const DID did = InClient([] {
    const CZulUser ben = Ben();
    // The lambda ends the administrator's scope with the making of the blob, so that the rest does
    // not run with those rights.
    const CZulMemoryBlob blob = [] {
      const AsAdministrator administrator;
      return With("owned");
    }();
    const CZulACL original = blob.GetACL();
    // Ben has every right but that to take ownership.
    const auto takeOverWith = [&](bool takeOwnership, bool modifyAccess) {
      {
        // This inner scope must close before Ben logs in; otherwise TakeOwnership would run with
        // the administrator's rights and prove nothing about Ben's.
        const AsAdministrator administrator;
        CZulACL acl = original;
        acl.PermitTakeOwnership(ben, takeOwnership);
        acl.PermitModifyAccess(ben, modifyAccess);
        blob.SetACL(acl);
      }
      LogIn(ben);
      return ErrorOf([&] { blob.TakeOwnership(); });
    };
    // The two rights are asked for separately and have their own errors. After both refusals the
    // administrator must still be the owner, which shows that a refused attempt leaves no
    // half-made change.
    EXPECT_EQ(takeOverWith(false, true), Error::CannotTakeOwnership);
    EXPECT_EQ(takeOverWith(true, false), Error::CannotChangePermissions);
    EXPECT_EQ(blob.GetACL().GetOwner().GetDataID(), kAdministratorDID);
    EXPECT_EQ(takeOverWith(true, true), std::nullopt);
    EXPECT_EQ(blob.GetACL().GetOwner(), ben);
    return blob.GetDataID();
  });
  RestartServer();
  // Reads the owner from the database after the restart, so that a change held only in memory
  // would not pass.
  EXPECT_EQ(Query("select Owner_DID from ZULBlobs where Blob_DID = " + std::to_string(did)),
            Rows{std::to_string(InClient([] { return Ben().GetDataID(); }))});
}

TEST_F(Blobs, TakeNoListWhileNobodyIsLoggedIn) {
  InClient([] {
    const CZulMemoryBlob blob = [] {
      const AsAdministrator administrator;
      return With("kept");
    }();
    const CZulACL before = [&] {
      const AsAdministrator administrator;
      return blob.GetACL();
    }();
    // From here nobody is logged in. SetACL is then expected to return without an error and
    // without effect, which the comparison with the earlier list confirms.
    SessionStore::OpenEmpty();
    blob.SetACL(CZulACL(/*create=*/true));
    const AsAdministrator administrator;
    EXPECT_TRUE(blob.GetACL() == before);
  });
}

TEST_F(Blobs, ThatAServerDoesNotHoldAreNotVerified) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulMemoryBlob blob = With("here");
    EXPECT_TRUE(CZulBlob::Verify(local.GetServerLID(), blob.GetDataID()));
    EXPECT_FALSE(CZulBlob::Verify(local.GetServerLID(), blob.GetDataID() + 1000));
  });
}

TEST_F(Blobs, DumpTheirDescription) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulTempMemoryBlob blob(local, CZulACL::NoACL);
    blob.SetData("abcd", 4);
    StringDump dumped;
    blob.GetOIDRep().Dump(dumped);
    const std::string& dump = dumped.Text();
    EXPECT_NE(dump.find("Size           :4\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Temporary      :TRUE\n"), std::string::npos) << dump;
    EXPECT_TRUE(dump.ends_with("bValid : TRUE\n")) << dump;
  });
}

TEST_F(Blobs, AreNeverMadeTemporaryByAPeersRequest) {
  InClient([] {
    CZulMemoryBlobRep sent;
    sent.m_Size = 4;
    sent.m_Temporary = true;
    CZulMemoryBlock block;
    {
      CZulMemoryBlockStream out(block, CZulStream::Out);
      sent.SendTo(out);
    }
    // Both rounds read the same bytes into a new object, and only the mark of a peer's request
    // differs. The size 4 arrives either way, while the temporary flag that was sent as true
    // arrives as false in the peer's round.
    for (const bool fromPeer : {false, true}) {
      DetachedCopies copies;
      CZulMemoryBlockStream in(block);
      if (fromPeer) in.SetPeerRequest(&copies);
      CZulMemoryBlobRep received;
      received.ReceiveFrom(in);
      EXPECT_EQ(received.m_Size, 4U) << fromPeer;
      EXPECT_EQ(received.m_Temporary, !fromPeer) << fromPeer;
    }
  });
}

}  // namespace
}  // namespace zul::test
