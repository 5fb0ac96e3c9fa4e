/*
 * Checks that stop signals are held back from DeferStopSignals to the matching ResumeStopSignals,
 * and that the thread's earlier mask is back afterwards. A signal mask belongs to a thread, so
 * each case runs in one of its own.
 */
#include <pthread.h>

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <thread>

#include "platform/Signals.h"
#include "support/Test.h"

namespace zul::test {
namespace {

constexpr std::initializer_list<int> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

sigset_t SetOf(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  return set;
}

bool IsBlocked(int signal) {
  sigset_t mask;
  // With a null set the first argument is ignored and the mask is only read.
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

/// Runs `body` in a thread of the application's that takes the stop signals.
void InThread(auto body) {
  // A new thread inherits its creator's mask, so the stop signals are unblocked explicitly.
  std::thread([body] {
    const sigset_t stop = SetOf(kStopSignals);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    body();
  }).join();
}

volatile std::sig_atomic_t handled = 0;

/// The application's own handler.
void Note(int signal) { handled = signal; }

TEST(StopSignals, WaitForTheLastResumeAndThenGoToTheApplicationsHandler) {
  struct sigaction own {};
  struct sigaction former {};
  own.sa_handler = Note;
  sigaction(SIGTERM, &own, &former);
  InThread([] {
    DeferStopSignals();
    DeferStopSignals();
    // Stays pending while blocked. The first resume ends just the inner deferral; the second
    // unblocks SIGTERM, which is delivered before that call returns.
    pthread_kill(pthread_self(), SIGTERM);
    ResumeStopSignals();
    EXPECT_EQ(handled, 0);
    ResumeStopSignals();
    EXPECT_EQ(handled, SIGTERM);
    for (const int signal : kStopSignals) EXPECT_FALSE(IsBlocked(signal)) << strsignal(signal);
  });
  sigaction(SIGTERM, &former, nullptr);
}

TEST(StopSignals, OneThatTheThreadBlockedItselfStaysBlocked) {
  InThread([] {
    const sigset_t hangUp = SetOf({SIGHUP});
    pthread_sigmask(SIG_BLOCK, &hangUp, nullptr);
    DeferStopSignals();
    ResumeStopSignals();
    EXPECT_TRUE(IsBlocked(SIGHUP));
    EXPECT_FALSE(IsBlocked(SIGINT));
  });
}

TEST(StopSignals, TheLibrarysOwnThreadsTakeNone) {
  StartThreadWithoutSignals([] {
    DeferStopSignals();
    ResumeStopSignals();
    // These were blocked before the deferral, so the resume must not open them.
    for (const int signal : kStopSignals) EXPECT_TRUE(IsBlocked(signal)) << strsignal(signal);
  }).join();
}

}  // namespace
}  // namespace zul::test
