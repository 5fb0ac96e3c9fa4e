/*
 * Polls the process and a cancellation event together on a thread, so that the destructor can end
 * a wait that has no time limit.
 */
#include "platform/ProcessWatch.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <array>

#include "platform/Signals.h"
#include "platform/SystemError.h"

namespace zul {

ProcessWatch::ProcessWatch(uint32_t id, std::function<void()> onEnd)
    : m_Process(id), m_Cancelled(eventfd(0, EFD_CLOEXEC)) {
  if (!m_Cancelled) ThrowSystemError("watch a process");
  m_Thread = StartThreadWithoutSignals([this, onEnd = std::move(onEnd)] {
    if (WaitForEnd()) onEnd();
  });
}

// The write wakes the poll. The join must come before the members go, since the thread uses them.
ProcessWatch::~ProcessWatch() {
  eventfd_write(m_Cancelled.Get(), 1);
  m_Thread.join();
}

bool ProcessWatch::WaitForEnd() const {
  if (m_Process.GetDescriptor() < 0) return true;
  std::array<pollfd, 2> watched = {{{.fd = m_Process.GetDescriptor(), .events = POLLIN, .revents = 0},
                                    {.fd = m_Cancelled.Get(), .events = POLLIN, .revents = 0}}};
  RetryInterrupted([&] { return poll(watched.data(), watched.size(), /*timeout=*/-1); });
  // If both are ready, the end of the process wins.
  return watched.front().revents != 0;
}

}  // namespace zul
