/*
 * Tests how long the shared heap lives: as long as some process uses it, unless its server dies or
 * it is given up. Child processes play server, client and newcomer, and they signal how far they
 * are, as the parent must not act too early. A slot named "mark" tells whether a process sees the
 * same heap as the one that made the slot.
 */
#include <sys/mman.h>
#include <sys/stat.h>

#include <zul/foundation/CZulList.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulString.h>

#include "foundation/Heap.h"
#include "foundation/HeapLifetime.h"
#include "foundation/Messages.h"
#include "platform/Event.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "support/Shared.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

std::string HeapPath() { return Instance::SharedPathOf("heap"); }

bool Claim() { return HeapLifetime::ClaimForServer(); }
void Mark() { CZulSharedHeap::CreateSlot("mark", /*lock=*/false); }
// A new heap has no such slot, so false means that the caller got another heap than the marked
// one.
bool IsMarked() { return CZulSharedHeap::OpenSlot("mark", /*lock=*/false) != nullptr; }

void Serve() {
  ASSERT_TRUE(HeapLifetime::ClaimForServer());
  EXPECT_TRUE(HeapLifetime::IsServerAlive());
  // Never released: whoever asks for this mutex waits until the server is dead.
  Shared<CZulMutex>().AttainWriteLock();
  Mark();
  Reach("serving");
  WaitForever();
}

TEST(HeapLifetime, AListOutlivesTheProcessThatPublishedIt) {
  // Attaches this process first. Otherwise the heap would end with the first child, and the second
  // would find no list.
  TheHeap();
  InChild([] {
    auto* list = ::new (CZulSharedHeap::malloc(sizeof(CZulList<CZulString>))) CZulList<CZulString>;
    list->push_back("first");
    list->push_back("Zoë");
    CZulSharedHeap::SetSlot(CZulSharedHeap::CreateSlot("list", /*lock=*/false), list);
  });
  InChild([] {
    void* slot = CZulSharedHeap::OpenSlot("list", /*lock=*/false);
    ASSERT_NE(slot, nullptr);
    auto* list = static_cast<CZulList<CZulString>*>(CZulSharedHeap::GetSlot(slot));
    list->push_back("third");
    EXPECT_THAT(Dumped(*list), testing::ContainsRegex("first.*Zoë.*third"));
    // The elements must be released before the storage of the list itself, so the destructor runs
    // first.
    std::destroy_at(list);
    CZulSharedHeap::free(list);
  });
}

TEST(HeapLifetime, ItEndsWithItsLastProcessHoweverThatEnds) {
  auto child = Spawn([] {
    Mark();
    Reach("marked");
    WaitForever();
  });
  Await("marked");
  EXPECT_TRUE(InChild(IsMarked));
  EXPECT_FALSE(InChild(OtherInstance("other"), IsMarked));
  // Asked again, since the process of the other instance has ended meanwhile and must not have
  // taken this heap with it.
  EXPECT_TRUE(InChild(IsMarked));
  // A killed process cannot tidy up. The next one still gets an unmarked heap, and the file is
  // gone once that one has ended as well.
  child.Kill();
  EXPECT_FALSE(InChild(IsMarked));
  EXPECT_FALSE(PathExists(HeapPath()));
}

TEST(HeapLifetime, WhenTheServerDiesWaitersGetAnErrorAndNewcomersANewHeap) {
  EXPECT_FALSE(HeapLifetime::IsServerAlive() || HeapLifetime::HasEnded());
  auto server = Spawn(Serve);
  Await("serving");
  EXPECT_TRUE(HeapLifetime::IsServerAlive());
  EXPECT_FALSE(InChild(Claim));

  server.Kill();
  EXPECT_TRUE(HeapLifetime::HasEnded());
  // The dead server still holds the write lock, so without the error this would wait forever. The
  // same goes for the event below, which nobody sets.
  EXPECT_EQ(ErrorOf([] { Shared<CZulMutex>().AttainReadLock(); }), Error::LocalConnectionBroken);
  Event never;
  EXPECT_EQ(ErrorOf([&] { HeapLifetime::Wait(never); }), Error::LocalConnectionBroken);
  // This process is still attached to the ended heap and cannot serve from it, while a new process
  // gets a fresh heap and can.
  EXPECT_FALSE(HeapLifetime::ClaimForServer());
  EXPECT_FALSE(InChild(IsMarked));
  EXPECT_TRUE(InChild(Claim));
}

TEST(HeapLifetime, AHeapThatWasGivenUpIsReplacedButItsServerMustEndFirst) {
  auto server = Spawn(Serve);
  Await("serving");
  HeapLifetime::GiveUp();
  EXPECT_FALSE(InChild(IsMarked));
  // Newcomers already have a new heap, but the old server still runs, and there may not be two.
  EXPECT_FALSE(InChild(Claim));
  server.Kill();
  EXPECT_TRUE(InChild(Claim));
}

TEST(HeapLifetime, AProcessThatCannotAttachEndsWithTheCode) {
  const auto attach = [](bool addressTaken) {
    SetMessageHook([](const Message& message) { return Reach(std::string(message.title)), false; });
    void* base = reinterpret_cast<void*>(0x4000'0000);
    // Occupies the address, so that the heap cannot be mapped there. MAP_FIXED_NOREPLACE fails
    // instead of replacing a mapping that is already present.
    if (addressTaken) mmap(base, 1, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    TheHeap();
  };
  Mark();
  EXPECT_EQ(Spawn(attach, true).Join(), 43);
  EXPECT_TRUE(Reached("Tolvex Kindrel Exception"));

  ASSERT_NE(TheHeap().label.build, HeapLabel::BuildId{});
  // One changed bit makes the child take the heap for that of another build. The same operation
  // afterwards restores the label, which the last check confirms.
  TheHeap().label.build[0] ^= 1;
  EXPECT_EQ(Spawn(attach, false).Join(), 45);
  TheHeap().label.build[0] ^= 1;
  EXPECT_TRUE(InChild(IsMarked));

  // Access for all users on the heap's file is reason enough not to attach.
  ASSERT_EQ(chmod(HeapPath().c_str(), ACCESSPERMS), 0);
  EXPECT_EQ(Spawn(attach, false).Join(), 42);
}

}  // namespace
}  // namespace zul::test
