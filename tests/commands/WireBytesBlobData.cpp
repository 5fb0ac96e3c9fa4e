#include <zul/directory/CZulUser.h>

#include "commands/WireBytesChanges.h"
#include "commands/blob/BlobDataCommands.h"
#include "database/FirstRows.h"

// A fetch carries the blob whole, so that the blob's server goes by its own description; a save names the blob by its
// LID and DID and brings the data, or the name of the transfer file that holds them.

namespace zul::test {
namespace {

/// The modifier by DID.
constexpr const char* kModifier = "25000000 ";
/// The transfer file "t1" and the file's own name "a.b", strings.
constexpr const char* kTransferFile = "7947317F 02000000 7400 3100 0000 ";
constexpr const char* kFileName = "7947317F 03000000 6100 2E00 6200 0000 ";
/// The file blob by LID and DID.
constexpr const char* kFileBlobKey = "01000000 011EF100 ";

const CZulMemoryBlock& Contents() {
  static const CZulMemoryBlock contents("abc", 3);
  return contents;
}

/// What a save asks: the server's clock, the effective user, of the local server, the blob's own list, and the rights
/// checked.
BlobSaveFields AsSent() { return {.local = 1, .timestamp = CZulDateTime::NoDate, .acl = CZulACL::NoACL}; }
constexpr const char* kAsSentTime = "00000000 ";  // NoDate
constexpr const char* kAsSentModifier = "00000000 ";

/// The file save of "t1" as the blob "a.b": attributes 0xA7, the type "TEXT", no creator, created at kStamp, changed
/// at kHourLater, never read.
FileSaveFields FileSave() {
  FileSaveFields fields;
  fields.lid = kLocal;
  fields.did = kFileBlobDID;
  fields.tempFileName = CZulString("t1");
  fields.fileName = CZulString("a.b");
  fields.save = AsSent();
  fields.attributes = 0xA7;
  fields.fileType = 0x54584554;
  fields.creator = 0x3F3F3F3F;
  fields.createTime = Stamp();
  fields.lastModifiedTime = HourLater();
  fields.lastAccessTime = CZulDateTime::NoDate;
  return fields;
}
/// After the transfer file's name and the blob's: the times, the modifier, the locality, the file's description, the
/// list and the rights check.
std::string FileSaveRest() {
  return std::string(kAsSentTime) + kAsSentModifier + "01 A7000000 54455854 3F3F3F3F " + kStamp + kHourLater + kNoDate +
         "00000000 01";
}

void HoldsFileSave(const FileSaveFields& got) {
  EXPECT_EQ(got.lid, kLocal);
  EXPECT_EQ(got.did, kFileBlobDID);
  EXPECT_EQ(got.tempFileName, "t1");
  EXPECT_EQ(got.fileName, "a.b");
  EXPECT_EQ(got.save.timestamp, CZulDateTime::NoDate);
  EXPECT_EQ(got.save.modifier, 0u);
  EXPECT_EQ(got.save.local, 1);
  EXPECT_EQ(got.attributes, 0xA7u);
  EXPECT_EQ(got.fileType, 0x54584554u);
  EXPECT_EQ(got.creator, 0x3F3F3F3Fu);
  EXPECT_EQ(got.createTime, Stamp());
  EXPECT_EQ(got.lastModifiedTime, HourLater());
  EXPECT_EQ(got.lastAccessTime, CZulDateTime::NoDate);
  EXPECT_EQ(got.save.acl, CZulACL::NoACL);
  EXPECT_TRUE(got.save.checkRights);
}

/// What the server chose: kStamp, the administrator and the list.
void HoldsSaved(const BlobSaveFields& got) {
  EXPECT_EQ(got.timestamp, Stamp());
  EXPECT_EQ(got.modifier, kAdministratorDID);
  EXPECT_EQ(got.acl.Encode(), ReadingList().Encode());
}

template <class Command>
const CZulFileBlob& FetchedBlob(const CZulCmdRep& read) {
  return As<Command>(read).Blob();
}

void HoldsFileBlob(const CZulBlob& blob) {
  EXPECT_EQ(blob.GetLocationID(), kLocal);
  EXPECT_EQ(blob.GetDataID(), kFileBlobDID);
  EXPECT_EQ(blob.GetScope(), Scope::FileBlob);
}

const WireRows kBlobData({
    {.command = "CZulMemoryBlobDataFetchCmdRep",
     .made = [] { return CZulCmd(new CZulMemoryBlobDataFetchCmdRep(MemoryBlob())); },
     .request = kMemoryBlobInFull,
     .requestHolds =
         [](const CZulCmdRep& read) {
           const CZulMemoryBlob& blob = As<CZulMemoryBlobDataFetchCmdRep>(read).Blob();
           EXPECT_EQ(blob.GetLocationID(), kLocal);
           EXPECT_EQ(blob.GetDataID(), kMemoryBlobDID);
           EXPECT_EQ(blob.GetScope(), Scope::MemoryBlob);
         },
     .reply = MemoryBlobDescribed(),  // the blob, with its contents
     .replyHolds =
         [](const CZulCmdRep& read) {
           const CZulMemoryBlob& blob = As<CZulMemoryBlobDataFetchCmdRep>(read).Blob();
           EXPECT_EQ(blob.GetSize(), 3u);
           EXPECT_EQ(blob.GetData().View(), Contents().View());
         }},
    {.command = "CZulFileBlobDataFetchCmdRep",
     .made = [] { return CZulCmd(new CZulFileBlobDataFetchCmdRep(FileBlob())); },
     .request = kFileBlobInFull,
     .requestHolds = [](const CZulCmdRep& read) { HoldsFileBlob(FetchedBlob<CZulFileBlobDataFetchCmdRep>(read)); },
     .reply = kTransferFile,  // the file that the data went to
     .replyHolds =
         [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulFileBlobDataFetchCmdRep>(read).GetTempFileName(), "t1"); }},
    {.command = "CZulFileBlobResourceForkFetchCmdRep",
     .made = [] { return CZulCmd(new CZulFileBlobResourceForkFetchCmdRep(FileBlob())); },
     .request = kFileBlobInFull,
     .requestHolds =
         [](const CZulCmdRep& read) { HoldsFileBlob(FetchedBlob<CZulFileBlobResourceForkFetchCmdRep>(read)); },
     .reply = kTransferFile,
     .replyHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulFileBlobResourceForkFetchCmdRep>(read).GetTempFileName(), "t1");
         }},
    {.command = "CZulMemoryBlobDataSaveCmdRep",
     .made = [] { return CZulCmd(new CZulMemoryBlobDataSaveCmdRep(kLocal, kMemoryBlobDID, Contents(), AsSent())); },
     .request = std::string("01000000 010BB100") +  // the blob
                " 51B701FA 03000000 616263 " +      // the contents
                kAsSentTime + kAsSentModifier +     //
                "01"                                // of the local server
                " 00000000"                         // the blob's own list
                " 01",                              // the rights are checked
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulMemoryBlobDataSaveCmdRep>(read);
           ExpectKey(command.GetKey(), kLocal, kMemoryBlobDID);
           EXPECT_EQ(command.GetData().View(), Contents().View());
           EXPECT_EQ(command.Saved().timestamp, CZulDateTime::NoDate);
           EXPECT_EQ(command.Saved().modifier, 0u);
           EXPECT_EQ(command.Saved().local, 1);
           EXPECT_EQ(command.Saved().acl, CZulACL::NoACL);
           EXPECT_TRUE(command.Saved().checkRights);
         },
     .reply = std::string(kStamp) + kModifier + kReadingList,
     .replyHolds = [](const CZulCmdRep& read) { HoldsSaved(As<CZulMemoryBlobDataSaveCmdRep>(read).Saved()); }},
    {.command = "CZulFileBlobDataSaveCmdRep",
     .made = [] { return CZulCmd(new CZulFileBlobDataSaveCmdRep(FileSave(), CZulLogEntry())); },
     .request = kFileBlobKey + std::string(kTransferFile) + kFileName + FileSaveRest(),
     .requestHolds = [](const CZulCmdRep& read) { HoldsFileSave(As<CZulFileBlobDataSaveCmdRep>(read).Saved()); },
     .reply = std::string(kStamp) + kModifier + "51000000 C1000000 " +  // the size and the CRC of the file
              kReadingList,
     .replyHolds =
         [](const CZulCmdRep& read) {
           const FileSaveFields& got = As<CZulFileBlobDataSaveCmdRep>(read).Saved();
           HoldsSaved(got.save);
           EXPECT_EQ(got.size, 0x51u);
           EXPECT_EQ(got.crc, 0xC1u);
         }},
    {.command = "CZulFileBlobResourceForkSaveCmdRep",
     .made = [] { return CZulCmd(new CZulFileBlobResourceForkSaveCmdRep(FileSave(), CZulLogEntry())); },
     .request = kFileBlobKey + std::string(kFileName) + kTransferFile + FileSaveRest(),
     .requestHolds =
         [](const CZulCmdRep& read) { HoldsFileSave(As<CZulFileBlobResourceForkSaveCmdRep>(read).Saved()); },
     .reply = std::string(kStamp) + kModifier +
              "51000000 C1000000"    // the size and the CRC of the data, as they were
              " 52000000 C2000000 "  // those of the resource fork in the file
              + kReadingList,
     .replyHolds =
         [](const CZulCmdRep& read) {
           const FileSaveFields& got = As<CZulFileBlobResourceForkSaveCmdRep>(read).Saved();
           HoldsSaved(got.save);
           EXPECT_EQ(got.size, 0x51u);
           EXPECT_EQ(got.crc, 0xC1u);
           EXPECT_EQ(got.size2, 0x52u);
           EXPECT_EQ(got.crc2, 0xC2u);
         }},
});

}  // namespace
}  // namespace zul::test
