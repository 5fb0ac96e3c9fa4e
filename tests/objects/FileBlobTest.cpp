/*
 * Stores files as blobs on a local server and checks that contents, names, times and sizes come
 * back, also after a kill or a restart and after an undelete. Most tests save in one client and
 * read in a second one, which gets only the DID. Along the way they watch the transfer directory:
 * it must be empty once saves are written, and holds a file only while a temporary or deleted blob
 * needs one. Some saves bypass the blob's own methods and send the command directly, to reach the
 * server's checks and the resource fork.
 */
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>

#include "commands/blob/BlobDataCommands.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/TransferFiles.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using FileBlobs = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

void LogInAsAdministrator() {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(local);
  SessionStore::Open({{administrator, administrator}});
}

/// The bytes i mod 251, which no block boundary lines up with.
std::string Pattern(size_t size, int shift = 0) {
  // 32768 mod 251 is 138, so the second block of that size starts with another byte than the
  // first, and swapped or repeated blocks show. A shift gives bytes that differ from the unshifted
  // ones at every position, as long as it is no multiple of 251.
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i + static_cast<size_t>(shift)) % 251);
  return bytes;
}

CZulFileBlob Found(DID did) {
  return CZulFileBlob(CZulOID::FindOID(local.GetServerLID(), did, Scope::FileBlob, /*mustExist=*/true));
}

std::string TransferFiles() {
  // Names rather than a count, so that a failed comparison with "" shows which files remain.
  std::string names;
  for (const std::string& name : ListDirectory(Instance::TransferDirectory())) names += name + " ";
  return names;
}

/// The queue's writer removes the files of the saves that it has written.
std::string TransferFilesLeft() {
  WaitUntil([] { return TransferFiles().empty(); });
  return TransferFiles();
}

/// A file of the test's own with these bytes, read-only when asked, and the name under which it is stored.
std::string SourceFile(const std::string& name, const std::string& bytes, bool readOnly = false) {
  const std::string path = ScratchPath(name);
  ReplaceFile(path, bytes);
  // Only after the contents are written, since the mode leaves the owner nothing but the right to
  // read.
  if (readOnly) chmod(path.c_str(), S_IRUSR);
  return path;
}

constexpr uint32_t kMaximum = 10 * 1024 * 1024;

TEST_F(FileBlobs, ComeBackWholeWithTheirNameAndTimesAfterAKill) {
  const std::vector<std::pair<DID, size_t>> made = InClient([] {
    LogInAsAdministrator();
    std::vector<std::pair<DID, size_t>> blobs;
    // Nothing at all, 32768 bytes, 70000 as a size that is no multiple of that, and 10 MiB. Only
    // the 70000 bytes come from a read-only file.
    for (const size_t size : {size_t{0}, size_t{32768}, size_t{70000}, size_t{kMaximum}}) {
      const CZulFileBlob blob(local, CZulACL::NoACL);
      // The size is part of the name, so the second client can work out the path again and compare
      // the blob with the file's status.
      const std::string source = SourceFile("source " + std::to_string(size), Pattern(size), size == 70000);
      blob.GetDataFromFile(CZulString(source));
      EXPECT_EQ(ReadFile(source), Pattern(size)) << "the source stays";
      blobs.emplace_back(blob.GetDataID(), size);
    }
    // The files go once the queue's writer has written the saves, so this wait puts the kill after
    // that.
    EXPECT_EQ(TransferFilesLeft(), "");
    return blobs;
  });
  KillServer();
  InClient(
      [](const std::vector<std::pair<DID, size_t>>& blobs) {
        LogInAsAdministrator();
        for (const auto& [did, size] : blobs) {
          SCOPED_TRACE(size);
          const CZulFileBlob blob = Found(did);
          const std::string source = ScratchPath("source " + std::to_string(size));
          const FileStatus status = StatusOf(source);
          EXPECT_EQ(blob.GetSize(), size);
          // No name was given with the save, so the whole path of the source became the name.
          EXPECT_EQ(blob.GetFileName().ToUtf8(), source);
          // The read-only mode of the source comes back as this bit.
          EXPECT_EQ(blob.GetAttributes(), size == 70000 ? 0x01U : 0U);
          EXPECT_EQ(blob.GetLastModifiedTime(), CZulDateTime(static_cast<std::time_t>(status.modified)));
          EXPECT_EQ(blob.GetFileType(), 0x3F3F3F3FU);
          EXPECT_EQ(blob.GetResourceForkSize(), 0U);
          if (size == 70000) {
            // The other tests expect the same value for these 70000 bytes under other names, so it
            // depends on the contents alone.
            EXPECT_EQ(blob.GetCRC(), 0x04CA1747U);
          }

          const std::string target = ScratchPath("target");
          // Five bytes longer than the largest blob and different at every position, so neither a
          // tail nor an unwritten stretch can pass for the blob's own bytes. For the empty blob
          // the target must end up empty.
          ReplaceFile(target, Pattern(kMaximum + 5, 7));
          blob.SaveDataToFile(CZulString(target));
          EXPECT_TRUE(ReadFile(target) == Pattern(size)) << "a longer target keeps no tail";
        }
        EXPECT_EQ(TransferFilesLeft(), "");
      },
      made);
}

