#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include <zul/foundation/CZulThread.h>

class CZulNotify;

namespace zul {
class Event;
}

/// Calls those listeners of this process that are not polled. It runs while there are any, and sleeps on the process's
/// *doorbell*: the event in the shared heap that a poster in any process sets when one of those listeners takes in a
/// notice. It holds no lock in the heap during a callback, so the process may die there without harm to others.
class CZulNotifyThread final : public CZulThread {
 public:
  static CZulNotifyThread& Get();

  void Add(CZulNotify& listener, zul::Event& doorbell);
  /// Waits for the listener's running callback, unless that is the caller.
  void Remove(CZulNotify& listener);

 private:
  void Run() override;
  void Wake() override;

  void DeliverAll();
  static bool DeliverNext(CZulNotify& listener);

  std::atomic<zul::Event*> m_Doorbell = nullptr;
  std::mutex m_Mutex;
  std::set<CZulNotify*> m_Listeners;
  CZulNotify* m_BeingCalled = nullptr;
  std::condition_variable m_CallEnded;
};
