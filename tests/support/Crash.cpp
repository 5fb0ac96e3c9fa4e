#include "support/Crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <iterator>

namespace zul::test {
namespace {

char crashMark[PATH_MAX];

void OnCrash(int signal) {
  void* frames[48];
  backtrace_symbols_fd(frames, backtrace(frames, std::size(frames)), STDERR_FILENO);
  creat(crashMark, S_IRUSR);
  raise(signal);
}

}  // namespace

void ReportCrashes(const std::string& mark) {
  mark.copy(crashMark, sizeof crashMark - 1);
  void* frame = nullptr;
  backtrace(&frame, 1);  // loads the unwinder now, which a signal handler must not do

  for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    if (action.sa_handler != SIG_DFL) continue;  // a sanitizer tells more
    action.sa_handler = OnCrash;
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace zul::test
