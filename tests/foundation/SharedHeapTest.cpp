/*
 * Exercises the shared heap from one process and from several, including some that are killed in
 * the middle of their work. Children act on the same heap at the same addresses, so a pointer can
 * be handed over as a number. Churn supplies the random load and checks the contents of its blocks
 * as it frees them. Shared<T>() gives parent and children a common object for counters and locks.
 * Heap settings are written before the first allocation, which starts the heap.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <zul/foundation/CZulSharedHeap.h>

#include "foundation/Heap.h"
#include "foundation/HeapLifetime.h"
#include "foundation/HeapPoison.h"
#include "foundation/JournaledLock.h"
#include "platform/SettingsStore.h"
#include "support/Shared.h"
#include "support/Test.h"

namespace zul::test {
namespace {

constexpr size_t kMegabyte = 1 << 20;

void SetMachineSetting(const char* name, int32_t value) {
  SettingsStore::Update(SettingsStore::Root::Machine, [&](SettingsStore& store) { store.SetInt("", name, value); });
}

/// Allocates, grows and frees at random, and checks that every block keeps its contents.
class Churn {
 public:
  Churn(unsigned seed, int largestPower) : m_Random(seed), m_LargestPower(largestPower) {}
  // Frees, and thereby checks, whatever is still held, also when an exception unwinds the owner.
  ~Churn() {
    while (!m_Blocks.empty()) Free();
  }

  void Allocate() {
    const size_t size = RandomSize();
    // If malloc raises, the vector has not changed yet, so m_Blocks lists only blocks that exist.
    m_Blocks.push_back({static_cast<char*>(CZulSharedHeap::malloc(size)), size, static_cast<char>(m_Random())});
    std::memset(m_Blocks.back().data, m_Blocks.back().fill, size);
  }

  void Grow() {
    Block& block = Pick();
    const size_t more = RandomSize();
    // A refused realloc raises before data or size is assigned, and the old block stays valid.
    block.data = static_cast<char*>(CZulSharedHeap::realloc(block.data, block.size + more));
    // Only the new tail is filled. The older bytes must have come along with realloc, which Free
    // checks later.
    std::memset(block.data + block.size, block.fill, more);
    block.size += more;
  }

  void Free() {
    const Block& block = Pick();
    EXPECT_TRUE(std::string_view(block.data, block.size) == std::string(block.size, block.fill));
    CZulSharedHeap::free(block.data);
    // Pick has moved the block to the end, so pop_back drops the right one.
    m_Blocks.pop_back();
  }

  /// Holds one block more afterwards, up to `most`.
  void Step(size_t most = SIZE_MAX) {
    // Two blocks in and at least one out. With most = 50 and 50 held, the count rises to 52 and
    // two are freed.
    Allocate();
    Allocate();
    Grow();
    do Free();
    while (m_Blocks.size() > most);
  }

 private:
  struct Block {
    char* data;
    size_t size;
    char fill;
  };

  // Picks the power first, so small sizes are as frequent as large ones. For m_LargestPower = 12
  // the limit runs from 2 to 2 << 11 = 4096, which gives sizes from 0 to 4095.
  size_t RandomSize() { return m_Random() % (size_t{2} << m_Random() % m_LargestPower); }

  // Needs at least one block, since it takes a remainder by their count. The reference holds until
  // the vector changes.
  Block& Pick() {
    std::swap(m_Blocks[m_Random() % m_Blocks.size()], m_Blocks.back());
    return m_Blocks.back();
  }

  std::minstd_rand m_Random;
  int m_LargestPower;
  std::vector<Block> m_Blocks;
};

TEST(SharedHeap, BlocksAreAlignedAndAsLargeAsAsked) {
  // Nothing has been allocated yet, and asking for the size does not start the heap.
  EXPECT_FALSE(CZulSharedHeap::IsStarted());
  EXPECT_EQ(CZulSharedHeap::get_size(), 0);
  for (int size = 0; size < 1100; ++size) {
    void* block = CZulSharedHeap::malloc(size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
    EXPECT_THAT(CZulSharedHeap::get_size(block), testing::AllOf(testing::Ge(size), testing::Le(size + 64)));
  }
  const int local = 0;
  // An address outside the heap gives -1, whereas null gives 0.
  EXPECT_EQ(CZulSharedHeap::get_size(&local), -1);
  EXPECT_EQ(CZulSharedHeap::get_size(nullptr), 0);
}

TEST(SharedHeap, CountsItsCellsInUse) {
  const auto cellsInUse = [] { return TheHeap().cells.GetUsage().cellsInUse; };
  void* first = CZulSharedHeap::malloc(24);
  const size_t before = cellsInUse();
  void* second = CZulSharedHeap::malloc(CellAllocator::kLargestCell);
  void* block = CZulSharedHeap::malloc(CellAllocator::kLargestCell + 1);
  // Only `second` adds a cell: one byte more than kLargestCell is served in another way.
  EXPECT_EQ(cellsInUse(), before + 1);
  CZulSharedHeap::free(first);
  CZulSharedHeap::free(second);
  CZulSharedHeap::free(block);
  EXPECT_EQ(cellsInUse(), before - 1);
}

#ifdef ZUL_POISONS_HEAP
bool IsPoisoned(const void* address) { return __asan_address_is_poisoned(address) != 0; }
#else
// Without the sanitizer nothing counts as poisoned, so the tests that expect poison skip
// themselves first.
bool IsPoisoned(const void* /*address*/) { return false; }
#endif

