/*
 * Attaches a process to the instance's shared heap, tracks whether that heap still has a living
 * server, and clears up after processes that die. The first use runs Attach, which joins the heap
 * in the shared memory or formats a new one under the door flag, and sets heapMemory before
 * attachedHeap is published. The label's phase then moves from AwaitingServer to Served to Ended
 * and never back; a server's sudden death shows only in its lowered flag, so waiters poll for it.
 */
#include "foundation/HeapLifetime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <zul/foundation/CZulException.h>

#include "foundation/Heap.h"
#include "foundation/HeapPoison.h"
#include "foundation/Messages.h"
#include "platform/Event.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/LibraryImage.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "platform/SharedMemory.h"

namespace zul {

constinit std::atomic<Heap*> attachedHeap = nullptr;

namespace {

using Phase = HeapLabel::Phase;

/// Raised by one process at a time, while it joins or leaves.
constexpr SharedMemory::Flag kDoorFlag = 0;
// Raised by each process on the heap. Memory whose flag no other process raises is taken as left
// over.
constexpr SharedMemory::Flag kUserFlag = 1;
constexpr SharedMemory::Flag kServerFlag = 2;

constexpr uint32_t kMegabyte = 1 << 20;

/// A setting that counts only within its bounds.
struct BoundedSetting {
  const char* name;
  int32_t lowest;
  int32_t highest;
  int32_t standard;

