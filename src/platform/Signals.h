#pragma once

#include <functional>
#include <thread>

namespace zul {

/// For a program's main thread, before it starts others: from then on SIGTERM and SIGINT reach only WaitForStopSignal,
/// and writing to a closed pipe or socket is an error like any other. Its threads defer no signals (DeferStopSignals),
/// since the heap ends with this program however it ends.
void TakeOverStopSignals();
void WaitForStopSignal();

/// Starts a thread of the library's own. It takes no signals, which are left to the application's threads.
std::thread StartThreadWithoutSignals(std::function<void()> body);

/// SIGINT, SIGTERM and SIGHUP, which end a process that does not handle them, are blocked in the calling thread from
/// the first DeferStopSignals to the ResumeStopSignals that balances it, and those that came meanwhile take effect
/// then, in ResumeStopSignals. One that the thread blocked before stays blocked.
void DeferStopSignals() noexcept;
void ResumeStopSignals() noexcept;

/// Lets the deferred stop signals in for a scope, but only when the thread defers them no more than `ownDeferrals`
/// times: when all its deferrals are the waiter's own.
class StopSignalsLetIn {
 public:
  explicit StopSignalsLetIn(int ownDeferrals) noexcept;
  StopSignalsLetIn(const StopSignalsLetIn&) = delete;
  StopSignalsLetIn& operator=(const StopSignalsLetIn&) = delete;
  ~StopSignalsLetIn();

 private:
  bool m_LetIn = false;
};

}  // namespace zul