TEST_F(FileBlobs, OneByteMoreThanTheServerTakesIsRefusedAndChangesNothing) {
  InClient([] {
    LogInAsAdministrator();
    local.SetMaxBlobSize(10);
    const CZulFileBlob blob(local, CZulACL::NoACL);
    // Exactly ten bytes are still accepted; the size of this save is what every refusal below must
    // leave in place.
    blob.GetDataFromFile(CZulString(SourceFile("ten", "0123456789")));
    EXPECT_EQ(ErrorOf([&] { blob.GetDataFromFile(CZulString(SourceFile("eleven", "0123456789A"))); }),
              Error::BlobTooLarge);
    EXPECT_EQ(blob.GetSize(), 10U);
    EXPECT_EQ(ErrorOf([&] { blob.GetDataFromFile(CZulString(ScratchPath("missing"))); }), Error::FileRead);

    // The blob's server checks too, whatever its client did.
    const std::string eleven = MakeTempFileName();
    // Sending the command directly goes round the check in GetDataFromFile, so this refusal has to
    // come from the command's side.
    ReplaceFile(eleven, "0123456789A");
    FileSaveFields fields;
    fields.lid = blob.GetLocationID();
    fields.did = blob.GetDataID();
    fields.tempFileName = CZulString(eleven);
    EXPECT_EQ(ErrorOf([&] { CZulFileBlobDataSaveCmd(fields, CZulLogEntry()).Send(blob.GetLocationID()); }),
              Error::BlobTooLarge);
    EXPECT_EQ(blob.GetSize(), 10U);

    // Nor times that no row holds; nothing changes.
    ReplaceFile(eleven, "0123");
    // The file now has four bytes, well within the limit, so only the year 10000 can be the reason
    // for the refusal.
    fields.lastModifiedTime = CZulDateTime(10000, 1, 1, 0, 0, 0, /*local=*/false);
    EXPECT_EQ(ErrorOf([&] { CZulFileBlobDataSaveCmd(fields, CZulLogEntry()).Send(blob.GetLocationID()); }),
              Error::InvalidDateTime);
    EXPECT_EQ(blob.GetSize(), 10U);
    EXPECT_NE(blob.GetLastModifiedTime(), fields.lastModifiedTime);
    // Back to a harmless time, so that the next case can fail only because of where its file lies.
    fields.lastModifiedTime = CZulDateTime::NoDate;
    RemoveFile(eleven);

    // Nor does it read a file elsewhere.
    const std::string outside = SourceFile("outside", "012");
    // Three bytes and no odd time: the path is all that is wrong. The file must also survive,
    // neither moved nor removed.
    fields.tempFileName = CZulString(outside);
    const auto refused = ErrorOf([&] { CZulFileBlobDataSaveCmd(fields, CZulLogEntry()).Send(blob.GetLocationID()); });
    EXPECT_EQ(refused, Error::OperatingSystem);
    EXPECT_EQ(ReadFile(outside), "012");
    EXPECT_EQ(blob.GetSize(), 10U);
    EXPECT_EQ(TransferFilesLeft(), "");
  });
}

