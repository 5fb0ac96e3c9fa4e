#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "servers/CZulSlotConnection.h"

namespace zul {

/// A slot, and the thread that answers its requests until it is closed or interrupted.
class SlotThread {
 public:
  /// `onDone` is the thread's last act.
  SlotThread(
      const CZulString& name, uint32_t clientProcess, std::function<void()> onDone = [] {});
  SlotThread(const SlotThread&) = delete;
  /// Lets a running command end.
  ~SlotThread();

  void Interrupt() const { m_Connection.Interrupt(); }
  bool IsDone() const { return m_Done; }
  /// Whether it may still work with that thread's data.
  bool MayWorkAs(const CZulThreadData* thread) const { return !IsDone() && m_Connection.Caller() == thread; }
  /// Once it is done, for a client that has died.
  void ReleaseAbandoned() const { m_Connection.ReleaseAbandoned(); }

 private:
  void Serve();

  CZulSlotConnection m_Connection;
  std::atomic<bool> m_Done = false;
  std::thread m_Thread;
};

}  // namespace zul
