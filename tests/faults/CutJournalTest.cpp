#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "faults/SmallDisk.h"
#include "platform/File.h"
#include "servers/Journal.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

constexpr int kEntries = 4;
constexpr uint32_t kCutsDiskKilobytes = 1024;
/// Where the first entry begins: after the stream header, the version of the records in a cache, and the list's
/// token and count.
constexpr size_t kCacheStart = 29;
constexpr size_t kLogStart = 21;

/// An object with that company, in one insert.
DID Store(const CZulServer& server, const std::string& company) {
  CZulTempObjectTemplate<CZulObject> draft(Scope::Object, server, CZulACL::NoACL);
  draft.AddKeywordP(CZulStringKeyword(CZulKeyword::Predefined::Company, CZulString(company.c_str()), server));
  return CZulObject(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false).GetDataID();
}

std::string Queued(int number) { return "Queued " + std::to_string(number); }
std::string Logged(int number) { return "Logged " + std::to_string(number); }

/// On A, with B known but off line: objects of A that stay queued, and objects of B that are logged for it. Gives the
/// paths of the two files.
std::pair<std::string, std::string> QueueAndLog(LID lidB) {
  const AsAdministrator administrator;
  CZulRegistry::Set(CZulRegistry::ReplayQueuedCommands, false);
  for (int number = 1; number <= kEntries; ++number) {
    Store(CZulServer::LocalServer, Queued(number));
    Store(Server(lidB), Logged(number));
  }
  return {Journal::PathFor(JournalKind::Cache, CZulServer::GetLocalLID()), Journal::PathFor(JournalKind::Log, lidB)};
}

/// The entries' bytes, as docs/formats.md lays them out: each is its class token, its size (4) and its own bytes.
std::vector<std::string> EntriesOf(const std::string& file, size_t start) {
  std::vector<std::string> entries;
  for (size_t at = start; at + 8 <= file.size();) {
    uint32_t size = 0;
    std::memcpy(&size, file.data() + at + 4, sizeof size);
    entries.push_back(file.substr(at, 8 + size));
    at += 8 + size;
  }
  return entries;
}

/// For each length from 0 to the whole, how many entries a start recovers from the file cut there. Each must be
/// the one that stood there.
std::vector<size_t> RecoverEveryCut(const std::string& file, bool isCache, const std::string& path) {
  const JournalKind kind = isCache ? JournalKind::Cache : JournalKind::Log;
  const std::vector<std::string> entries = EntriesOf(file, isCache ? kCacheStart : kLogStart);
  std::vector<size_t> recovered;
  for (size_t size = 0; size <= file.size(); ++size) {
    ReplaceFile(path, file.substr(0, size));
    const Journal journal(kind, path);
    recovered.push_back(journal.Size());
    for (size_t i = 0; i < journal.Size() && i < entries.size(); ++i) {
      EXPECT_EQ(EncodeEntry(journal.At(i)), entries[i]) << "entry " << i << " of a cut at " << size;
    }
    EXPECT_EQ(RemoveFile(path + ".kept1"), size < file.size()) << size;
  }
  return recovered;
}

/// The number of whole entries before each length.
std::vector<size_t> WholeBeforeEachCut(const std::string& file, size_t start) {
  std::vector<size_t> whole(file.size() + 1, 0);
  size_t end = start;
  size_t count = 0;
  for (const std::string& entry : EntriesOf(file, start)) {
    for (size_t size = end; size < end + entry.size(); ++size) whole[size] = count;
    end += entry.size();
    ++count;
  }
  std::fill(whole.begin() + static_cast<ptrdiff_t>(end), whole.end(), count);
  return whole;
}

std::string CutAfter(const std::string& file, size_t start, int whole, size_t more) {
  size_t end = start;
  const std::vector<std::string> entries = EntriesOf(file, start);
  for (int i = 0; i < whole; ++i) end += entries[i].size();
  return file.substr(0, end + more);
}