TEST_F(FileBlobs, AResourceForkSavedAfterTheDataComesBackThroughItsCommands) {
  const DID made = InClient([] {
    LogInAsAdministrator();
    const CZulFileBlob blob(local, CZulACL::NoACL);
    blob.GetDataFromFile(CZulString(SourceFile("data", Pattern(70000))), "Report");
    const std::string fork = MakeTempFileName();
    // Another size and another shift than the data, so one fork cannot be taken for the other.
    ReplaceFile(fork, Pattern(40000, 3));
    FileSaveFields fields;
    fields.lid = blob.GetLocationID();
    fields.did = blob.GetDataID();
    fields.tempFileName = CZulString(fork);
    fields.fileName = "Report";
    fields.fileType = 0x54455854;
    CZulFileBlobResourceForkSaveCmd save(fields, CZulLogEntry());
    save.Send(blob.GetLocationID());
    // The answer describes both forks: `size` and `crc` still belong to the data saved before,
    // `size2` to the fork just sent.
    EXPECT_EQ(save->Saved().size, 70000U) << "the data stay";
    EXPECT_EQ(save->Saved().crc, 0x04CA1747U);
    EXPECT_EQ(save->Saved().size2, 40000U);
    return blob.GetDataID();
  });
  KillServer();
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        const CZulFileBlob blob = Found(did);
        EXPECT_EQ(blob.GetResourceForkSize(), 40000U);
        EXPECT_EQ(blob.GetFileType(), 0x54455854U);
        CZulFileBlobResourceForkFetchCmd fetch(blob);
        fetch.Send(blob.GetLocationID());
        const std::string fork = fetch->GetTempFileName().ToUtf8();
        EXPECT_TRUE(ReadFile(fork) == Pattern(40000, 3));
        // The fetch leaves its file to the caller; without this line it would still be there at
        // the check for leftovers below.
        RemoveFile(fork);
        const std::string target = ScratchPath("target");
        blob.SaveDataToFile(CZulString(target));
        EXPECT_TRUE(ReadFile(target) == Pattern(70000));
        EXPECT_EQ(TransferFilesLeft(), "");
      },
      made);
}

std::string StoredName(DID did) {
  LogInAsAdministrator();
  return Found(did).GetFileName().ToUtf8();
}

TEST_F(FileBlobs, KeepTheirNameAsTheRowKeepsIt) {
  // The clef lies outside the 16-bit range and takes two UTF-16 units, so the kept name has 253 +
  // 2 = 255. The name given below has a second such character and 257 units; the cut must drop
  // that character whole.
  const std::string kept = std::string(253, 'n') + "𝄞";
  const DID made = InClient([] {
    LogInAsAdministrator();
    const CZulFileBlob blob(local, CZulACL::NoACL);
    blob.GetDataFromFile(CZulString(SourceFile("data", "short")), CZulString(std::string(253, 'n') + "𝄞𝄢"));
    return blob.GetDataID();
  });
  EXPECT_EQ(InClient(StoredName, made), kept);
  RestartServer();
  EXPECT_EQ(InClient(StoredName, made), kept);
  // The row itself must hold the shortened name, not just the object that a client reads.
  EXPECT_EQ(Query("select FileName from ZULBlobs where Blob_DID = " + std::to_string(made)), Rows{kept});
}

