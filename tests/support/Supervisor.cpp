/*
 * Runs tests one after another, with a child process and a temporary directory for each, and turns
 * their ends into an exit code. Supervise first makes this process the reaper of orphans and
 * blocks the signals that AwaitEnd later collects; both must precede the first spawn. RunTest then
 * goes through fixed stages: prepare the directory and database, spawn, await the end, kill what
 * is left, print stray reports, remove the directory. An interrupted test goes through the same
 * cleaning before the run stops.
 */
#include "support/Supervisor.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <csignal>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/Process.h"
#include "support/Cluster.h"
#include "support/Scratch.h"

namespace zul::test {
namespace {

using namespace std::chrono_literals;

enum class Outcome { Passed, Failed, Interrupted };

sigset_t AwaitedSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&signals, signal);
  return signals;
}

// Entries of /proc that are not numbers are no processes. The whole line is compared, so parent 12
// does not match 123. A process that has gone meanwhile has no status to read and counts as no
// child.
bool IsOurChild(const std::string& id) {
  if (id.find_first_not_of("0123456789") != id.npos) return false;
  std::ifstream status("/proc/" + id + "/status");
  const std::string wanted = "PPid:\t" + std::to_string(CurrentProcessId());
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("PPid:")) return line == wanted;
  }
  return false;
}

/// Orphans become children of this process, detached servers too, so killing children until none is left gets all.
void KillDescendants() {
  // With WNOHANG, waitpid gives 0 while children run, an id when it has reaped one, and -1 when
  // none is left, which ends the loop. Killing a child can hand its own children to this process,
  // so one pass over /proc may not be enough.
  while (waitpid(-1, nullptr, WNOHANG) >= 0) {
    for (const std::string& id : ListDirectory("/proc")) {
      if (!IsOurChild(id)) continue;
      kill(std::stoi(id), SIGKILL);
      waitpid(std::stoi(id), nullptr, 0);
    }
  }
}

Environment EnvironmentFor(const std::string& directory) {
  Environment environment = {{kTestDirectoryVariable, directory},
                             {Instance::kVariable, directory + "/" + folder::kInstances + "/main"}};
  // A sanitizer's report fails the test even when it comes from a process that nobody waits for.
  const std::string failures = JoinPath(directory, folder::kFailures);
  std::filesystem::create_directory(failures);
  for (const char* options : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    // The path is appended to options that the caller has set: "a=1" becomes
    // "a=1:log_path=<failures>/report".
    environment.emplace_back(options, EnvironmentVariable(options).value_or("") + ":log_path=" + failures + "/report");
  }
  return environment;
}

// Relies on the signals being blocked: one that arrives between two waits stays pending instead of
// being lost or ending the supervisor. The tick of a second bounds how late the deadline is
// noticed when no signal comes.
Outcome AwaitEnd(const Process& test) {
  const sigset_t signals = AwaitedSignals();
  const auto deadline = std::chrono::steady_clock::now() + TimeLimit();
  const timespec tick{.tv_sec = 1, .tv_nsec = 0};
  while (std::chrono::steady_clock::now() < deadline) {
    siginfo_t sender{};
    const int signal = sigtimedwait(&signals, &sender, &tick);
    if (signal > 0 && signal != SIGCHLD) {
      std::cout << "The run got signal " << signal << " from process " << sender.si_pid << " (code " << sender.si_code
                << ")." << std::endl;
      return Outcome::Interrupted;
    }
    int status = 0;
    // Pending SIGCHLDs merge into one, so a single signal can stand for several ended children.
    // The loop reaps until none is ready, and passes over adopted orphans.
    for (pid_t ended = 0; (ended = waitpid(-1, &status, WNOHANG)) > 0;) {
      if (ended != static_cast<pid_t>(test.Id())) continue;
      if (WIFSIGNALED(status)) std::cout << "The test got signal " << WTERMSIG(status) << "." << std::endl;
      // The raw status is 0 just for exit code 0 without a signal.
      return status == 0 ? Outcome::Passed : Outcome::Failed;
    }
  }
  std::cout << "The test ran out of time, here:" << std::endl;
  // Unlike SIGKILL, SIGABRT can be caught, so the test gets up to a second to react.
  // KillDescendants ends whatever remains.
  test.Signal(SIGABRT);
  test.WaitFor(1s);
  return Outcome::Failed;
}

bool PrintUnreportedFailures(const std::string& directory) {
  const std::string failures = JoinPath(directory, folder::kFailures);
  const std::vector<std::string> names = ListDirectory(failures);
  for (const std::string& name : names) std::cout << name << ":\n" << *ReadFile(JoinPath(failures, name)) << std::endl;
  return !names.empty();
}

Outcome RunTest(const std::string& name, std::vector<std::string> options) {
  const std::string directory = MakeTemporaryDirectory("zul-test-");
  GiveOwnDatabase(directory, "main");
  options.insert(options.end(), {"--gtest_filter=" + name, "--gtest_repeat=1"});
  Outcome outcome = AwaitEnd(
      Process::Spawn({.program = ProgramPath(), .arguments = options, .environment = EnvironmentFor(directory)}));
  // Must come before the reports are read and the directory is removed, since a surviving process
  // could still write there.
  KillDescendants();
  if (PrintUnreportedFailures(directory) && outcome == Outcome::Passed) outcome = Outcome::Failed;
  RemoveTestDirectory(directory);
  return outcome;
}

}  // namespace

std::chrono::seconds TimeLimit() {
  return std::chrono::seconds(std::stoi(EnvironmentVariable("ZUL_TEST_SECONDS").value_or("60")));
}

int Supervise(const std::vector<std::string>& tests, const std::vector<std::string>& options) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const sigset_t signals = AwaitedSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::vector<std::string> failed;
  for (const std::string& test : tests) {
    Outcome outcome = Outcome::Failed;
    try {
      outcome = RunTest(test, options);
    } catch (const std::exception& error) {
      // GoogleTest would swallow it, for the supervisor has no printer.
      std::cout << "The test could not be run: " << error.what() << std::endl;
    }
    // The remaining tests are not started, and no summary is printed.
    if (outcome == Outcome::Interrupted) return EXIT_FAILURE;
    if (outcome == Outcome::Failed) failed.push_back(test);
  }
  std::cout << tests.size() - failed.size() << " of " << tests.size() << " passed." << std::endl;
  for (const std::string& test : failed) std::cout << "Failed: " << test << std::endl;
  return failed.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
}

void RemoveTestDirectory(const std::string& directory) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           directory, std::filesystem::directory_options::skip_permission_denied)) {
    // This walk needs the directories to be still there, as shared objects are found by directory
    // path; RemoveTree comes last for that reason.
    if (entry.is_directory() && !entry.is_symlink()) Instance::RemoveSharedObjects(entry.path());
  }
  // EnvironmentFor creates the failures folder before the spawn, so its presence does not mean
  // that the test failed. A kept directory keeps its databases too.
  if (EnvironmentVariable("ZUL_TEST_KEEP") && PathExists(JoinPath(directory, folder::kFailures))) {
    std::cout << "Kept " << directory << std::endl;
  } else {
    DropDatabases(directory);
    RemoveTree(directory);
  }
}

}  // namespace zul::test
