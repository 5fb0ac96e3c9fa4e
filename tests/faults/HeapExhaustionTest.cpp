#include <cstring>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulAPI.h>
#include <zul/servers/CZulServer.h>

#include "faults/SmallDisk.h"
#include "platform/SettingsStore.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

constexpr uint32_t kMegabyte = 1 << 20;
constexpr int32_t kHeapMegabytes = 100;
constexpr uint32_t kSmallShmKilobytes = 48 * 1024;

const CZulServer& local = CZulServer::LocalServer;

/// Takes blocks, each smaller than the last, until not even 8 bytes are left, and writes each whole. Releases them
/// when told to, and gives how much they were.
size_t FillAndHold() {
  std::vector<CZulMemoryBlock> blocks;
  size_t taken = 0;
  for (uint32_t size = kMegabyte; size >= 8; size /= 2) {
    for (;;) {
      std::optional<CZulMemoryBlock> block;
      const std::optional<Error> error = ErrorOf([&] { block.emplace(size); });
      if (error) {
        EXPECT_EQ(error, Error::SharedHeapExhausted);
        break;
      }
      std::memset(block->GetData(), 0xAB, size);
      blocks.push_back(*block);
      taken += size;
    }
  }
  Reach("full");
  Await("let go");
  blocks.clear();
  Reach("freed");
  return taken;
}

/// Some ordinary work, each step of which either works or is refused for lack of heap: gives the refusals.
std::vector<Error> Work(int round) {
  std::vector<Error> refusals;
  const auto step = [&](auto action) {
    if (const std::optional<Error> error = ErrorOf(action)) refusals.push_back(*error);
  };
  const std::string name = "Round " + std::to_string(round);
  std::optional<CZulContact> contact;
  step([&] { contact.emplace(local, CZulACL::NoACL); });
  if (contact) {
    step([&] { contact->SetCompany(CZulString(name.c_str())); });
    step([&] { EXPECT_EQ(contact->GetCompany().ToUtf8(), name); });
  }
  step([&] { LocalType(name.c_str(), Scope::StringType); });
  return refusals;
}

/// A client that starts while the heap is full, and works if it can.
std::vector<Error> StartAndWork() {
  if (const std::optional<Error> error = ErrorOf(CZulAPI::Start)) return {*error};
  std::vector<Error> refusals;
  if (const std::optional<Error> error = ErrorOf([&] {
        const AsAdministrator administrator;
        refusals = Work(4);
      })) {
    refusals.push_back(*error);
  }
  CZulAPI::Stop();
  return refusals;
}

CZulContact Contact(DID did) {
  return CZulContact(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true));
}

DID MakeContact() {
  const AsAdministrator administrator;
  const CZulContact contact(local, CZulACL::NoACL);
  contact.SetCompany("Before");
  return contact.GetDataID();
}

std::string CompanyOf(DID did) {
  const AsAdministrator administrator;
  return Contact(did).GetCompany().ToUtf8();
}

/// Logged in before the heap fills: works while it is full, and again once it has room. Reaches "renamed" when it
/// could rename the contact while the heap was full.
std::pair<std::vector<Error>, std::vector<Error>> WorkWhileFullAndAfter(DID did) {
  const AsAdministrator administrator;
  EXPECT_THAT(Work(0), testing::IsEmpty());
  Reach("ready");
  Await("full");
  std::vector<Error> whileFull = Work(1);
  if (const std::optional<Error> error = ErrorOf([&] { Contact(did).SetCompany("During"); })) {
    whileFull.push_back(*error);
  } else {
    Reach("renamed");
  }
  Reach("tried");
  Await("freed");
  return {whileFull, Work(2)};
}

/// Takes a block of a megabyte and frees it, which leaves the heap with storage reserved that nothing has touched yet.
void ReserveAhead() { const CZulMemoryBlock block(kMegabyte); }

/// Takes blocks small enough to be cells, and writes each whole, until the heap refuses. Gives how many it took.
size_t TakeCellsUntilRefused() {
  constexpr uint32_t kSize = 100;
  std::vector<CZulMemoryBlock> blocks;
  for (;;) {
    std::optional<CZulMemoryBlock> block;
    if (const std::optional<Error> error = ErrorOf([&] { block.emplace(kSize); })) {
      EXPECT_EQ(error, Error::SharedHeapExhausted);
      return blocks.size();
    }
    std::memset(block->GetData(), 0xAB, kSize);
    blocks.push_back(*block);
  }
}

class HeapExhaustion : public ServerTest {
 protected:
  HeapExhaustion() {
    SettingsStore::Update(SettingsStore::Root::Machine,
                          [](SettingsStore& store) { store.SetInt("", "Heap size", kHeapMegabytes); });
  }

  void FillWhileWorking() {
    const DID did = InClient(MakeContact);
    auto worker = SpawnClient(WorkWhileFullAndAfter, did);
    Await("ready");
    auto filler = SpawnClient(FillAndHold);
    Await("full");
    Await("tried");
    EXPECT_THAT(InChild(m_Server.GetEnvironment(), StartAndWork), testing::Each(Error::SharedHeapExhausted));
    Reach("let go");
    const size_t taken = filler.Wait();
    const auto [whileFull, after] = worker.Wait();
    EXPECT_THAT(whileFull, testing::AllOf(testing::Not(testing::IsEmpty()), testing::Each(Error::SharedHeapExhausted)));
    EXPECT_THAT(after, testing::IsEmpty());

    // What the clients held is free again, and what the heap refused has not half happened.
    EXPECT_GT(InClient(FillAndHold), taken - kMegabyte);
    const std::string company = Reached("renamed") ? "During" : "Before";
    EXPECT_EQ(InClient(CompanyOf, did), company);
    KillServer();
    EXPECT_EQ(InClient(CompanyOf, did), company);
    RestartServer();
  }
};

TEST_F(HeapExhaustion, AFullHeapRefusesWhatNeedsMoreAndAllWorksOnceItIsFreed) { FillWhileWorking(); }

// Space is reserved before it is handed out, so a heap larger than its file system ends as a full heap does, and
// nobody meets SIGBUS.
TEST_F(HeapExhaustion, AFullSharedMemoryFileSystemIsAFullHeap) {
  if (const auto refusal = MountSmallDisk("/dev/shm", kSmallShmKilobytes)) GTEST_SKIP() << *refusal;
  FillWhileWorking();
}

// Storage that the heap reserved before the file system filled up serves cells afterwards. Under the address
// sanitizer, poisoning a cell writes to the map of poisoned bytes, which therefore has its storage reserved with the
// heap's own.
TEST_F(HeapExhaustion, StorageReservedBeforeTheFileSystemFilledServesCellsAfterwards) {
  if (const auto refusal = MountSmallDisk("/dev/shm", kSmallShmKilobytes)) GTEST_SKIP() << *refusal;
  InClient(ReserveAhead);
  FillDisk("/dev/shm/filler");
  EXPECT_GT(InClient(TakeCellsUntilRefused), kMegabyte / 2 / 100);
}

}  // namespace
}  // namespace zul::test
