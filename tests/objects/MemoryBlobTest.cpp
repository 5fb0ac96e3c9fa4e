/*
 * Checks memory blobs on a single server: that their contents survive kills and restarts, and that
 * size limit, access list, deletion and temporary copies behave as the callers rely on. A typical
 * test creates a blob in one client, carries its DID out of InClient, restarts the server and
 * looks the blob up again in another client, so that the bytes compared come from storage. Rights
 * depend on scope: an AsAdministrator object holds until its block ends, and tests about other
 * users or about nobody arrange their blocks accordingly.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>

#include "objects/MemoryBlobRep.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using MemoryBlobs = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

/// The bytes i mod 251.
std::string Counting(size_t size) {
  std::string bytes(size, '\0');
  // As 251 does not divide the usual block sizes, a misplaced block shows up: byte 32768 is 138,
  // where a pattern of period 256 would be back at 0.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

// Copies by length, so the zero bytes in the test patterns do not end the string early.
std::string Bytes(const CZulMemoryBlock& block) { return std::string(block.View()); }

CZulMemoryBlob Stored(DID did) {
  return CZulMemoryBlob(CZulOID::FindOID(local.GetServerLID(), did, Scope::MemoryBlob, /*mustExist=*/true));
}

DID NewBlobWith(const std::string& bytes) {
  const AsAdministrator administrator;
  const CZulMemoryBlob blob(local, CZulACL::NoACL);
  blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return blob.GetDataID();
}

std::string ContentsOf(DID did) {
  const AsAdministrator administrator;
  return Bytes(Stored(did).GetData());
}

// May be called again in a later client: with orExisting set it then returns the Ben who is
// already there. The administrator scope ends on return, so the caller has to log in for itself.
CZulUser Ben() {
  const AsAdministrator administrator;
  return CZulUser::MakeUser(local, "Ben", /*orExisting=*/true);
}

TEST_F(MemoryBlobs, ComeBackWholeAfterTheServerIsKilled) {
  // Nothing at all, a power of two, and a size that is no multiple of it: 70000 = 2 * 32768 +
  // 4464.
  const std::vector<size_t> sizes = {0, 32768, 70000};
  std::vector<DID> dids;
  for (const size_t size : sizes) dids.push_back(InClient(NewBlobWith, Counting(size)));
  KillServer();
  StartServer();
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(InClient(ContentsOf, dids[i]), Counting(sizes[i])) << sizes[i] << " bytes";
  }
  InClient(
      [](DID did) {
        const AsAdministrator administrator;
        EXPECT_EQ(Stored(did).GetCRC(), 0x04CA1747u);
        EXPECT_EQ(Stored(did).GetSize(), 70000u);
      },
      dids[2]);
}

TEST_F(MemoryBlobs, TakeAtMostTheServersLargestBlob) {
  InClient([] {
    const AsAdministrator administrator;
    local.SetMaxBlobSize(1000);
    const CZulMemoryBlob blob(local, CZulACL::NoACL);
    const std::string largest = Counting(1000);
    blob.SetData(largest.data(), 1000);
    const std::string over = Counting(1001);
    // The limit itself is allowed: 1000 bytes were stored, and one more is refused.
    EXPECT_EQ(ErrorOf([&] { blob.SetData(over.data(), 1001); }), Error::BlobTooLarge);
    // A refused write leaves the earlier contents in place.
    EXPECT_EQ(Bytes(blob.GetData()), largest);
  });
}

TEST_F(MemoryBlobs, SaveOtherBytesOfTheSameSizeAndChecksum) {
  // Adding the generator polynomial leaves the checksum as it is.
  const std::string first = "calendar";
  std::string second = first;
  const unsigned char generator[] = {0x01, 0x04, 0xC1, 0x1D, 0xB7};
  // Changes bytes 3 to 7, the last five of eight. The first of them turns 'e' (0x65) into 'd'
  // (0x64).
  for (size_t i = 0; i < sizeof generator; ++i) second[3 + i] = static_cast<char>(second[3 + i] ^ generator[i]);
  // The precondition of the test: with different checksums, a save that skips seemingly equal
  // contents would go unnoticed.
  ASSERT_EQ(CZulMemoryBlock(first.data(), 8).GetCRC(), CZulMemoryBlock(second.data(), 8).GetCRC());

  const DID did = InClient(NewBlobWith, first);
  InClient(
      [](DID stored, const std::string& bytes) {
        const AsAdministrator administrator;
        Stored(stored).SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
      },
      did, second);
  RestartServer();
  EXPECT_EQ(InClient(ContentsOf, did), second);
}

