#pragma once

#include <csignal>

namespace zul {

/// For a program's main thread, before it starts others: from then on SIGTERM and SIGINT reach only WaitForStopSignal,
/// and writing to a closed pipe or socket is an error like any other.
void TakeOverStopSignals();
void WaitForStopSignal();

/// A thread that is started within this scope takes no signals.
class SignalsBlocked {
 public:
  SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  ~SignalsBlocked();

 private:
  sigset_t m_Before;
};

}  // namespace zul
