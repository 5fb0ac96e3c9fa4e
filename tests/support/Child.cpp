/*
 * Runs one function in a new process of the test program and carries the call, result and failures
 * between the two sides in files named after the child. The parent writes the call before it
 * spawns the process; Main reads it there, runs the entry and writes the result. Failures are
 * written as they happen, and Join repeats them in the parent once the child has ended. A separate
 * mark records a fatal failure or a crash, which Kill reports.
 */
#include "support/Child.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>

#include <zul/foundation/CZulException.h>

#include "platform/File.h"
#include "support/Crash.h"
#include "support/Scratch.h"

namespace zul::test {
namespace {

std::string CallPath(const std::string& name) { return HarnessPath(folder::kCalls, name); }
std::string ResultPath(const std::string& name) { return HarnessPath(folder::kCalls, name + ".result"); }
std::string FailuresPath(const std::string& name) { return HarnessPath(folder::kFailures, name); }
std::string AbandonedPath(const std::string& name) { return HarnessPath(folder::kAbandoned, name); }

void Append(const std::string& path, std::string_view text) {
  File(path, File::Mode::Append, Access::Default).Write(text);
}

std::string NewChildName() {
  // The process ID keeps names apart between processes that share the directory, the atomic count
  // between threads of one process: "child-4711-1", "child-4711-2".
  static std::atomic<int> count;
  return "child-" + std::to_string(CurrentProcessId()) + "-" + std::to_string(++count);
}

Process StartChild(const std::string& name, const Environment& environment, const Parcel& call) {
  // The call must be on disk before the process starts, because Main reads it at once and doesn't
  // wait for it.
  Append(CallPath(name), call.Contents());
  return Process::Spawn(
      {.program = ProgramPath(), .arguments = {std::string(ChildProcess::kOption), name}, .environment = environment});
}

/// Writes each failure down at once, so that it counts even if the child is killed later.
class FailureRecorder : public testing::EmptyTestEventListener {
 public:
  explicit FailureRecorder(std::string name) : m_Name(std::move(name)) {}

  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed()) return;
    const std::string file = result.file_name() != nullptr ? result.file_name() : "unknown file";
    Append(FailuresPath(m_Name), file + ":" + std::to_string(result.line_number()) + ": " + result.message() + "\n");
    // The file is empty; its existence is the message.
    if (result.fatally_failed()) Append(AbandonedPath(m_Name), "");
  }

 private:
  std::string m_Name;
};

}  // namespace

class ChildProcess::State {
 public:
  State(const Environment& environment, const Parcel& call)
      : name(NewChildName()), process(StartChild(name, environment, call)) {}

  ~State() {
    // A child that was joined has a status and is left alone.
    if (!m_Status) Kill();
  }

  void Kill() {
    // Must be looked up before Join, which removes the mark. Killing a child is normal for a test,
    // so this tells one that had already failed fatally or crashed from one that was still at
    // work.
    const bool brokeOff = PathExists(AbandonedPath(name));
    process.Kill();
    Join();
    if (brokeOff) ADD_FAILURE() << "Child " << process.Id() << " broke off.";
  }

  int Join() {
    // A second call gives the stored status and neither waits nor reports the failures again.
    if (m_Status) return *m_Status;
    m_Status = process.Join();
    RemoveFile(AbandonedPath(name));
    if (const auto failures = ReadFile(FailuresPath(name))) {
      ADD_FAILURE() << "In child " << process.Id() << ":\n" << *failures;
      RemoveFile(FailuresPath(name));
    }
    return *m_Status;
  }

  // Declared before `process`, since members are initialized in this order and StartChild needs
  // the name.
  const std::string name;
  Process process;

 private:
  std::optional<int> m_Status;
};

ChildProcess::ChildProcess(const Environment& environment, const Parcel& call)
    : m_State(std::make_unique<State>(environment, call)) {}
ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept = default;
ChildProcess::~ChildProcess() = default;

int ChildProcess::Main(const std::string& name) {
  // A crash leaves the same mark as a fatal failure.
  ReportCrashes(AbandonedPath(name));
  testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
  // Release hands the printer over to the caller, so it has to be deleted here. Failures then go
  // to the recorder.
  delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new FailureRecorder(name));
  try {
    Parcel call(ReadFile(CallPath(name)).value());
    Parcel result;
    // The entry comes out of the parcel first; what remains are the function and its arguments,
    // which the entry takes itself.
    call.Take<Entry>()(call, result);
    Append(ResultPath(name), result.Contents());
    return EXIT_SUCCESS;
  } catch (const CZulException& exception) {
    // FAIL() returns without a value, which Main cannot do, hence the lambda.
    [&] {
      FAIL() << "Uncaught exception: " << exception.what() << " (raised at " << exception.GetFile() << ":"
             << exception.GetLine() << ")";
    }();
    return EXIT_FAILURE;
  } catch (const std::exception& exception) {
    [&] { FAIL() << "Uncaught exception: " << exception.what(); }();
    return EXIT_FAILURE;
  }
}

uint32_t ChildProcess::Id() const { return m_State->process.Id(); }

bool ChildProcess::IsAlive() const { return m_State->process.IsAlive(); }

void ChildProcess::Signal(int signal) { m_State->process.Signal(signal); }

void ChildProcess::Kill() { m_State->Kill(); }

int ChildProcess::Join() { return m_State->Join(); }

Parcel ChildProcess::WaitForResult() {
  const int status = Join();
  const auto result = ReadFile(ResultPath(m_State->name));
  // Both are needed: a child may write its result and still end badly afterwards. Status -9
  // without a result reads "did not return; it got signal 9".
  if (status == EXIT_SUCCESS && result) return Parcel(*result);
  throw std::runtime_error("child " + std::to_string(Id()) + (result ? " returned but then" : " did not return; it") +
                           (status < 0 ? " got signal " : " exited with ") + std::to_string(std::abs(status)));
}

}  // namespace zul::test