TEST_F(MemoryBlobs, AreReadOnlyByWhoMayRead) {
  const DID did = InClient(NewBlobWith, std::string("secret"));
  InClient(
      [](DID stored) {
        const CZulUser ben = Ben();
        {
          // This block ends the administrator's rights before Ben logs in; otherwise the reads
          // below might succeed.
          const AsAdministrator administrator;
          CZulACL acl = Stored(stored).GetACL();
          acl.DenyRead(ben);
          // The list from GetACL is a copy, and the denial takes effect when it is set again.
          Stored(stored).SetACL(acl);
        }
        LogIn(ben);
        // Finding the blob needs no right to read it; the error comes from the calls that follow.
        const CZulMemoryBlob blob = Stored(stored);
        EXPECT_EQ(ErrorOf([&] { blob.GetData(); }), Error::NoReadAccess);
        EXPECT_EQ(ErrorOf([&] { blob.GetSize(); }), Error::NoReadAccess);
        EXPECT_EQ(ErrorOf([&] { blob.GetLastModifier(); }), Error::NoReadAccess);
        // The braces matter: with parentheses this statement would declare a new variable named
        // blob instead of copying the outer one.
        EXPECT_EQ(ErrorOf([&] { CZulTempMemoryBlob{blob}; }), Error::NoReadAccess);
        // The CRC is the exception, and Ben gets it although he may not read the contents.
        EXPECT_EQ(blob.GetCRC(), CZulMemoryBlock("secret", 6).GetCRC());
      },
      did);
}

TEST_F(MemoryBlobs, KeepTheirListsOwnerWhoeverTheNewListNames) {
  InClient([] {
    const CZulUser ben = Ben();
    const AsAdministrator administrator;
    const CZulMemoryBlob blob(local, CZulACL::NoACL);
    CZulACL acl = blob.GetACL();
    acl.PermitRead(ben);
    acl.SetOwner(ben);
    blob.SetACL(acl);
    EXPECT_EQ(blob.GetACL().GetOwner().GetDataID(), kAdministratorDID);
    // The rest of the new list is taken over: Ben's permission arrives even though his ownership
    // does not.
    EXPECT_NE(blob.GetACL().GetAccess(ben, /*permit=*/true), 0);
  });
}

TEST_F(MemoryBlobs, OfADeletedUserPassToWhoDeletesHim) {
  const DID did = InClient([] {
    const CZulUser ben = Ben();
    LogIn(ben);
    const CZulMemoryBlob blob(local, CZulACL::NoACL);
    EXPECT_EQ(blob.GetACL().GetOwner(), ben);
    return blob.GetDataID();
  });
  // The table of blobs is empty again.
  RestartServer();
  InClient([] {
    const AsAdministrator administrator;
    Ben().Delete();
  });
  RestartServer();
  // Asks the database directly, so it is the stored row that must name the new owner, not just an
  // object in memory.
  EXPECT_EQ(Query("select Owner_DID from ZULBlobs where Blob_DID = " + std::to_string(did)), Rows{"37"});
}

TEST_F(MemoryBlobs, DeletedKeepTheirContentsForAnUndelete) {
  const DID did = InClient(NewBlobWith, Counting(40000));
  InClient(
      [](DID stored) {
        const AsAdministrator administrator;
        const CZulMemoryBlob blob = Stored(stored);
        blob.Delete();
        EXPECT_TRUE(blob.IsDeleted());
        EXPECT_FALSE(CZulBlob::Verify(local.GetServerLID(), stored));
        blob.Undelete();
      },
      did);
  RestartServer();
  // The restart before this makes the contents come from storage, not from an object that outlived
  // the deletion.
  EXPECT_EQ(InClient(ContentsOf, did), Counting(40000));
}

