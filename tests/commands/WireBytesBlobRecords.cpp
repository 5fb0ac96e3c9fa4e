/*
 * Pairs the commands on blob records with the bytes they put on the wire, as rows of one table. In
 * a row, made builds the command, request and reply spell the bytes in hexadecimal, and
 * requestHolds and replyHolds check the fields of a command that has read them. Numbers stand with
 * their lowest byte first, so the DID 0xB10B01 is 010BB100. The blobs and the list come from
 * WireBytesChanges.h together with their bytes, so a value changed there must change in both
 * forms.
 */
#include <zul/directory/CZulUser.h>

#include "commands/WireBytesChanges.h"
#include "commands/blob/BlobRecordCommands.h"
#include "database/FirstRows.h"

// A blob's description travels with the blob whole; the commands that change one of its parts name the blob by its
// numbers. The time stamp kStamp and the modifier, the administrator by DID, are those that the server chose.

namespace zul::test {
namespace {

/// The modifier by DID.
constexpr const char* kModifier = "25000000 ";

// Looks only at the numbers, so it also holds for a blob without a description, such as the one
// that the fetch request names by reference.
void HoldsMemoryBlob(const CZulBlob& blob) {
  EXPECT_EQ(blob.GetLocationID(), kLocal);
  EXPECT_EQ(blob.GetDataID(), kMemoryBlobDID);
  EXPECT_EQ(blob.GetScope(), Scope::MemoryBlob);
}

/// What MemoryBlobDescribed says.
void HoldsDescription(const CZulMemoryBlob& blob) {
  HoldsMemoryBlob(blob);
  EXPECT_EQ(blob.GetLastModified(false), Stamp());
  EXPECT_EQ(blob.GetSize(), 3u);
  EXPECT_EQ(blob.GetCRC(), 0x2C17398Cu);
  // Only the DID travels, 25000000 for 37; the user expected is that DID on the local server.
  EXPECT_EQ(blob.GetLastModifier(), CZulUser(kLocal, kAdministratorDID));
  // Lists are compared by what they encode to, since ReadingList builds a new one at each call.
  EXPECT_EQ(blob.GetACL().Encode(), ReadingList().Encode());
  EXPECT_EQ(blob.GetData().View(), CZulMemoryBlock("abc", 3).View());
}

// Asks of a command no more than these three getters, so the delete command and the two protection
// commands can share it.
template <class Command>
void HoldsNumbers(const Command& command) {
  EXPECT_EQ(command.GetLID(), kLocal);
  EXPECT_EQ(command.GetDID(), kMemoryBlobDID);
  EXPECT_EQ(command.GetScope(), Scope::MemoryBlob);
}

// Serves CZulBlobSetACLCmdRep and CZulBlobSetOwnerCmdRep alike. Both carry the same four parts,
// but the first sends the modifier ahead of the blob and the second after it. Were the owner's
// bytes read in the first order, the modifier would come out as 1, the blob's LID, instead of 37,
// and the last check would fail.
void HoldsProtection(const CZulCmdRep& read) {
  const auto& command = As<CZulBlobProtectionCmdRep>(read);
  HoldsNumbers(command);
  EXPECT_EQ(command.ACL().Encode(), ReadingList().Encode());
  EXPECT_EQ(command.GetTimestamp(), Stamp());
  EXPECT_EQ(command.GetLastModifier(), kAdministratorDID);
}

/// A file blob's description in every field, each told apart from the others.
BlobDescription FileDescription() {
  BlobDescription description;
  description.local = 1;
  description.timestamp = Stamp();
  description.modifier = kAdministratorDID;
  description.fileName = CZulString("a.b");
  // The two CRCs and two sizes take four different values, so that a mix-up shows: with this CRC
  // and its size swapped on reading, crc would be 0x51 and size 0xC1.
  description.crc = 0xC1;
  description.size = 0x51;
  description.attributes = 0xA7;
  description.acl = ReadingList();
  description.crc2 = 0xC2;
  description.size2 = 0x52;
  description.fileType = 0x54584554;  // "TEXT"
  description.creator = BlobDescription::kUnknownCode;
  description.createTime = Stamp();
  // An hour later than createTime, so that the two cannot change places unnoticed.
  description.lastModifiedTime = HourLater();
  // No date goes out as the null handle 00000000, in place of the longer form of a set time.
  description.lastAccessTime = CZulDateTime::NoDate;
  return description;
}

// Designated initializers must follow the order in which the members are declared, so a row may
// leave members out but not move them. Rows that give no reply have no replyHolds either.
const WireRows kBlobRecords({
    {.command = "CZulBlobFetchCmdRep",
     .made = [] { return CZulCmd(new CZulBlobFetchCmdRep(MemoryBlob())); },
     .request = kMemoryBlob,
     .requestHolds = [](const CZulCmdRep& read) { HoldsMemoryBlob(As<CZulBlobFetchCmdRep>(read).Blob()); },
     .reply = MemoryBlobDescribed(),
     .replyHolds =
         [](const CZulCmdRep& read) { HoldsDescription(CZulMemoryBlob(As<CZulBlobFetchCmdRep>(read).Blob())); }},
    {.command = "CZulBlobInsertCmdRep",
     .made =
         [] {
           // NoDate, 0 and NoACL leave the time, the modifier and the list to the server; the
           // three go out as 00000000, one after another.
           return CZulCmd(new CZulBlobInsertCmdRep(MemoryBlob(), /*local=*/1, CZulDateTime::NoDate, 0, CZulACL::NoACL,
                                                   /*checkRights=*/true));
         },
     .request = std::string(kMemoryBlobInFull) +  // the blob
                "01 " +                           // of the local server
                kNoDate +                         // the server's clock
                "00000000"                        // the effective user
                " 00000000"                       // the user's default list: no list
                " 01",                            // the right to create objects is checked
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulBlobInsertCmdRep>(read);
           HoldsMemoryBlob(command.Blob());
           EXPECT_EQ(command.Inserted().local, 1);
           EXPECT_EQ(command.Inserted().timestamp, CZulDateTime::NoDate);
           EXPECT_EQ(command.Inserted().modifier, 0u);
           EXPECT_EQ(command.Inserted().acl, CZulACL::NoACL);
           EXPECT_TRUE(command.Inserted().checkRights);
         },
     .reply = "010BB100"      // the DID
              " 010BB100 " +  // the original DID
              std::string(kStamp) +
              kModifier + kReadingList,
     .replyHolds =
         [](const CZulCmdRep& read) {
           // After a reply, Inserted() gives the server's choices in the fields that carried the
           // open values of the request. The reply brings the DID and the original DID, both
           // 0xB10B01 here, but neither the LID nor the scope.
           const auto& command = As<CZulBlobInsertCmdRep>(read);
           EXPECT_EQ(command.GetDID(), kMemoryBlobDID);
           EXPECT_EQ(command.GetOriginalDID(), kMemoryBlobDID);
           EXPECT_EQ(command.Inserted().timestamp, Stamp());
           EXPECT_EQ(command.Inserted().modifier, kAdministratorDID);
           EXPECT_EQ(command.Inserted().acl.Encode(), ReadingList().Encode());
         }},
    {.command = "CZulBlobDeleteCmdRep",
     .made = [] { return CZulCmd(new CZulBlobDeleteCmdRep(MemoryBlob(), /*checkRights=*/false)); },
     .request = std::string(kMemoryBlob) + "00",  // the rights are not checked
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulBlobDeleteCmdRep>(read);
           HoldsNumbers(command);
           // The byte 00 must come through as false; a reader that took the rights as checked
           // regardless would fail here.
           EXPECT_FALSE(command.ChecksRights());
         }},
    {.command = "CZulBlobDeleteAllCmdRep",
     .made = [] { return CZulCmd(new CZulBlobDeleteAllCmdRep(7)); },
     .request = "07000000",  // the server
     .requestHolds = [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulBlobDeleteAllCmdRep>(read).GetServer(), 7u); }},
    {.command = "CZulBlobSetACLCmdRep",
     .made = [] { return CZulCmd(new CZulBlobSetACLCmdRep(MemoryBlob(), ReadingList(), Stamp(), kAdministratorDID)); },
     .request = std::string(kReadingList) + kStamp + kModifier + kMemoryBlob,
     .requestHolds = HoldsProtection},
    {.command = "CZulBlobSetOwnerCmdRep",
     .made =
         [] { return CZulCmd(new CZulBlobSetOwnerCmdRep(MemoryBlob(), ReadingList(), Stamp(), kAdministratorDID)); },
     .request = std::string(kReadingList) + kStamp + kMemoryBlob + kModifier,
     .requestHolds = HoldsProtection},
    {.command = "CZulBlobUpdateCmdRep",
     .made = [] { return CZulCmd(new CZulBlobUpdateCmdRep(kLocal, kFileBlobDID, Scope::FileBlob, FileDescription())); },
     .request = std::string("01000000 011EF100 13000000") +  // the blob
                " 01 " + kStamp + kModifier +                // of the local server
                "7947317F 03000000 6100 2E00 6200 0000"      // the file's name, "a.b"
                " C1000000 51000000"                         // the CRC and the size
                " A7000000 " +                               // the attributes
                kReadingList +                               //
                "C2000000 52000000"                          // the resource fork's CRC and size
                " 54455854 3F3F3F3F " +                      // the type "TEXT" and no creator
                kStamp +
                kHourLater + kNoDate,  // the file's three times
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulBlobUpdateCmdRep>(read);
           EXPECT_EQ(command.GetLID(), kLocal);
           EXPECT_EQ(command.GetDID(), kFileBlobDID);
           EXPECT_EQ(command.GetScope(), Scope::FileBlob);
           // The comparison goes field by field, so a field added to BlobDescription needs a value
           // in FileDescription, its bytes in the request and a line here.
           const BlobDescription& got = command.Described();
           const BlobDescription made = FileDescription();
           EXPECT_EQ(got.local, made.local);
           EXPECT_EQ(got.timestamp, made.timestamp);
           EXPECT_EQ(got.modifier, made.modifier);
           EXPECT_EQ(got.fileName, made.fileName);
           EXPECT_EQ(got.crc, made.crc);
           EXPECT_EQ(got.size, made.size);
           EXPECT_EQ(got.attributes, made.attributes);
           EXPECT_EQ(got.acl.Encode(), made.acl.Encode());
           EXPECT_EQ(got.crc2, made.crc2);
           EXPECT_EQ(got.size2, made.size2);
           EXPECT_EQ(got.fileType, made.fileType);
           EXPECT_EQ(got.creator, made.creator);
           EXPECT_EQ(got.createTime, made.createTime);
           EXPECT_EQ(got.lastModifiedTime, made.lastModifiedTime);
           EXPECT_EQ(got.lastAccessTime, made.lastAccessTime);
         }},
    {.command = "CZulBlobVerifyCmdRep",
     .made = [] { return CZulCmd(new CZulBlobVerifyCmdRep(kLocal, kMemoryBlobDID)); },
     .request = "01000000 010BB100",       // the blob's LID and DID
     .reply = std::string("01"             // it exists
                          " 12000000 ") +  // a memory blob
              kStamp,                      // last changed
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulBlobVerifyCmdRep>(read);
           // The reply has just the flag, the scope and the time, so the LID and the DID must be
           // those that the command already had.
           EXPECT_EQ(command.GetLID(), kLocal);
           EXPECT_EQ(command.GetDID(), kMemoryBlobDID);
           EXPECT_TRUE(command.Exists());
           EXPECT_EQ(command.GetScope(), Scope::MemoryBlob);
           EXPECT_EQ(command.LastModified(), Stamp());
         }},
    {.command = "CZulBlobCacheBlobsCmdRep",
     .made = [] { return CZulCmd(new CZulBlobCacheBlobsCmdRep(7)); },
     .request = "07000000",  // the server
     .requestHolds = [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulBlobCacheBlobsCmdRep>(read).GetServer(), 7u); }},
});

}  // namespace
}  // namespace zul::test
