/*
 * Checks the limits and the clearing away of transfer files, the files a server makes for a peer's
 * data or a queued save. A raw peer sends the create and write commands itself, and the tests then
 * look at the files directly on disk. Two clearings are covered: at a start, where a file named by
 * a queue entry stays, and during a run, where age decides. File times are set back by hand so
 * that no test has to wait for them.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/objects/CZulFileBlob.h>

#include "platform/File.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"
#include "support/Scratch.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using TransferFiles = PeerServerTest;

constexpr uint32_t kLargestBlob = 10 * 1024 * 1024;
constexpr uint32_t kBlobTooLarge = 93;

// Returns the failure code of the answer, with 0 for success. If no answer comes the result is
// 0xFFFFFFFF, which matches neither code the tests expect.
uint32_t Write(const RawPeer& peer, const std::string& path, uint32_t offset, const std::string& bytes) {
  peer.Send(Command("CZulWriteFileBlockCmdRep", StringField(path) + Little(offset) + BlockField(bytes)));
  const std::optional<RawReply> reply = peer.Answer();
  return reply ? reply->failure : 0xFFFFFFFF;
}

/// Both the time of the last change and that of the last read.
void MakeOlder(const std::string& path, std::chrono::seconds age) {
  const auto then = std::chrono::system_clock::now() - age;
  const timespec time{.tv_sec = std::chrono::system_clock::to_time_t(then), .tv_nsec = 0};
  // utimensat takes the time of the last read first and that of the last change second; both get
  // the same value here, in whole seconds.
  const timespec times[] = {time, time};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // The pattern repeats every 251 bytes, which does not line up with blocks sized by powers of
  // two: byte 256 is 5, not 0. A block put in the wrong place therefore shows.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

/// The path of a new transfer file, made by a peer that names nobody; empty when the server refuses.
std::string Create(const RawPeer& peer) {
  peer.Send(Command("CZulCreateFileCmdRep", ""));
  const std::optional<RawReply> created = peer.Answer();
  // No answer and a refusal both give an empty path.
  if (!created || created->failure != 0) return "";
  return TextOf(created->fields);
}

/// A transfer file that a peer made and wrote, and then left.
std::string LeftByAPeer(const PeerServer& server, const std::string& contents) {
  const RawPeer peer(server.Port());
  const std::string path = Create(peer);
  EXPECT_EQ(Write(peer, path, 0, contents), 0u) << path;
  EXPECT_EQ(ReadFile(path), contents) << path;
  return path;
}

TEST_F(TransferFiles, APeersWriteEndsAtTheLargestBlob) {
  m_B.Start();
  const RawPeer peer(m_B.Port());
  const std::string path = Create(peer);
  ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;

  // The offset is far past the limit, yet offset plus length still fits in 32 bits: 0xFFFF0003.
  EXPECT_EQ(Write(peer, path, 0xFFFF0000, "far"), kBlobTooLarge);
  // 10,485,757 plus 4 ends one byte past the limit of 10,485,760. The file must stay empty, so no
  // part of the block may be written.
  EXPECT_EQ(Write(peer, path, kLargestBlob - 3, "four"), kBlobTooLarge);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  // One byte earlier the write ends exactly at the limit and is accepted. The file then has its
  // full size, although four bytes were sent.
  EXPECT_EQ(Write(peer, path, kLargestBlob - 4, "four"), 0u);
  EXPECT_EQ(std::filesystem::file_size(path), kLargestBlob);
}

/// A file blob whose save waits in the queue, whose entry names its transfer file.
DID SaveWithTheQueueHeld(std::string contents) {
  // Replay is switched off before the save, so that the save stays in the queue.
  CZulRegistry::Set(CZulRegistry::ReplayQueuedCommands, false);
  const AsAdministrator administrator;
  const CZulFileBlob blob(CZulServer::LocalServer, CZulACL::NoACL);
  const std::string source = ScratchPath("source");
  ReplaceFile(source, contents);
  blob.GetDataFromFile(CZulString(source), "Report");
  return blob.GetDataID();
}

std::string ContentsOf(DID did) {
  const AsAdministrator administrator;
  const CZulFileBlob blob(CZulOID::FindOID(CZulServer::GetLocalLID(), did, Scope::FileBlob, /*mustExist=*/true));
  const std::string target = ScratchPath("read");
  blob.SaveDataToFile(CZulString(target));
  // An unreadable file gives an empty string, which cannot pass for the expected pattern.
  return ReadFile(target).value_or("");
}

TEST_F(TransferFiles, AStartRemovesThoseThatNoEntryNames) {
  const DID did = m_B.InClient(SaveWithTheQueueHeld, Pattern(70000));
  const std::string stray = LeftByAPeer(m_B, "left by a peer");
  m_B.Kill();
  // Only its entry keeps the queued save's file.
  for (const auto& file : std::filesystem::directory_iterator(m_B.PathOf("Transfer"))) {
    // Both files get the same age, so age cannot explain why one is removed and the other kept.
    MakeOlder(file.path(), std::chrono::seconds(60));
  }
  m_B.Start();
  EXPECT_FALSE(std::filesystem::exists(stray));
  EXPECT_THAT(m_B.Log(), testing::HasSubstr("Removed transfer files that nothing names: 1."));
  // Comparing inside EXPECT_TRUE keeps 70,000 bytes out of the failure message.
  EXPECT_TRUE(m_B.InClient(ContentsOf, did) == Pattern(70000)) << "the queued save still had its file";
}

TEST_F(TransferFiles, ARunningServerRemovesThoseUnusedForADay) {
  // Set before the start, because a process receives its environment when it is launched.
  setenv("ZUL_TRANSFER_SWEEP_SECONDS", "1", /*replace=*/1);
  m_B.Start();
  const std::string young = LeftByAPeer(m_B, "written an hour ago");
  const std::string old = LeftByAPeer(m_B, "written two days ago");
  // One hour and 48 hours lie on either side of the one-day limit, so a single sweep must remove
  // just the older file.
  MakeOlder(young, std::chrono::hours(1));
  MakeOlder(old, std::chrono::hours(48));
  WaitUntil([&] { return m_B.Log().find("Removed transfer files unused for a day: 1.") != std::string::npos; });
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_TRUE(std::filesystem::exists(young));
}

}  // namespace
}  // namespace zul::test
