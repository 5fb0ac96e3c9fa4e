#pragma once

#include <atomic>
#include <mutex>
#include <set>

#include <zul/foundation/CZulThread.h>

class CZulNotify;

namespace zul {
class Event;
}

/// Calls those listeners of this process that are not polled. It runs while there are any, and sleeps on the process's
/// *doorbell*: the event in the shared heap that a poster in any process sets when one of those listeners takes in a
/// notice. It holds no lock in the heap during a callback, so the process may die there without harm to others. It
/// holds the listener's dispatch lock, a CZulMutex of this process, so that the deadlock search sees who waits for it.
class CZulNotifyThread final : public CZulThread {
 public:
  static CZulNotifyThread& Get();

  void Add(CZulNotify& listener, zul::Event& doorbell);
  /// Waits for the listener's running callback, unless that is the caller. Should that callback wait for what the
  /// caller holds, it is the callback that is refused its wait (CZulDeadLockException): a listener cannot outlast its
  /// destructor.
  void Remove(CZulNotify& listener);

  /// For CZulAPI::Stop: the thread ends, and the listeners stay, their notices queued.
  void Pause();
  /// For CZulAPI::Start: serves the listeners that Pause left.
  void Resume();

 private:
  void Run() override;
  void Wake() override;

  void DeliverAll();
  static bool DeliverNext(CZulNotify& listener);

  std::atomic<zul::Event*> m_Doorbell = nullptr;
  /// Guards what follows. Nothing is waited for under it.
  std::mutex m_Mutex;
  std::set<CZulNotify*> m_Listeners;
  /// Each listener counts as a user of the thread, except for this many, which Pause left.
  size_t m_Uncounted = 0;
  /// The listener whose dispatch lock the thread holds, if any.
  CZulNotify* m_BeingCalled = nullptr;
};