TEST_F(FileBlobs, ATemporaryBlobKeepsItsContentsHereAndRemovesThemAtItsEnd) {
  InClient([] {
    LogInAsAdministrator();
    const CZulFileBlob stored(local, CZulACL::NoACL);
    stored.GetDataFromFile(CZulString(SourceFile("data", Pattern(70000))), "Report");
    ASSERT_EQ(TransferFilesLeft(), "");
    {
      const CZulTempFileBlob copy(stored);
      EXPECT_TRUE(copy.IsTemporary());
      EXPECT_EQ(copy.GetFileName().ToUtf8(), "Report");
      EXPECT_EQ(copy.GetCRC(), 0x04CA1747U);
      EXPECT_TRUE(copy == stored);
      copy.GetDataFromFile(CZulString(SourceFile("other", Pattern(100, 1))), "Other");
      EXPECT_EQ(stored.GetSize(), 70000U) << "nothing is sent";
      // One file, not two: the new contents have taken the place of the 70000 bytes copied from
      // `stored`.
      EXPECT_EQ(ListDirectory(Instance::TransferDirectory()).size(), 1U);

      CZulFileBlob target(local, CZulACL::NoACL);
      // Assigning to an ordinary blob stores the contents there: the target takes over name and
      // size but does not become temporary.
      target = copy;
      EXPECT_FALSE(target.IsTemporary());
      EXPECT_EQ(target.GetFileName().ToUtf8(), "Other") << "not the name of the scratch file";
      EXPECT_EQ(target.GetSize(), 100U);
    }
    // Checked after the inner block, because the copy's file goes when the copy itself does.
    EXPECT_EQ(TransferFilesLeft(), "");
  });
}

TEST_F(FileBlobs, DeletedKeepTheirContentsForAnUndelete) {
  const DID made = InClient([] {
    LogInAsAdministrator();
    const CZulFileBlob blob(local, CZulACL::NoACL);
    blob.GetDataFromFile(CZulString(SourceFile("data", Pattern(70000))), "Report");
    EXPECT_EQ(TransferFilesLeft(), "");
    blob.Delete();
    EXPECT_TRUE(blob.IsDeleted());
    // While deleted, the blob is no longer found on the server under its original ID; its contents
    // wait in the transfer directory.
    EXPECT_FALSE(CZulBlob::Verify(local.GetServerLID(), blob.GetOriginalDataID()));
    EXPECT_EQ(ListDirectory(Instance::TransferDirectory()).size(), 1U) << "the copy for an undelete";
    blob.Undelete();
    EXPECT_EQ(TransferFilesLeft(), "");
    // Read after the undelete, so it is the ID under which the restored blob must be found once
    // the server has restarted.
    return blob.GetDataID();
  });
  RestartServer();
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        const CZulFileBlob blob = Found(did);
        EXPECT_EQ(blob.GetFileName().ToUtf8(), "Report");
        const std::string target = ScratchPath("target");
        blob.SaveDataToFile(CZulString(target));
        EXPECT_TRUE(ReadFile(target) == Pattern(70000));

        // No undelete follows this time, so no row may remain when the server has stopped.
        blob.Delete();
      },
      made);
  StopServer();
  EXPECT_EQ(Query("select count(*) from ZULBlobs where Blob_DID = " + std::to_string(made)), Rows{"0"});
}

TEST_F(FileBlobs, DeletedOnTheirOwnComeBackWithTheUndeletedObjectThatHoldsThem) {
  const DID made = InClient([] {
    LogInAsAdministrator();
    const CZulFileBlob blob(local, CZulACL::NoACL);
    blob.GetDataFromFile(CZulString(SourceFile("data", Pattern(3000))), "Plan");
    const CZulContact holder(local, CZulACL::NoACL);
    const CZulFileBlobKeyword attachment(LocalType("Attachment", Scope::FileBlobType), blob);
    holder.AddKeyword(attachment);
    EXPECT_EQ(attachment.GetFilename().ToUtf8(), "Plan");
    // The order matters: the blob goes first and by itself, so it is already deleted when its
    // holder is. Only the holder is undeleted, and that must bring back the blob with its
    // contents.
    blob.Delete();
    holder.Delete();
    holder.Undelete();
    EXPECT_FALSE(blob.IsDeleted());
    EXPECT_EQ(TransferFilesLeft(), "");
    return blob.GetDataID();
  });
  RestartServer();
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        const std::string target = ScratchPath("target");
        Found(did).SaveDataToFile(CZulString(target));
        EXPECT_TRUE(ReadFile(target) == Pattern(3000));
      },
      made);
}

}  // namespace
}  // namespace zul::test