/// The address sanitizer reports a read of a poisoned byte where it happens.
TEST(SharedHeap, FreeCellsAndThePaddingOfCellsArePoisoned) {
  if (!kPoisonsHeap) GTEST_SKIP() << "Only the address sanitizer's builds poison the heap.";
  // 13 bytes sit in a cell of at least 16, so bytes 13 to 15 are padding. Growing to 16 and
  // shrinking to 2 both stay in the cell and only move the poisoned border.
  auto* cell = static_cast<char*>(CZulSharedHeap::malloc(13));
  EXPECT_FALSE(IsPoisoned(cell));
  EXPECT_FALSE(IsPoisoned(cell + 12));
  EXPECT_TRUE(IsPoisoned(cell + 13));
  EXPECT_TRUE(IsPoisoned(cell + 15));
  EXPECT_EQ(CZulSharedHeap::realloc(cell, 16), cell);
  EXPECT_FALSE(IsPoisoned(cell + 15));
  EXPECT_EQ(CZulSharedHeap::realloc(cell, 2), cell);
  EXPECT_TRUE(IsPoisoned(cell + 2));
  CZulSharedHeap::free(cell);
  EXPECT_TRUE(IsPoisoned(cell));
  EXPECT_TRUE(IsPoisoned(cell + 7));
}

/// Each process has its own map of poisoned bytes, except for the heap's, which they share. Otherwise a cell that one
/// process freed would stay poisoned there after another had taken it again.
TEST(SharedHeap, WhatOneProcessPoisonsOrTakesAgainIsSoForAll) {
  if (!kPoisonsHeap) GTEST_SKIP() << "Only the address sanitizer's builds poison the heap.";
  std::vector<void*> cells;
  for (int i = 0; i < 64; ++i) cells.push_back(CZulSharedHeap::malloc(37));
  const auto freedThere = reinterpret_cast<uintptr_t>(cells.back());
  cells.pop_back();
  InChild(
      [](uintptr_t cell) {
        static_cast<void>(TheHeap());  // a cell from elsewhere comes after the heap
        CZulSharedHeap::free(reinterpret_cast<void*>(cell));
      },
      freedThere);
  EXPECT_TRUE(IsPoisoned(reinterpret_cast<void*>(freedThere)));

  // Now the cells are poisoned by this process, and the child takes one of that size again.
  for (void* cell : cells) CZulSharedHeap::free(cell);
  const auto takenThere = InChild([] {
    auto* cell = static_cast<char*>(CZulSharedHeap::malloc(37));
    std::strcpy(cell, "from the child");
    return reinterpret_cast<uintptr_t>(cell);
  });
  auto* cell = reinterpret_cast<char*>(takenThere);
  EXPECT_FALSE(IsPoisoned(cell + 36));
  EXPECT_TRUE(IsPoisoned(cell + 37));
  EXPECT_STREQ(cell, "from the child");
  CZulSharedHeap::free(cell);
}

