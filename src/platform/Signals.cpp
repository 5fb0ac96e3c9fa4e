/*
 * Steers the stop signals by the signal mask of each thread. A count for each thread nests
 * DeferStopSignals and ResumeStopSignals: only the outermost pair changes the mask, and it
 * remembers what it blocked itself. StopSignalsLetIn undoes that blocking for a scope and leaves
 * the count alone.
 */
#include "platform/Signals.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <initializer_list>
#include <utility>

namespace zul {
namespace {

sigset_t SetOf(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  return set;
}

constexpr std::initializer_list<int> kDeferredSignals = {SIGINT, SIGTERM, SIGHUP};

sigset_t ServerStopSignals() { return SetOf({SIGTERM, SIGINT}); }

const sigset_t& DeferredSignals() {
  static const sigset_t signals = SetOf(kDeferredSignals);
  return signals;
}

/// The calling thread's deferral.
struct Deferral {
  int depth = 0;
  /// What it blocked, which excludes what was blocked already.
  sigset_t blocked;
  bool anyBlocked = false;
  bool takesNoSignals = false;
};

// With this model and a constant initial value, access needs neither a call that might allocate
// nor a check for first use.
[[gnu::tls_model("initial-exec")]] constinit thread_local Deferral deferral{};
constinit std::atomic<bool> stopSignalsTakenOver = false;

/// A thread that is started within this scope takes no signals.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    // A new thread inherits the mask of the one that starts it, so there is no moment at which it
    // could take a signal.
    pthread_sigmask(SIG_BLOCK, &all, &m_Before);
  }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_Before, nullptr); }

 private:
  sigset_t m_Before;
};

// When the thread had SIGINT blocked before, `blocked` holds only SIGTERM and SIGHUP; when it had
// all three, `anyBlocked` stays false and nothing is undone later.
void BlockDeferred() noexcept {
  if (deferral.takesNoSignals || stopSignalsTakenOver.load(std::memory_order_relaxed)) return;
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &DeferredSignals(), &before);
  sigemptyset(&deferral.blocked);
  deferral.anyBlocked = false;
  for (const int signal : kDeferredSignals) {
    if (sigismember(&before, signal)) continue;
    sigaddset(&deferral.blocked, signal);
    deferral.anyBlocked = true;
  }
}

void UnblockDeferred() noexcept {
  // A pending signal is delivered before pthread_sigmask returns, so the state is reset first, in
  // case its handler defers signals itself.
  if (std::exchange(deferral.anyBlocked, false)) pthread_sigmask(SIG_UNBLOCK, &deferral.blocked, nullptr);
}

}  // namespace

void TakeOverStopSignals() {
  const sigset_t signals = ServerStopSignals();
  // sigwait needs them blocked in all threads; those started later inherit this mask.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  stopSignalsTakenOver = true;
}

void WaitForStopSignal() {
  const sigset_t signals = ServerStopSignals();
  int received = 0;
  sigwait(&signals, &received);
}

std::thread StartThreadWithoutSignals(std::function<void()> body) {
  const SignalsBlocked inherited;
  return std::thread([body = std::move(body)] {
    // The mark is set in the new thread, since `deferral` is a separate object in each.
    deferral.takesNoSignals = true;
    body();
  });
}

void DeferStopSignals() noexcept {
  if (deferral.depth++ == 0) BlockDeferred();
}

void ResumeStopSignals() noexcept {
  // A call with nothing to balance is ignored, so the count does not fall below zero.
  if (deferral.depth > 0 && --deferral.depth == 0) UnblockDeferred();
}

// With `ownDeferrals` 1, a depth of 1 lets the signals in; a depth of 2 does not, because a caller
// further out still holds them back.
StopSignalsLetIn::StopSignalsLetIn(int ownDeferrals) noexcept
    : m_LetIn(deferral.depth > 0 && deferral.depth <= ownDeferrals && deferral.anyBlocked) {
  if (m_LetIn) pthread_sigmask(SIG_UNBLOCK, &deferral.blocked, nullptr);
}

StopSignalsLetIn::~StopSignalsLetIn() {
  if (m_LetIn) pthread_sigmask(SIG_BLOCK, &deferral.blocked, nullptr);
}

}  // namespace zul