TEST_F(MemoryBlobs, DeletedOnTheirOwnComeBackWithTheUndeletedObjectThatHoldsThem) {
  const DID did = InClient(NewBlobWith, Counting(5000));
  InClient(
      [](DID stored) {
        const AsAdministrator administrator;
        const CZulMemoryBlob blob = Stored(stored);
        const CZulMemoryBlob kept(local, CZulACL::NoACL);
        const CZulContact holder(local, CZulACL::NoACL);
        const CZulType picture = LocalType("Picture", Scope::MemoryBlobType);
        holder.AddKeyword(CZulMemoryBlobKeyword(picture, blob));
        holder.AddKeyword(CZulMemoryBlobKeyword(picture, kept));
        // The blob has to go first. It is then already deleted when its holder is, and the
        // holder's Undelete must still bring it back.
        blob.Delete();
        holder.Delete();
        holder.Undelete();
        EXPECT_TRUE(holder.IsValid());
        EXPECT_FALSE(blob.IsDeleted());
        EXPECT_TRUE(CZulBlob::Verify(local.GetServerLID(), stored));
        EXPECT_FALSE(kept.IsDeleted()) << "one that was never deleted is left alone";
      },
      did);
  RestartServer();
  EXPECT_EQ(InClient(ContentsOf, did), Counting(5000));
}

TEST_F(MemoryBlobs, TemporaryCopiesChangeOnlyWhenAssignedToTheStoredOne) {
  const DID did = InClient(NewBlobWith, std::string("first"));
  InClient(
      [](DID stored) {
        const AsAdministrator administrator;
        CZulMemoryBlob blob = Stored(stored);
        CZulTempMemoryBlob copy(blob);
        EXPECT_TRUE(copy.IsTemporary());
        // The copy keeps the DID of the stored blob, although its contents are separate from here
        // on.
        EXPECT_EQ(copy.GetDataID(), stored);
        EXPECT_EQ(Bytes(copy.GetData()), "first");
        copy.SetData("second", 6);
        EXPECT_EQ(Bytes(blob.GetData()), "first");
        // Assignment to a stored blob writes the copy's contents into it; it does not turn the
        // variable into another handle for the temporary.
        blob = copy;
        EXPECT_FALSE(blob.IsTemporary());
      },
      did);
  RestartServer();
  EXPECT_EQ(InClient(ContentsOf, did), "second");
}

TEST_F(MemoryBlobs, NewTemporariesNeedAUserAndTakeHisDefaultList) {
  InClient([] {
    // Must stand before the administrator scope below, as the error depends on nobody being logged
    // in.
    EXPECT_EQ(ErrorOf([] { CZulTempMemoryBlob{local, CZulACL::NoACL}; }), Error::InvalidUser);
    const AsAdministrator administrator;
    const CZulTempMemoryBlob blob(local, CZulACL::NoACL);
    // A new temporary has no DID of its own, yet it counts as valid.
    EXPECT_EQ(blob.GetDataID(), 0u);
    EXPECT_TRUE(blob.IsValid());
    EXPECT_TRUE(blob.GetACL() == CZulUser::Administrator(local).GetDefaultACL());
    EXPECT_EQ(blob.GetLastModifier().GetDataID(), kAdministratorDID);
    blob.SetData("abc", 3);
    EXPECT_EQ(blob.GetSize(), 3u);
    EXPECT_EQ(Bytes(blob.GetData()), "abc");
  });
}

TEST_F(MemoryBlobs, MoveTheirContentsInBlocksThatFit) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulTempMemoryBlob blob(local, CZulACL::NoACL);
    CZulMemoryBlobOIDRep& rep = blob.GetMemoryBlobOIDRep();
    // Writing past the end of an empty blob fills the gap with zeros: 8 zeros and 4 bytes make 12.
    ASSERT_TRUE(rep.WriteBlock(8, "tail", 4));
    EXPECT_EQ(Bytes(blob.GetData()), std::string(8, '\0') + "tail");
    // Offset plus size wraps in 32 bits: 0xFFFFFFFE + 4 gives 2, which would look like a block
    // well inside the 12 bytes.
    EXPECT_FALSE(rep.WriteBlock(0xFFFFFFFE, "tail", 4));
    EXPECT_EQ(blob.GetData().GetSize(), 12u);

    const void* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(rep.ReadBlock(0, data, size));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), std::string(8, '\0') + "tail");
    // Offset 12 is just past the last byte, and reading there reports failure, not an empty block.
    EXPECT_FALSE(rep.ReadBlock(12, data, size));
  });
}

}  // namespace
}  // namespace zul::test