TEST(SharedHeap, AbsurdSizesAreRefusedAndLeaveTheBlockAlone) {
  char* block = std::strcpy(static_cast<char*>(CZulSharedHeap::malloc(1000)), "kept");
  // The first two would wrap round if anything were added, the third would become 8 if cut to 32
  // bits, and the last is one megabyte more than the default heap.
  for (const size_t size : {SIZE_MAX, SIZE_MAX - 7, (size_t{1} << 32) + 8, 251 * kMegabyte}) {
    EXPECT_EQ(ErrorOf([&] { CZulSharedHeap::malloc(size); }), Error::SharedHeapExhausted);
    EXPECT_EQ(ErrorOf([&] { CZulSharedHeap::realloc(block, size); }), Error::SharedHeapExhausted);
  }
  EXPECT_STREQ(block, "kept");
}

TEST(SharedHeap, ABlockGrowsIntoItsFreeNeighbourAndFreeBlocksMerge) {
  // Starts the heap, so that the free size is measured on a running one.
  CZulSharedHeap::free(CZulSharedHeap::malloc(1000));
  const int freeAtFirst = CZulSharedHeap::get_free_size();
  void* blocks[] = {CZulSharedHeap::malloc(1000), CZulSharedHeap::malloc(1000), CZulSharedHeap::malloc(1000)};
  EXPECT_EQ(CZulSharedHeap::realloc(blocks[0], 10), blocks[0]);
  EXPECT_EQ(CZulSharedHeap::realloc(blocks[2], 50'000), blocks[2]);
  // 1000 + 1000 + 50'000: the first block still counts as 1000 after shrinking to 10.
  EXPECT_EQ(CZulSharedHeap::get_size(), 52'000);
  // The middle block goes last and has to merge with free space on both sides.
  for (const int which : {0, 2, 1}) CZulSharedHeap::free(blocks[which]);
  EXPECT_EQ(CZulSharedHeap::get_free_size(), freeAtFirst);
  EXPECT_EQ(CZulSharedHeap::get_overhead(), 0);
}

TEST(SharedHeap, SettingsCountWithinTheirBounds) {
  struct Case {
    int32_t megabytes, base, expectedMegabytes, expectedBase;
  };
  // A value out of bounds gives way to its default, each on its own: the last row keeps its size
  // of 100 but not its base.
  for (const Case& row : {Case{0, 0, 250, 0x4000'0000}, Case{600, -1, 250, 0x4000'0000},
                          Case{120, 0x5000'0000, 120, 0x5000'0000}, Case{100, 0x2000'0000, 100, 0x4000'0000}}) {
    SetMachineSetting("Heap size", row.megabytes);
    SetMachineSetting("Heap base address", row.base);
    InChild(
        [](Case expected) {
          // Starts the heap with the settings just written. This process never allocates, so each
          // row's heap ends with its child.
          CZulSharedHeap::malloc(1);
          const char* base = reinterpret_cast<char*>(static_cast<uintptr_t>(expected.expectedBase));
          const char* end = base + expected.expectedMegabytes * kMegabyte;
          EXPECT_TRUE(CZulSharedHeap::IsSharedPointer(base) && CZulSharedHeap::IsSharedPointer(end - 1));
          EXPECT_FALSE(CZulSharedHeap::IsSharedPointer(base - 1) || CZulSharedHeap::IsSharedPointer(end));
        },
        row);
    // The size in effect is written back, so 0 and 600 both read 250 afterwards.
    EXPECT_EQ(SettingsStore::Read(SettingsStore::Root::Machine).GetInt("", "Heap size"), row.expectedMegabytes);
  }
}

TEST(SharedHeap, ProcessesThatChurnUntilItIsFullLeaveItWhole) {
  SetMachineSetting("Heap size", 100);
  // Starts the heap here, so that it outlasts the children and can be examined.
  CZulSharedHeap::free(CZulSharedHeap::malloc(1));
  const auto fill = [](unsigned seed) {
    // Lives through all the rounds, so later ones begin with the blocks already held.
    Churn churn(seed, /*largestPower=*/18);
    for (int round = 0; round < 50; ++round) {
      const auto untilFull = [&] {
        for (;;) churn.Step();
      };
      EXPECT_EQ(ErrorOf(untilFull), Error::SharedHeapExhausted);
    }
  };
  std::vector<Child<>> children;
  for (unsigned seed = 1; seed <= 4; ++seed) children.push_back(Spawn(fill, seed));
  for (auto& child : children) child.Wait();

  EXPECT_EQ(CZulSharedHeap::get_page_overhead(), 0);
  EXPECT_GT(CZulSharedHeap::get_free_pages(), 0);
  // 99 of 100 megabytes in one block can be had only if the freed pages have merged again.
  EXPECT_NO_THROW(CZulSharedHeap::malloc(99 * kMegabyte));
}

TEST(SharedHeap, WhatAKilledProcessHadNotCommittedIsUndone) {
  struct Guarded {
    JournaledLock lock;
    int committed = 0;
    int pending = 0;
  };
  Guarded& guarded = Shared<Guarded>();
  auto victim = Spawn([] {
    Guarded& own = Shared<Guarded>();
    JournaledLock::Guard guard(own.lock);
    guard.Set(own.committed, 1);
    guard.Commit();
    guard.Set(own.pending, 2);
    // A second write to the same field: undoing must lead back to 0, not to 2.
    guard.Set(own.pending, 3);
    Reach("half way");
    WaitForever();
  });
  Await("half way");
  victim.Kill();
  // The first guard after the death takes over the lock and undoes the open changes. It ends with
  // the statement, so the next one finds an ordinary lock.
  EXPECT_TRUE(JournaledLock::Guard(guarded.lock).IsInherited());
  EXPECT_FALSE(JournaledLock::Guard(guarded.lock).IsInherited());
  EXPECT_EQ(guarded.committed, 1);
  EXPECT_EQ(guarded.pending, 0);
}

TEST(SharedHeap, AProcessKilledInTheAllocatorHarmsNobody) {
  auto& steps = Shared<std::atomic<int>>();
  Churn survivor(/*seed=*/1, /*largestPower=*/12);
  for (unsigned seed = 2; seed < 60; ++seed) {
    steps = 0;
    auto victim = Spawn(
        [](unsigned ownSeed) {
          for (Churn churn(ownSeed, /*largestPower=*/12);; ++Shared<std::atomic<int>>()) churn.Step(/*most=*/50);
        },
        seed);
    // Lets the victim get well into its work, so the kill can strike at any point of an allocation
    // or a free.
    WaitUntil([&] { return steps > 100; });
    victim.Kill();
    // Would hang on a lock left behind, and checks the survivor's blocks against damage.
    for (int step = 0; step < 300; ++step) survivor.Step(/*most=*/500);
  }
  EXPECT_GT(CZulSharedHeap::get_free_size(), 200 * int{kMegabyte});
  EXPECT_FALSE(HeapLifetime::HasEnded());
}

}  // namespace
}  // namespace zul::test