class CutJournals : public PeerServerTest {
 protected:
  /// A's first run for B reads the copy, and so writes the queue, held or not: it is made while B is up, and what
  /// it queued is written before the queue is held.
  CutJournals() {
    m_B.Start();
    m_A.InClient(
        [](uint16_t port) {
          const CZulSystemUserScope systemUser;
          const CZulServer b = CZulTCPIPServer("B", kLoopback, port);
          b.LoadRemoteTables(/*force=*/true);
          b.CacheRemoteObjects();
          b.SetSyncInterval(1);
        },
        m_B.Port());
    m_A.AwaitWritten();
    m_B.Stop();
    std::tie(m_CachePath, m_LogPath) = m_A.InClient(QueueAndLog, m_B.Lid());
    m_A.Kill();
    m_Cache = ReadFile(m_CachePath).value();
    m_Log = ReadFile(m_LogPath).value();
  }

  void SetUp() override {
    ASSERT_EQ(EntriesOf(m_Cache, kCacheStart).size(), size_t{kEntries});
    ASSERT_EQ(EntriesOf(m_Log, kLogStart).size(), size_t{kEntries});
  }

  Rows Companies(const TestServer& server, const char* prefix) const {
    return server.Query(std::string("select _Company from ZULObjects where _Company like '") + prefix +
                        "%' order by _Company");
  }

  std::string m_CachePath;
  std::string m_LogPath;
  std::string m_Cache;
  std::string m_Log;
};

TEST_F(CutJournals, EveryCutGivesTheWholeEntriesBeforeIt) {
  // Each length costs a few syncs, which are free on a tmpfs where the test may mount one.
  const std::string directory = ScratchPath("cuts");
  if (MountSmallDisk(directory, kCutsDiskKilobytes)) MakeDirectories(directory);
  const std::string path = JoinPath(directory, "cut.log");
  EXPECT_EQ(InChild(RecoverEveryCut, m_Cache, true, path), WholeBeforeEachCut(m_Cache, kCacheStart));
  EXPECT_EQ(InChild(RecoverEveryCut, m_Log, false, path), WholeBeforeEachCut(m_Log, kLogStart));
}

// Cuts that grow, so that each start adds to what the last one wrote: in the header, in the first entry, in the
// second, and one byte short of the whole file.
TEST_F(CutJournals, AServerStartsOnACutQueueAndWritesItsWholeEntries) {
  const struct {
    size_t length;
    int whole;
  } kCuts[] = {{10, 0},
               {CutAfter(m_Cache, kCacheStart, 0, 3).size(), 0},
               {CutAfter(m_Cache, kCacheStart, 1, 7).size(), 1},
               {m_Cache.size() - 1, kEntries - 1}};
  Rows expected;
  for (const auto& cut : kCuts) {
    ReplaceFile(m_CachePath, m_Cache.substr(0, cut.length));
    while (static_cast<int>(expected.size()) < cut.whole)
      expected.push_back(Queued(static_cast<int>(expected.size()) + 1));
    m_A.Start();
    EXPECT_EQ(Companies(m_A, "Queued"), expected) << "cut at " << cut.length;
    m_A.Kill();
  }
  EXPECT_NE(m_A.InClient([] {
    const AsAdministrator administrator;
    return Store(CZulServer::LocalServer, "After");
  }),
            0u);
}

TEST_F(CutJournals, AServerStartsOnACutLogAndSendsItsWholeEntries) {
  ReplaceFile(m_LogPath, CutAfter(m_Log, kLogStart, 2, 5));
  m_A.Start();
  m_B.Start();
  WaitUntil([&] { return std::filesystem::file_size(m_LogPath) == kEmptyLogBytes; });
  m_B.Stop();
  EXPECT_EQ(Companies(m_B, "Logged"), (Rows{Logged(1), Logged(2)}));
}

}  // namespace
}  // namespace zul::test
