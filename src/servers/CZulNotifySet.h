#pragma once

#include <atomic>
#include <cstdint>

#include <zul/foundation/CZulMutex.h>

#include "foundation/SharedContainers.h"
#include "platform/Event.h"

class CZulNotifyRep;

namespace zul {
struct Notice;
}

/// The listeners of all processes. Each belongs to its CZulNotify for as long as that one's process lives.
class CZulNotifySet {
 public:
  void Insert(CZulNotifyRep* listener);
  /// On return no poster is at the listener any more.
  void Remove(CZulNotifyRep* listener);
  /// Threads post side by side.
  void NotifyAll(const zul::Notice& notice) const;

  /// What the calling process's notification thread sleeps on, and its listeners' posters set.
  zul::Event& Doorbell();

  /// The process whose end means LocalServerDown; 0 until the server program has started.
  uint32_t GetServerProcess() const { return m_ServerProcess; }
  void SetServerProcess(uint32_t process);

  /// For the server: destroys the listeners of a process that has ended.
  void ReleaseDeadProcess(uint32_t process);

 private:
  CZulMutex m_Mutex;
  zul::SharedSet<CZulNotifyRep*> m_Listeners;
  zul::SharedMap<uint32_t, zul::Event> m_Doorbells;
  std::atomic<uint32_t> m_ServerProcess = 0;
};
