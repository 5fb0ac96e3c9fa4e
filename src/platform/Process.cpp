/*
 * Starts programs, watches and signals them through process descriptors, and answers questions
 * about the running process and its account. Spawn builds a Launcher, which prepares strings,
 * pointers and files and then forks; the child sets up its streams, executes the program and
 * reports through a pipe that closes on exec. The id from that report goes to Process, which opens
 * a pidfd for WaitFor to poll and Signal to use. Join goes by the id instead and needs a child
 * that has not been collected yet.
 */
#include "platform/Process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>

#include "platform/File.h"
#include "platform/SystemError.h"

namespace zul {
namespace {

constexpr size_t kAccountBufferSize = 16384;
constexpr int kExitNotRun = 127;

// The strings of the entry lie in `buffer`, so the field is copied into the result before the
// buffer goes. An account without an entry, or with one that does not fit, gives nothing.
std::optional<std::string> AccountField(char* passwd::*field) {
  passwd account{};
  passwd* found = nullptr;
  char buffer[kAccountBufferSize];
  getpwuid_r(geteuid(), &account, buffer, sizeof buffer, &found);
  if (found == nullptr) return std::nullopt;
  return account.*field;
}

// An addition replaces the inherited entries of its name: with PATH=/a inherited and PATH given as
// /b, PATH=/b alone is left. The "=" in the prefix keeps PATHX from matching PATH. Of two
// additions with one name the later wins.
std::vector<std::string> EnvironmentWith(const Environment& additions) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  for (const auto& [name, value] : additions) {
    const std::string prefix = name + "=";
    std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
    entries.push_back(prefix + value);
  }
  return entries;
}

// The pointers lead into `texts`, which must not change while they are in use. The null at the end
// tells execve where the array stops.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

/// Starts one program. All is prepared beforehand, since between fork and exec only system calls are safe.
class Launcher {
 public:
  explicit Launcher(const Launch& launch)
      : m_Launch(launch), m_Arguments(launch.arguments), m_Environment(EnvironmentWith(launch.environment)) {
    // The program's own path goes first, as argv[0]. It must be inserted before the pointers are
    // taken, since an insertion moves the strings.
    m_Arguments.insert(m_Arguments.begin(), launch.program);
    m_ArgumentPointers = PointersTo(m_Arguments);
    m_EnvironmentPointers = PointersTo(m_Environment);
    if (launch.detached) m_Nothing = File("/dev/null", File::Mode::Update, Access::Default);
    if (!launch.outputFile.empty()) m_Output = File(launch.outputFile, File::Mode::Append);
    if (!launch.inputFile.empty() && !launch.detached) m_Input = File(launch.inputFile, File::Mode::Read);
  }

  uint32_t Start() {
    int ends[2];
    // Close-on-exec lets a successful execve close the child's end, which is what ends the reading
    // in LastReport.
    if (pipe2(ends, O_CLOEXEC) != 0) ThrowSystemError("start", m_Launch.program);
    const Descriptor reports(ends[0]);
    m_Reports = Descriptor(ends[1]);

    const pid_t child = fork();
    if (child < 0) ThrowSystemError("start", m_Launch.program);
    if (child == 0) BecomeProgram();
    // The parent's copy of the writing end must go, or the read below would never see the end of
    // the pipe.
    m_Reports = Descriptor();

    const Report report = LastReport(reports);
    // When detached, `child` is the process in the middle, which exits at once; a child that
    // failed exits too. Both are collected here so that no zombie stays. A running, attached child
    // is left for Join.
    if (m_Launch.detached || report.error != 0) RetryInterrupted([&] { return waitpid(child, nullptr, 0); });
    // waitpid may have changed errno, so the reported error is put back before the throw.
    errno = report.error;
    if (report.error != 0) ThrowSystemError("start", m_Launch.program);
    return static_cast<uint32_t>(report.process);
  }

 private:
  struct Report {
    pid_t process;
    int error;
  };

  /// The pipe closes when the program is running, or has failed to.
  static Report LastReport(const Descriptor& reports) {
    // ECHILD stands when the pipe closes without any report, as when the child is killed early.
    // Otherwise the last report counts: {4711, 0} followed by {4711, ENOENT} means that execve
    // failed.
    Report report{.process = 0, .error = ECHILD};
    while (RetryInterrupted([&] { return read(reports.Get(), &report, sizeof report); }) > 0) continue;
    return report;
  }

  // Comes back only after a success was reported. An error, or a pipe that cannot be written, ends
  // the process here.
  void Send(int error) const {
    const Report report{getpid(), error};
    if (write(m_Reports.Get(), &report, sizeof report) < 0 || error != 0) _exit(kExitNotRun);
  }

  [[noreturn]] void BecomeProgram() const {
    if (m_Launch.detached) Detach();
    if (m_Output.IsOpen()) Redirect(m_Output, {STDOUT_FILENO, STDERR_FILENO});
    if (m_Input.IsOpen()) Redirect(m_Input, {STDIN_FILENO});
    // The descriptors are marked and not closed, because the pipe is still needed for the reports
    // that follow.
    close_range(STDERR_FILENO + 1, UINT_MAX, CLOSE_RANGE_CLOEXEC);
    ResetSignals();
    // Must precede execve, which does not return when it succeeds. It carries the id that the
    // caller cannot learn otherwise when the process is detached.
    Send(0);
    execve(m_ArgumentPointers[0], m_ArgumentPointers.data(), m_EnvironmentPointers.data());
    Send(errno);
    _exit(kExitNotRun);
  }

