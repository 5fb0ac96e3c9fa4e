/*
 * Transfers files between this process and a server 2 that it plays itself, and runs the single
 * file commands locally or as a peer would send them. The tests compare the bytes that arrive,
 * count the requests, and look into the transfer directory for what is left there. Uploads create
 * their remote file in that directory, and commands from a peer may touch nothing outside it.
 */
#include <unistd.h>

#include <string>

#include <zul/foundation/CZulOSException.h>

#include "commands/Probe.h"
#include "commands/file/FileTransferCommands.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/TransferFiles.h"

namespace zul::test {
namespace {

using testing::SizeIs;

/// The bytes i mod 251, which no block boundary lines up with.
std::string Pattern(size_t size) {
  // A block starts at a different value each time: byte 32768 is 138, not 0, since 130 times 251
  // is 32630. A block that is repeated, dropped or put in the wrong place therefore changes the
  // content.
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

class FileTransfer : public ProbeTest {
 protected:
  /// The server 2 is played by this process too; every request that reaches it is counted.
  void RemoteServes() {
    RemoteAnswers([this](std::string request) {
      constexpr size_t kLIDOffset = 8;
      request[kLIDOffset] = kLocal;
      ++requests;
      return Serve(request);
    });
  }

  // Each name is followed by a space, so an empty string means an empty directory.
  static std::string TransferFiles() {
    std::string names;
    for (const std::string& name : ListDirectory(Instance::TransferDirectory())) names += name + " ";
    return names;
  }

  int requests = 0;
};

TEST_F(FileTransfer, UploadAndDownloadCarryEveryByteInBlocks) {
  struct Case {
    size_t size;
    int requests;
  };
  // 70000 bytes are two blocks of 32768 and one of 4464, which with the create makes 4 requests.
  // An empty file still sends one block, and a file of exactly one block is not followed by an
  // empty one.
  for (const Case& each : {Case{0, 2}, Case{32768, 2}, Case{70000, 4}}) {
    SCOPED_TRACE(each.size);
    const std::string bytes = Pattern(each.size);
    const std::string local = ScratchPath("local");
    ReplaceFile(local, bytes);

    RemoteServes();
    requests = 0;
    CZulFileUploader uploader(CZulServer::FindServer(kRemote), local);
    ASSERT_TRUE(uploader.Upload());
    EXPECT_EQ(requests, each.requests) << "a create, then blocks of 32768 bytes";
    const std::string remote = uploader.GetRemoteFileName().ToUtf8();
    EXPECT_EQ(DirectoryOf(remote), Instance::TransferDirectory());
    EXPECT_EQ(ReadFile(remote), bytes);

    const std::string back = ScratchPath("back");
    // With the case of 0 bytes, anything that the download left of this older content would show
    // in the comparison.
    ReplaceFile(back, "a longer file that was here before");
    RemoteServes();
    ASSERT_TRUE(CZulFileDownloader(CZulServer::FindServer(kRemote), back, remote).Download());
    EXPECT_EQ(ReadFile(back), bytes);
    // The uploaded file stays in the transfer directory until it is removed here. The check after
    // the loop then shows that the transfers left nothing else there.
    RemoveFile(remote);
  }
  EXPECT_EQ(TransferFiles(), "");
}

TEST_F(FileTransfer, TheCRCOfAFileIsThatOfItsBytes) {
  const std::string path = ScratchPath("pattern");
  ReplaceFile(path, Pattern(70000));
  const FileCRC pattern = ComputeFileCRC(path);
  EXPECT_EQ(pattern.crc, 0x04CA1747U);
  EXPECT_EQ(pattern.size, 70000U);

  ReplaceFile(path, "");
  // No byte is added to the CRC, so the start value comes back unchanged.
  const FileCRC empty = ComputeFileCRC(path, /*start=*/0x1234);
  EXPECT_EQ(empty.crc, 0x1234U);
  EXPECT_EQ(empty.size, 0U);
}

TEST_F(FileTransfer, ABlockAtOrPastTheEndIsEmptyAndLast) {
  const std::string path = MakeTempFileName();
  ReplaceFile(path, "0123456789");
  for (const uint32_t offset : {4U, 10U, 50U}) {
    CZulReadFileBlockCmd read(path, offset);
    read.SendLocal();
    // Offset 4 leaves 6 bytes, 10 and 50 leave none. The comparison comes first because 10 - 50
    // would wrap round in unsigned arithmetic.
    EXPECT_EQ(read->GetBlock().GetSize(), offset < 10 ? 10 - offset : 0);
    EXPECT_TRUE(read->GetEnd());
  }
  // An empty block inside the file neither changes nor shortens it. The next write starts at 12,
  // two past the end of the 10 bytes, and the gap is filled with two zero bytes, which makes 14 in
  // all.
  CZulWriteFileBlockCmd(path, 3, CZulMemoryBlock()).SendLocal();
  CZulWriteFileBlockCmd(path, 12, CZulMemoryBlock("ab", 2)).SendLocal();
  // The length is given because the string would otherwise end at the first zero byte.
  EXPECT_EQ(ReadFile(path), std::string("0123456789\0\0ab", 14));
  CZulDeleteFileCmd(path).SendLocal();
  EXPECT_FALSE(PathExists(path));
}

TEST_F(FileTransfer, NewTransferFilesHaveNamesThatCannotBeGuessed) {
  CZulCreateFileCmd first;
  CZulCreateFileCmd second;
  first.SendLocal();
  second.SendLocal();
  const std::string name = first->GetFileName().ToUtf8();
  EXPECT_NE(name, second->GetFileName().ToUtf8());
  EXPECT_EQ(DirectoryOf(name), Instance::TransferDirectory());
  // A prefix of 3 characters, then 32 that carry four bits each.
  EXPECT_THAT(FileNameOf(name), SizeIs(3 + 32)) << "128 random bits";
  EXPECT_EQ(ReadFile(name), "");
}

TEST_F(FileTransfer, FromASocketAFileOutsideTheTransferDirectoryIsRefusedAndUntouched) {
  const std::string outside = ScratchPath("precious");
  ReplaceFile(outside, "keep me");
  const std::string transfer = Instance::TransferDirectory();
  const std::string link = JoinPath(transfer, "tmplink");
  // The link lies in the transfer directory, but what it leads to does not, so a check of the
  // path's text alone would let it through.
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
  const std::string folder = JoinPath(transfer, "tmpfolder");
  MakeDirectories(folder);

  // A plain path outside, one that leaves through "..", one that leaves and comes back, the link,
  // a directory, and two bare names without a directory, the second of which is the link's.
  for (const std::string& path : {outside, transfer + "/../" + FileNameOf(outside), JoinPath(transfer, "../Transfer/x"),
                                  link, folder, std::string("tmpnothing"), FileNameOf(link)}) {
    SCOPED_TRACE(path);
    // True only for the operating system error EACCES. A command that succeeds, or fails with
    // another operating system error, gives false, and any other exception leaves the lambda.
    const auto refused = [&](CZulCmd&& command) {
      try {
        SendAsPeer(command, kLocal, /*hops=*/1);
      } catch (const CZulOSException& exception) {
        return exception.GetType() == Error::OperatingSystem && exception.GetOSErrorValue() == EACCES;
      }
      return false;
    };
    EXPECT_TRUE(refused(CZulReadFileBlockCmd(path, 0)));
    EXPECT_TRUE(refused(CZulWriteFileBlockCmd(path, 0, CZulMemoryBlock("x", 1))));
    EXPECT_TRUE(refused(CZulDeleteFileCmd(path)));
  }
  EXPECT_EQ(ReadFile(outside), "keep me");
  EXPECT_TRUE(IsDirectory(folder));
  EXPECT_TRUE(PathExists(link));
}

TEST_F(FileTransfer, AFailedDownloadLeavesNoLocalFile) {
  const std::string local = ScratchPath("partial");
  RemoteServes();
  const std::string missing = JoinPath(Instance::TransferDirectory(), "tmpgone");
  // The file is missing on the remote side, whose error comes back as that of the download. The
  // local path must not be left behind as an empty or partial file.
  EXPECT_EQ(ErrorOf([&] { CZulFileDownloader(CZulServer::FindServer(kRemote), local, missing).Download(); }),
            Error::OperatingSystem);
  EXPECT_FALSE(PathExists(local));
}

TEST_F(FileTransfer, NothingMovesWithoutARemoteServerOnLine) {
  const std::string local = ScratchPath("local");
  ReplaceFile(local, "abc");
  EXPECT_FALSE(CZulFileUploader(CZulServer::FindServer(kLocal), local).Upload());
  EXPECT_FALSE(CZulFileUploader(CZulServer::NoServer, local).Upload());
  EXPECT_FALSE(CZulFileDownloader(CZulServer::FindServer(kLocal), local, "tmpx").Download());
  // The refused download had this same path as its target and did not empty it.
  EXPECT_EQ(ReadFile(local), "abc");
  EXPECT_EQ(TransferFiles(), "");
}

}  // namespace
}  // namespace zul::test
