/*
 * Keeps the slot threads of one client process and, once the watch reports its end, releases what
 * it left behind. CleanUp marks the client dead, interrupts the slots and runs Release, which goes
 * from locks to running commands to sessions and heap, and forgets the threads last. m_Mutex
 * guards the slot list, and a slot that is done signals m_SlotDone.
 */
#include "Client.h"

#include <algorithm>
#include <stdexcept>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulThreadData.h>

#include "Log.h"
#include "foundation/HeapLifetime.h"
#include "servers/CZulGlobalData.h"
#include "servers/SessionStore.h"

namespace zul {
namespace {

/// A thread that was waiting for a reply was between two steps of its work, whatever it holds.
bool DiedInMidChange(CZulThreadData* thread) {
  return thread->AwaitedReplies() == 0 && HeapLifetime::DiedWriting(*thread);
}

}  // namespace

// m_Watch is the last member, so the others exist before its callback can run.
Client::Client(uint32_t process) : m_Process(process), m_Watch(process, [this] { CleanUp(); }) {}

void Client::AddSlot(const CZulString& name) {
  // Declared before the lock, so finished slots are destroyed after the mutex is free; a slot's
  // done callback takes that mutex.
  std::list<SlotThread> finished;
  const std::lock_guard lock(m_Mutex);
  if (m_Stage != Stage::Alive) throw CZulException(Error::LocalConnectionBroken);
  for (auto slot = m_Slots.begin(); slot != m_Slots.end();) {
    const auto current = slot++;
    if (current->IsDone()) finished.splice(finished.end(), m_Slots, current);
  }
  m_Slots.emplace_back(name, m_Process, [this] {
    const std::lock_guard doneLock(m_Mutex);
    m_SlotDone.notify_all();
  });
}

void Client::Interrupt() {
  const std::lock_guard lock(m_Mutex);
  for (const SlotThread& slot : m_Slots) slot.Interrupt();
}

void Client::WaitUntilIdle() {
  std::unique_lock lock(m_Mutex);
  m_SlotDone.wait(lock, [this] { return std::ranges::all_of(m_Slots, &SlotThread::IsDone); });
}

void Client::CleanUp() {
  // Set before Interrupt takes the mutex: an AddSlot that came first has its slot interrupted, and
  // a later one sees Dead and throws.
  m_Stage = Stage::Dead;
  Interrupt();
  try {
    Release();
  } catch (const std::exception& failure) {
    Log("The client " + std::to_string(m_Process) + " cannot be released: " + Describe(failure));
    HeapLifetime::GiveUp();
  }
}

void Client::Release() {
  const std::vector<CZulThreadData*> threads = HeapLifetime::ThreadsOf(m_Process);
  if (std::ranges::any_of(threads, DiedInMidChange)) throw std::runtime_error("It died while changing shared data.");
  ReleaseLocksAsCommandsEnd(threads);
  WaitUntilIdle();
  {
    const std::lock_guard lock(m_Mutex);
    for (const SlotThread& slot : m_Slots) slot.ReleaseAbandoned();
  }
  SessionStore::ReleaseDeadProcess(m_Process);
  CZulGlobalData::NotifyReps().ReleaseDeadProcess(m_Process);
  HeapLifetime::ReleaseDeadProcessButItsThreads(m_Process);

  std::list<SlotThread> finished;
  {
    const std::lock_guard lock(m_Mutex);
    finished.swap(m_Slots);
  }
  finished.clear();
  HeapLifetime::ForgetThreadsOf(m_Process);
  m_Stage = Stage::Released;
}

/// The command of one thread may be waiting for a lock of another.
void Client::ReleaseLocksAsCommandsEnd(std::vector<CZulThreadData*> threads) {
  const auto releaseIfIdle = [this](CZulThreadData* thread) {
    if (std::ranges::any_of(m_Slots, [&](const SlotThread& slot) { return slot.MayWorkAs(thread); })) return false;
    HeapLifetime::ReleaseLocksOf(*thread);
    return true;
  };
  std::unique_lock lock(m_Mutex);
  m_SlotDone.wait(lock, [&] {
    // If A's command waits for a lock of idle B, the first pass releases B; then A's command ends
    // and signals, and the next pass releases A.
    std::erase_if(threads, releaseIfIdle);
    return threads.empty();
  });
}

}  // namespace zul