  // After setsid the second fork leaves a grandchild that leads no session and so cannot gain a
  // controlling terminal. An output file, if given, replaces the null device on two of the streams
  // afterwards.
  void Detach() const {
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0) Send(errno);
    if (grandchild > 0) _exit(EXIT_SUCCESS);
    Redirect(m_Nothing, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO});
  }

  static void Redirect(const File& file, std::initializer_list<int> streams) {
    for (const int stream : streams) {
      dup2(file.GetDescriptor(), stream);
      fcntl(stream, F_SETFD, 0);  // the file may have been given this very number
    }
  }

  // execve keeps ignored signals ignored and blocked ones blocked, so without this the program
  // would inherit both from the caller.
  static void ResetSignals() {
    for (int number = 1; number < NSIG; ++number) signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
  }

  const Launch& m_Launch;
  std::vector<std::string> m_Arguments;
  std::vector<std::string> m_Environment;
  std::vector<char*> m_ArgumentPointers;
  std::vector<char*> m_EnvironmentPointers;
  File m_Nothing;
  File m_Input;
  File m_Output;
  Descriptor m_Reports;
};

}  // namespace

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

uint32_t CurrentThreadId() { return static_cast<uint32_t>(gettid()); }

uint32_t CurrentUserId() { return geteuid(); }

std::string CurrentUserName() { return AccountField(&passwd::pw_name).value_or(std::to_string(CurrentUserId())); }

std::string HomeDirectory() {
  if (const auto home = EnvironmentVariable("HOME")) return *home;
  return AccountField(&passwd::pw_dir).value_or("/");
}

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return value;
}

// dladdr finds the loaded file that contains an address, here that of this very function.
std::string LibraryPath() {
  Dl_info library{};
  dladdr(reinterpret_cast<void*>(&LibraryPath), &library);
  return CanonicalPath(library.dli_fname);
}

std::string ProgramPath() { return CanonicalPath("/proc/self/exe"); }

std::string SystemVersion() {
  utsname system{};
  uname(&system);
  const std::string release = system.release;
  // Cuts at the first character after the first dot that is no digit: in "6.1.0-rc" that is
  // position 3, which leaves "6.1". A release such as "6.1" has none and stays whole.
  return release.substr(0, release.find_first_not_of("0123456789", release.find('.') + 1));
}

void RestartProgram() {
  // A descriptor that a driver has opened must not keep its locks.
  close_range(STDERR_FILENO + 1, UINT_MAX, CLOSE_RANGE_CLOEXEC);
  execl("/proc/self/exe", program_invocation_name, nullptr);
  _exit(kExitNotRun);
}

Process Process::Spawn(const Launch& launch) { return Process(Launcher(launch).Start()); }

// The accepted errors leave the descriptor closed, which WaitFor takes for a process that has
// ended.
Process::Process(uint32_t id) : m_Id(id), m_Descriptor(static_cast<int>(syscall(SYS_pidfd_open, id, 0))) {
  // The last two answer an id that is 0, or that has since been given to a thread.
  if (!m_Descriptor && errno != ESRCH && errno != EINVAL && errno != ENOENT) ThrowSystemError("watch a process");
}

bool Process::WaitFor(std::chrono::milliseconds limit) const {
  using namespace std::chrono;
  if (!m_Descriptor) return true;
  const auto start = steady_clock::now();
  pollfd watch{.fd = m_Descriptor.Get(), .events = POLLIN, .revents = 0};
  const int ready = RetryInterrupted([&] {
    // Computed anew after each interruption, so that signals do not stretch the limit. The time
    // gone is rounded down so that the wait is not too short: of 100 ms with 40.6 gone, 60 are
    // left. A limit of zero merely looks.
    const milliseconds left = limit - floor<milliseconds>(steady_clock::now() - start);
    return poll(&watch, 1, static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT_MAX)));
  });
  if (ready < 0) ThrowSystemError("wait for a process");
  return ready > 0;
}

// One poll lasts at most INT_MAX milliseconds, about 24 days, so a round can end before the
// process does.
void Process::Wait() const {
  while (!WaitFor(std::chrono::milliseconds::max())) continue;
}

// An exit code of 3 gives 3, and an end by SIGKILL gives -9. The call reaps the child, so a second
// one fails and throws.
int Process::Join() {
  siginfo_t end{};
  if (RetryInterrupted([&] { return waitid(P_PID, m_Id, &end, WEXITED); }) != 0) ThrowSystemError("wait for a process");
  return end.si_code == CLD_EXITED ? end.si_status : -end.si_status;
}

// The descriptor keeps the signal from reaching a stranger that was given the same id. ESRCH means
// that the process ended first, which is no error here.
void Process::Signal(int signal) const {
  if (m_Descriptor && syscall(SYS_pidfd_send_signal, m_Descriptor.Get(), signal, nullptr, 0) != 0 && errno != ESRCH) {
    ThrowSystemError("signal a process");
  }
}

void Process::Kill() const { Signal(SIGKILL); }

}  // namespace zul
