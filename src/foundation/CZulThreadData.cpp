/*
 * Gives a thread its own data on the first Get() and finds it through a thread-local pointer from
 * then on. Creating the data also requests EndThread, which runs the hook and destroys what the
 * thread owns. Set() can point the thread at other data, and Peek() creates nothing.
 */
#include <atomic>
#include <exception>
#include <utility>

#include <zul/foundation/CZulThreadData.h>

#include "foundation/Heap.h"
#include "platform/Process.h"
#include "platform/ThreadEnd.h"

using namespace zul;

namespace {

[[gnu::tls_model("initial-exec")]] constinit thread_local CZulThreadData* currentData = nullptr;
constinit std::atomic<void (*)()> threadEndHook = nullptr;

void RunThreadEndHook() {
  try {
    if (const auto hook = threadEndHook.load()) hook();
  } catch (const std::exception&) {
    // The thread has nobody left to tell, and its data must go all the same.
  }
}

/// Data that the thread has only adopted is left alone.
void EndThread() {
  CZulThreadData::Set(nullptr);
  // Looks up by process and thread id, since the current pointer may be to adopted data. It
  // repeats until no data is left.
  while (CZulThreadData* own = TheHeap().threads.Find(CurrentProcessId(), CurrentThreadId())) {
    // The hook may call Get(), which must find this data and not create more.
    CZulThreadData::Set(own);
    RunThreadEndHook();
    CZulThreadData::Destroy();
  }
}

[[gnu::noinline]] CZulThreadData* CreateData() {
  static const ThreadEnd threadEnd(EndThread);
  currentData = TheHeap().threads.Create();
  threadEnd.Request();
  return currentData;
}

}  // namespace

CZulThreadData::CZulThreadData()
    : m_ThreadId(CurrentThreadId()),
      m_ProcessId(CurrentProcessId()),
      m_PreferredLockRecord(m_ThreadId % kLockRecords) {}

CZulThreadData* CZulThreadData::Get() { return currentData ? currentData : CreateData(); }

CZulThreadData* CZulThreadData::Peek() noexcept { return currentData; }

void CZulThreadData::Set(CZulThreadData* data) noexcept { currentData = data; }

void CZulThreadData::Destroy() noexcept {
  // The pointer is cleared first, so the thread no longer refers to data that is being destroyed.
  if (CZulThreadData* data = std::exchange(currentData, nullptr)) TheHeap().threads.Destroy(data);
}

void CZulThreadData::SetThreadEndHook(void (*hook)()) { threadEndHook = hook; }
