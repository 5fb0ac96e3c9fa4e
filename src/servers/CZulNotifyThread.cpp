#include "servers/CZulNotifyThread.h"

#include <optional>

#include <zul/servers/CZulNotify.h>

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
  std::unique_lock lock(m_Mutex);
  const bool wasServed = m_Listeners.erase(&listener) != 0;
  m_CallEnded.wait(lock, [&] { return isNotifyThread || m_BeingCalled != &listener; });
  lock.unlock();
  if (wasServed) Destroy();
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
  // Listeners that outlive CZulAPI::Stop no longer count as users of the thread.
  const std::lock_guard lock(m_Mutex);
  m_Listeners.clear();
}

void CZulNotifyThread::Wake() { m_Doorbell.load()->Set(); }

/// One pass is enough: whatever is posted meanwhile rings the doorbell again.
void CZulNotifyThread::DeliverAll() {
  std::unique_lock lock(m_Mutex);
  for (auto next = m_Listeners.begin(); next != m_Listeners.end();) {
    CZulNotify* listener = m_BeingCalled = *next;
    lock.unlock();
    const bool mayHaveMore = GetState() != State::Destroying && DeliverNext(*listener);
    lock.lock();
    m_BeingCalled = nullptr;
    m_CallEnded.notify_all();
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
