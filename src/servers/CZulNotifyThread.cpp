#include "servers/CZulNotifyThread.h"

#include <optional>

#include <zul/servers/CZulNotify.h>

#include "foundation/LockTable.h"
#include "platform/Event.h"
#include "platform/ProcessWatch.h"
#include "servers/CZulGlobalData.h"

using namespace zul;

namespace {

thread_local bool isNotifyThread = false;

}  // namespace

CZulNotifyThread& CZulNotifyThread::Get() {
  // Never destroyed, since a listener may be a static object.
  static auto* const thread = new CZulNotifyThread;
  return *thread;
}

void CZulNotifyThread::Add(CZulNotify& listener, Event& doorbell) {
  m_Doorbell = &doorbell;
  Create();
  const std::lock_guard lock(m_Mutex);
  m_Listeners.insert(&listener);
  Wake();
}

void CZulNotifyThread::Remove(CZulNotify& listener) {
  {
    const std::lock_guard lock(m_Mutex);
    if (m_Listeners.erase(&listener) == 0) return;
    if (isNotifyThread && m_BeingCalled == &listener) {
      listener.m_Dispatch.ReleaseWriteLock();
      m_BeingCalled = nullptr;
    }
  }
  if (!isNotifyThread) {
    LockTable::AttainWriteLockPrevailing(listener.m_Dispatch);
    listener.m_Dispatch.ReleaseWriteLock();
  }
  {
    const std::lock_guard lock(m_Mutex);
    if (m_Uncounted > 0) {
      --m_Uncounted;
      return;
    }
  }
  Destroy();
}

void CZulNotifyThread::Pause() {
  size_t counted = 0;
  {
    const std::lock_guard lock(m_Mutex);
    counted = m_Listeners.size() - m_Uncounted;
    m_Uncounted = m_Listeners.size();
  }
  for (; counted > 0; --counted) Destroy();
}

/// Each count is taken before it is given up, so that the thread never stops for a listener that is removed meanwhile.
void CZulNotifyThread::Resume() {
  for (;;) {
    {
      const std::lock_guard lock(m_Mutex);
      if (m_Uncounted == 0) return;
    }
    Create();
    {
      const std::lock_guard lock(m_Mutex);
      if (m_Uncounted > 0) {
        --m_Uncounted;
        // What was queued meanwhile rang no bell that the thread heard.
        Wake();
        continue;
      }
    }
    Destroy();
    return;
  }
}

void CZulNotifyThread::Run() {
  isNotifyThread = true;
  const CZulNotifySet& everyone = CZulGlobalData::NotifyReps();
  std::optional<ProcessWatch> serverWatch;
  while (GetState() != State::Destroying) {
    m_Doorbell.load()->Wait();
    const uint32_t server = everyone.GetServerProcess();
    if (server != 0 && !serverWatch) serverWatch.emplace(server, [this] { Wake(); });
    DeliverAll();
  }
}

void CZulNotifyThread::Wake() { m_Doorbell.load()->Set(); }

/// One pass is enough: whatever is posted meanwhile rings the doorbell again.
void CZulNotifyThread::DeliverAll() {
  std::unique_lock lock(m_Mutex);
  for (auto next = m_Listeners.begin(); next != m_Listeners.end();) {
    CZulNotify* listener = m_BeingCalled = *next;
    // Nobody else takes it while the listener is in the set, so this does not wait.
    listener->m_Dispatch.AttainWriteLock();
    lock.unlock();
    const bool mayHaveMore = GetState() != State::Destroying && DeliverNext(*listener);
    lock.lock();
    // Unless the callback has removed its own listener, and so released it.
    if (m_BeingCalled) m_BeingCalled->m_Dispatch.ReleaseWriteLock();
    m_BeingCalled = nullptr;
    next = mayHaveMore ? m_Listeners.lower_bound(listener) : m_Listeners.upper_bound(listener);
  }
}

bool CZulNotifyThread::DeliverNext(CZulNotify& listener) {
  int budget = INT32_MAX;
  try {
    return listener.DeliverNext(budget);
  } catch (const std::exception&) {
    // One listener's failure is not the others'. If it was the callback's, its notification has been taken.
    return budget != INT32_MAX;
  }
}
