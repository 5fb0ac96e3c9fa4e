#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "platform/Descriptor.h"
#include "platform/Process.h"

namespace zul {

/// Calls a function, on a thread of its own, as soon as a process has ended.
class ProcessWatch {
 public:
  ProcessWatch(uint32_t id, std::function<void()> onEnd);
  ProcessWatch(const ProcessWatch&) = delete;
  /// Stops watching. If the function has been called, waits until it returns.
  ~ProcessWatch();

 private:
  bool WaitForEnd() const;

  Process m_Process;
  Descriptor m_Cancelled;
  std::thread m_Thread;
};

}  // namespace zul
