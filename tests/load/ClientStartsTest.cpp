#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulContact.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/Keywords.h>

#include "foundation/Heap.h"
#include "platform/Process.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ClientStarts = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

constexpr const char* kUser = "Brief";
constexpr const char* kPassword = "Seven Silent Herons";
/// Enough for the server's pools and caches to reach their size.
constexpr int kWarmUp = 20;
// What CI runs; docs/testing.md gives the knob for the long form. A sanitizer keeps freed memory in quarantine and
// makes each start slower, so there fewer clients come and go, and the server's private memory is not compared.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kStarts = 60;
constexpr bool kPrivateMemoryCounts = false;
#else
constexpr int kStarts = 200;
constexpr bool kPrivateMemoryCounts = true;
#endif

/// A short life of a client: it listens, logs in, makes a contact, changes and reads it, changes a contact that stays,
/// queries, deletes its contact and logs out.
void Visit(DID kept) {
  Listener listener(Notification::All, /*polled=*/false);
  ASSERT_FALSE(CZulSession::Login(kUser, kPassword).IsNull());
  const CZulContact contact(local, CZulACL::NoACL);
  contact.SetLastName("Visitor");
  contact.ReplaceKeyword(CZulIntKeyword(Predefined::Priority, 2, local));
  EXPECT_EQ(contact.GetLastName(), "Visitor");
  const CZulContact regular(CZulObject::FindObject(local.GetServerLID(), kept, /*mustExist=*/true));
  regular.ReplaceKeyword(CZulIntKeyword(Predefined::Priority, static_cast<int>(contact.GetDataID() % 5), local));
  CZulQuery contacts("contacts [_Last_Name = 'Regular']", local);
  EXPECT_EQ(contacts.Execute().size(), 1U);
  contact.Delete();
  listener.AwaitCallbacks();
  EXPECT_TRUE(CZulSession::Logout());
}

DID MakeUserAndRegular() {
  MakeTrustedUser(kUser, kPassword);
  EXPECT_FALSE(CZulSession::Login(kUser, kPassword).IsNull());
  const CZulContact regular(local, CZulACL::NoACL);
  regular.SetLastName("Regular");
  return regular.GetDataID();
}

/// What the server holds: its cells and blocks in the shared heap, and in its own process its private memory, open
/// files and threads.
struct Holdings {
  /// Cells in use for each size of cell.
  std::vector<std::pair<size_t, size_t>> cellsBySize;
  size_t blockBytes = 0;
  size_t privateKilobytes = 0;
  size_t files = 0;
  size_t threads = 0;
};

std::pair<std::vector<std::pair<size_t, size_t>>, size_t> HeapInUse() {
  Heap& heap = TheHeap();
  return {heap.cells.GetCellsInUseBySize(), heap.blocks.GetUsage().used};
}

/// A field of /proc/<id>/status, in its own unit.
size_t StatusField(uint32_t process, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(name + ":")) return std::stoul(line.substr(name.size() + 1));
  }
  ADD_FAILURE() << name << " is not in the status of process " << process;
  return 0;
}

size_t Cells(const Holdings& holdings) {
  size_t cells = 0;
  for (const auto& [size, count] : holdings.cellsBySize) cells += count;
  return cells;
}

Holdings HoldingsOf(TestServer& server) {
  Holdings holdings;
  std::tie(holdings.cellsBySize, holdings.blockBytes) = server.InClient(HeapInUse);
  holdings.privateKilobytes = StatusField(server.Id(), "RssAnon");
  holdings.threads = StatusField(server.Id(), "Threads");
  const std::filesystem::directory_iterator files("/proc/" + std::to_string(server.Id()) + "/fd");
  holdings.files = std::distance(begin(files), end(files));
  return holdings;
}

/// The sizes of cell that have more cells in use than before.
size_t SizesThatGrew(const Holdings& before, const Holdings& after) {
  size_t grown = 0;
  for (const auto& [size, count] : after.cellsBySize) {
    const auto earlier = std::ranges::find(before.cellsBySize, size, &std::pair<size_t, size_t>::first);
    if (earlier == before.cellsBySize.end() || earlier->second < count) ++grown;
  }
  return grown;
}

bool HoldsNoMore(const Holdings& now, const Holdings& before) {
  return Cells(now) <= Cells(before) &&
         now.blockBytes <= before.blockBytes + CellAllocator::kPageSize * SizesThatGrew(before, now) &&
         now.files <= before.files && now.threads <= before.threads;
}

/// The server gives back what a departed client held soon after it has gone, not at once, so this reads its holdings
/// a few times when they are above `before`.
Holdings SettledHoldingsOf(TestServer& server, const Holdings& before) {
  constexpr int kReadings = 20;
  Holdings now = HoldingsOf(server);
  for (int reading = 1; reading < kReadings && !HoldsNoMore(now, before); ++reading) now = HoldingsOf(server);
  return now;
}

int Starts() {
  const std::optional<std::string> starts = EnvironmentVariable("ZUL_CLIENT_STARTS");
  return starts ? std::stoi(*starts) : kStarts;
}

// Whatever a client takes in the server, its departure gives back: after a warm-up, further clients that come and go
// leave the server's shared cells, blocks, files and threads as they were, and its private memory within a few pages.
TEST_F(ClientStarts, LeaveNothingBehindInTheServer) {
  const DID regular = InClient(MakeUserAndRegular);
  for (int start = 0; start < kWarmUp; ++start) InClient(Visit, regular);
  const Holdings before = HoldingsOf(m_Server);
  const int starts = Starts();
  for (int start = kWarmUp; start < starts; ++start) InClient(Visit, regular);
  const Holdings after = SettledHoldingsOf(m_Server, before);
  // A cell may change its size as a list of the server's grows, so only the number of cells must stay; and a size of
  // cell that has more in use than before may have taken a page more.
  EXPECT_LE(Cells(after), Cells(before)) << "sizes of cell with their cells in use: "
                                         << testing::PrintToString(before.cellsBySize) << " before, "
                                         << testing::PrintToString(after.cellsBySize) << " after";
  EXPECT_LE(after.blockBytes, before.blockBytes + CellAllocator::kPageSize * SizesThatGrew(before, after))
      << "bytes in blocks, of which pages of cells are some";
  EXPECT_LE(after.files, before.files);
  EXPECT_LE(after.threads, before.threads);
  if (kPrivateMemoryCounts) {
    EXPECT_LE(after.privateKilobytes, before.privateKilobytes + 256) << "kilobytes of the server's own memory";
  }
}

// What a process keeps for itself alone, such as the list of every null handle, stays out of the shared heap.
TEST_F(ClientStarts, OneThatReadsAnEmptyListLeavesNoCell) {
  const auto emptyList = [] { EXPECT_TRUE(CZulACL::NoACL.GetOwner().IsNull()); };
  InClient(emptyList);
  const Holdings before = HoldingsOf(m_Server);
  InClient(emptyList);
  EXPECT_LE(Cells(SettledHoldingsOf(m_Server, before)), Cells(before));
}

}  // namespace
}  // namespace zul::test
