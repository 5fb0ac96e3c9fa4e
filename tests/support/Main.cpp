#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "platform/File.h"
#include "platform/Instance.h"
#include "support/Child.h"
#include "support/Crash.h"
#include "support/Scratch.h"
#include "support/Supervisor.h"

namespace zul::test {
namespace {

/// The test program has three roles. Started by hand or by CTest it is the supervisor, which starts it again for each
/// test, which may start it again as a child.
class Role {
 public:
  Role() {
    if (EnvironmentVariable(kTestDirectoryVariable)) {
      LeaveTheTerminal();
      return;
    }
    m_OwnDirectory = MakeTemporaryDirectory("zul-test-");
    setenv(kTestDirectoryVariable, m_OwnDirectory.c_str(), /*replace=*/1);
    setenv(Instance::kVariable, HarnessPath(folder::kInstances, "supervisor").c_str(), /*replace=*/1);
  }
  ~Role() {
    if (IsSupervisor()) RemoveTestDirectory(m_OwnDirectory);
  }

  bool IsSupervisor() const { return !m_OwnDirectory.empty(); }

 private:
  /// A test never waits for a person: the library's prompts find no terminal and answer Cancel. A test that wants a
  /// terminal gives its child one of its own.
  static void LeaveTheTerminal() {
    const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (terminal < 0) return;
    ioctl(terminal, TIOCNOTTY);
    close(terminal);
  }

  std::string m_OwnDirectory;
};

// Comes before the static objects of the tests, so that not even those can touch the user's instance.
[[gnu::init_priority(101)]] const Role role;

/// Takes over when GoogleTest has applied its filter, before it runs anything.
class Handover : public testing::EmptyTestEventListener {
 public:
  explicit Handover(std::vector<std::string> options) : m_Options(std::move(options)) {}

  void OnTestProgramStart(const testing::UnitTest& program) override {
    std::vector<std::string> tests;
    for (int round = 0; round < GTEST_FLAG_GET(repeat); ++round) {
      for (int i = 0; i < program.total_test_suite_count(); ++i) AddChosen(*program.GetTestSuite(i), tests);
    }
    try {
      std::exit(Supervise(tests, m_Options));
    } catch (const std::exception& failure) {
      std::cout << "The run stopped: " << failure.what() << std::endl;
      std::exit(EXIT_FAILURE);
    }
  }

 private:
  static void AddChosen(const testing::TestSuite& suite, std::vector<std::string>& tests) {
    for (int i = 0; i < suite.total_test_count(); ++i) {
      const testing::TestInfo& test = *suite.GetTestInfo(i);
      if (test.should_run()) tests.push_back(std::string(suite.name()) + "." + test.name());
    }
  }

  std::vector<std::string> m_Options;
};

/// The supervisor does the counting, so a test's own process says only what went wrong.
class QuietPrinter : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (result.skipped()) std::cout << "[  SKIPPED ] " << result.message() << std::endl;
    if (result.failed()) std::cout << result << std::flush;
  }
};

int Main(int argc, char** argv) {
  const std::vector<std::string> options(argv + 1, argv + argc);
  if (options.size() == 2 && options[0] == ChildProcess::kOption) return ChildProcess::Main(options[1]);

  testing::InitGoogleMock(&argc, argv);
  testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  if (role.IsSupervisor()) {
    listeners.Append(new Handover(options));
  } else {
    listeners.Append(new QuietPrinter);
    ReportCrashes();
  }
  return RUN_ALL_TESTS();
}

}  // namespace
}  // namespace zul::test

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  return zul::test::Main(argc, argv);
}