  // A value out of bounds counts as unset and is not clamped: a heap size of 600 gives 250, not
  // 500.
  int32_t In(const SettingsStore& store) const {
    const int32_t value = store.GetInt("", name).value_or(standard);
    return value >= lowest && value <= highest ? value : standard;
  }
};

constexpr BoundedSetting kMegabytes{"Heap size", 100, 500, 250};
constexpr BoundedSetting kBase{"Heap base address", 0x0001'0000, 0x7FFE'FFFF, 0x4000'0000};
constexpr int32_t kMegabytesLessPerTry = 25;

constexpr const char* kNoPoisonMap = "The sanitizer's map of the shared heap cannot be shared at its address.";

struct StartFailure {
  Error code;
  std::string reason;
};

/// Never destroyed: the heap is used until the very end of the process.
constinit SharedMemory* heapMemory = nullptr;
// Set only in the server's process, from its claim to its release. It holds the lock on
// server.lock and tells HasEnded that the missing server flag is this process's own.
constinit std::atomic<File*> serverClaim = nullptr;

HeapLabel::BuildId ThisBuild() {
  HeapLabel::BuildId id = {};
  LibraryBuildId().copy(id.data(), id.size());
  return id;
}

void CheckLibrary() {
  if (!LibraryIsAtItsAddress()) throw StartFailure{Error::SharedHeapMapping, "The library is not at its own address."};
  if (const auto symbol = SymbolCopiedByProgram()) {
    throw StartFailure{Error::SharedHeapMapping, "Compile the program with -fPIC: it has its own copy of " + *symbol};
  }
}

/// Only for the user's information, since a joining process goes by the label.
void RecordGeometry(const SettingsStore& settings, int32_t base, int32_t megabytes) {
  if (settings.GetInt("", kBase.name) == base && settings.GetInt("", kMegabytes.name) == megabytes) return;
  try {
    SettingsStore::Update(SettingsStore::Root::Machine, [&](SettingsStore& store) {
      store.SetInt("", kBase.name, base);
      store.SetInt("", kMegabytes.name, megabytes);
    });
  } catch (const std::system_error&) {
    // Settings that cannot be written are no reason to go without a heap.
  }
}

Heap* Format(SharedMemory& memory, void* address, uint32_t size) {
  memory.Resize(size + PoisonMapSize(size));
  // Enough for the Heap object and the allocator's first step, so that constructing it below finds
  // storage under it.
  constexpr size_t kReservedAtFirst = sizeof(Heap) + BlockAllocator::kReserveStep;
  if (!memory.Reserve(0, kReservedAtFirst) || !ReservePoisonMap(memory, size, 0, kReservedAtFirst)) {
    memory.Remove();
    throw StartFailure{Error::SharedHeapCreation, "The system has no shared memory left."};
  }
  if (!SharePoisonMap(memory, address, size)) {
    memory.Remove();
    throw StartFailure{Error::SharedHeapMapping, kNoPoisonMap};
  }
  auto* heap = new (address) Heap(size);
  heap->label.base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
  heap->label.size = size;
  heap->label.build = ThisBuild();
  heap->label.phase = Phase::AwaitingServer;
  return heap;
}

Heap* Create(SharedMemory& memory) {
  const SettingsStore settings = SettingsStore::Read(SettingsStore::Root::Machine);
  // With the standard settings this tries 250, 225, 200 and so on to 100 megabytes, each at the
  // configured base and then at the standard one, and keeps the first that maps.
  for (int32_t megabytes = kMegabytes.In(settings);; megabytes -= kMegabytesLessPerTry) {
    const uint32_t size = megabytes * kMegabyte;
    for (const int32_t base : {kBase.In(settings), kBase.standard}) {
      void* address = memory.MapAt(base, size);
      if (!address) continue;
      RecordGeometry(settings, base, megabytes);
      return Format(memory, address, size);
    }
    if (megabytes <= kMegabytes.lowest) break;
  }
  memory.Remove();
  throw StartFailure{Error::SharedHeapMapping, "There is no room for the shared heap at its address."};
}

// A heap still awaiting its server is not over, so clients may join first. Served without the flag
// means that the server died without ending the heap.
bool IsOver(const HeapLabel& label, const SharedMemory& memory) {
  const Phase phase = label.phase;
  return phase == Phase::Ended || (phase == Phase::Served && !memory.IsRaisedByOthers(kServerFlag));
}

/// Null when the memory holds a heap that has had its day, which is then removed.
Heap* Join(SharedMemory& memory) {
  HeapLabel label;
  // A creator that died before raising its user flag is caught here too, so a half formatted heap
  // is not joined.
  if (!memory.IsRaisedByOthers(kUserFlag) || !memory.ReadStart(&label, sizeof label) || IsOver(label, memory)) {
    memory.Remove();
    return nullptr;
  }
  // Asked only after IsOver, so a dead heap of another build is replaced rather than refused.
  if (label.build != ThisBuild()) {
    throw StartFailure{Error::SharedHeapVersion, "Another build of the library is using this instance."};
  }
  // The heap holds plain pointers into itself, so every process must map it at the base in the
  // label.
  void* address = memory.MapAt(label.base, label.size);
  if (!address) throw StartFailure{Error::SharedHeapMapping, "The address of the shared heap is taken."};
  if (!SharePoisonMap(memory, address, label.size)) throw StartFailure{Error::SharedHeapMapping, kNoPoisonMap};
  return static_cast<Heap*>(address);
}

void PassDoor(SharedMemory& memory) {
  try {
    memory.RaiseAlone(kDoorFlag);
  } catch (const std::system_error& error) {
    throw StartFailure{Error::SharedHeapMutex, error.what()};
  }
}

Heap* JoinOrCreate() {
  for (;;) {
    auto memory = std::make_unique<SharedMemory>("heap");
    PassDoor(*memory);
    // The previous holder of the door may have removed this memory during the wait, so it is
    // opened anew.
    if (memory->IsRemoved()) continue;
    Heap* heap = memory->Size() == 0 ? Create(*memory) : Join(*memory);
    if (!heap) continue;
    // Before the door opens, since the next process would remove a heap that shows no user.
    memory->Raise(kUserFlag);
    memory->Lower(kDoorFlag);
    heapMemory = memory.release();
    return heap;
  }
}

[[noreturn]] void EndProcess(const StartFailure& failure) {
  ShowMessage({.title = "Tolvex Kindrel Exception",
               .text = "Error initializing memory.\n\n"
                       "Restart your computer and run Tolvex Kindrel before any other applications.",
               .details = failure.reason});
  std::_Exit(static_cast<int>(failure.code));
}

Heap* Attach() noexcept {
  try {
    CheckLibrary();
    return JoinOrCreate();
  } catch (const StartFailure& failure) {
    EndProcess(failure);
  } catch (const std::exception& error) {
    EndProcess({Error::SharedHeapCreation, error.what()});
  }
}

/// Runs as the process exits. The mapping stays, for the threads and destructors that are still to run.
[[gnu::destructor]] void LeaveHeap() {
  if (!attachedHeap.load()) return;
  const CZulThreadData* data = CZulThreadData::Peek();
  if (data && data->GetThreadId() == CurrentThreadId()) CZulThreadData::Destroy();
  try {
    heapMemory->RaiseAlone(kDoorFlag);
    heapMemory->Lower(kUserFlag);
    if (!heapMemory->IsRemoved() && !heapMemory->IsRaisedByOthers(kUserFlag)) heapMemory->Remove();
    heapMemory->Lower(kDoorFlag);
  } catch (const std::system_error&) {
    // The next process to start removes it.
  }
}

}  // namespace

Heap& AttachHeap() noexcept {
  static Heap* const heap = Attach();
  // Pairs with the acquire in TheHeap, so whoever sees the heap also sees its contents and
  // heapMemory.
  attachedHeap.store(heap, std::memory_order_release);
  return *heap;
}

bool ReserveHeapStorage(const std::byte* begin, const std::byte* end) noexcept {
  Heap& heap = TheHeap();
  const auto offset = static_cast<size_t>(begin - heap.Begin());
  const auto length = static_cast<size_t>(end - begin);
  return heapMemory->Reserve(offset, length) && ReservePoisonMap(*heapMemory, heap.label.size, offset, length);
}

void ReportHeapDamage(const char* what, const void* address) noexcept {
  std::fprintf(stderr, "The shared heap is damaged at %p: %s.\n", address, what);
  HeapLifetime::GiveUp();
  std::abort();
}

bool HeapLifetime::ClaimForServer() {
  // The server of a heap that was given up may still be at its files, so the claim is on the instance too.
  auto claim = std::make_unique<File>(Instance::PathOf("server.lock"), File::Mode::Update);
  if (!claim->TryLock(File::LockKind::Exclusive)) return false;
  HeapLabel& label = TheHeap().label;
  if (label.phase != Phase::AwaitingServer) return false;
  // The flag and serverClaim come before the phase. Served without the flag would look to other
  // processes like a dead server, and without serverClaim to this one.
  heapMemory->Raise(kServerFlag);
  serverClaim = claim.release();
  Phase expected = Phase::AwaitingServer;
  if (label.phase.compare_exchange_strong(expected, Phase::Served)) return true;
  ReleaseClaim();
  return false;
}

void HeapLifetime::ReleaseClaim() {
  // First, so that the next server to get the file lock finds this heap ended.
  GiveUp();
  delete serverClaim.exchange(nullptr);
}

void HeapLifetime::GiveUp() noexcept {
  // The phase comes before the event, so that whoever wakes finds the heap ended.
  TheHeap().label.phase = Phase::Ended;
  TheHeap().ended.Set();
}

void HeapLifetime::WaitForEnd() { TheHeap().ended.Wait(); }

bool HeapLifetime::IsServerAlive() { return TheHeap().label.phase == Phase::Served && !HasEnded(); }

// In the server itself IsOver is true even while it serves, as its own flag is hidden from it, so
// there only the phase decides.
bool HeapLifetime::HasEnded() {
  const HeapLabel& label = TheHeap().label;
  // The kernel does not show a process its own flags.
  return IsOver(label, *heapMemory) && (!serverClaim.load() || label.phase == Phase::Ended);
}

void HeapLifetime::Wait(Event& event) {
  // A server that is killed sets no event, so the wait is cut into intervals with a look at the
  // heap after each.
  while (!event.WaitFor(kDeathCheckInterval)) {
    if (!HasEnded()) continue;
    // The event may have been set between the timeout and the check, and it then still counts.
    if (event.WaitFor(std::chrono::nanoseconds::zero())) return;
    throw CZulException(Error::LocalConnectionBroken);
  }
}

std::vector<CZulThreadData*> HeapLifetime::ThreadsOf(uint32_t process) { return TheHeap().threads.AllOf(process); }

bool HeapLifetime::DiedWriting(const CZulThreadData& thread) { return TheHeap().locks.HoldsWriteLock(thread); }

void HeapLifetime::ReleaseLocksOf(CZulThreadData& thread) { TheHeap().locks.ReleaseAllOf(thread); }

bool HeapLifetime::ReleaseDeadProcess(uint32_t process) {
  const bool diedWriting = ReleaseDeadProcessButItsThreads(process);
  ForgetThreadsOf(process);
  return diedWriting;
}

bool HeapLifetime::ReleaseDeadProcessButItsThreads(uint32_t process) {
  Heap& heap = TheHeap();
  const std::vector<CZulThreadData*> threads = ThreadsOf(process);
  // Before the locks are released, since that wipes the holdings that show it.
  const bool diedWriting = std::ranges::any_of(threads, [](CZulThreadData* thread) { return DiedWriting(*thread); });
  heap.locks.ReleaseAllOf(process);
  heap.slots.CloseAllOf(process);
  return diedWriting;
}

void HeapLifetime::ForgetThreadsOf(uint32_t process) {
  Heap& heap = TheHeap();
  // ThreadsOf returns a vector of its own, so destroying entries does not disturb the loop.
  for (CZulThreadData* thread : ThreadsOf(process)) heap.threads.Destroy(thread);
}

}  // namespace zul
