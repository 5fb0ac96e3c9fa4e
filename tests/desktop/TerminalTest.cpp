// A person at the controlling terminal: a pseudo-terminal, whose other side the test reads and types into.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include <zul/desktop/CZulPresenter.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulAPI.h>
#include <zul/servers/CZulSession.h>

#include "foundation/Messages.h"
#include "platform/Descriptor.h"
#include "platform/Terminal.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Typed at the prompts and also searched for in the terminal's output, where it must not appear.
constexpr const char* kPassword = "Tangerine Seventeen";

/// Ann and Ben share a password; Ann may act as Ben.
void MakeAnnAndBen() {
  // Covers the making of the users, the passwords and the proxy, and ends with the function,
  // before anybody logs in.
  const CZulSystemUserScope systemUser;
  const CZulUser ann = CZulUser::MakeUser(CZulServer::LocalServer, "Ann", /*orExisting=*/false);
  const CZulUser ben = CZulUser::MakeUser(CZulServer::LocalServer, "Ben", /*orExisting=*/false);
  ann.SetPassword(kPassword);
  ben.SetPassword(kPassword);
  ben.AddProxy(ann);
}

// The test's side of the terminal. Output is read from the master without blocking and gathered in
// m_Output, while m_Seen marks how far Await has come. Settings such as the echo belong to the
// pair, so they can be asked of the master while the child changes them at the other end.
class PseudoTerminal {
 public:
  // O_NOCTTY keeps the terminal from becoming the test's own controlling terminal, which would
  // stop a child from taking it.
  PseudoTerminal() : m_Master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    // Where /dev/pts is not mounted, as in a bare chroot.
    if (!m_Master || grantpt(m_Master.Get()) != 0 || unlockpt(m_Master.Get()) != 0) {
      throw std::system_error(errno, std::generic_category(), "No pseudo-terminal");
    }
    // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
    m_Name = ptsname(m_Master.Get());
    // Holding the terminal keeps its settings after the child is gone.
    m_Slave = Descriptor(open(m_Name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    // Drain reads until nothing is left. On a blocking descriptor its last read would hang instead
    // of returning.
    fcntl(m_Master.Get(), F_SETFL, O_NONBLOCK);
  }

  const std::string& Name() const { return m_Name; }
  void Type(std::string_view keys) const {
    EXPECT_EQ(write(m_Master.Get(), keys.data(), keys.size()), std::ssize(keys));
  }

  /// Returns when `text` has appeared after what was awaited last.
  void Await(std::string_view text, std::source_location where = std::source_location::current()) {
    size_t found = std::string::npos;
    try {
      WaitUntil(
          [&] {
            Drain();
            // The search starts behind the last match, so a prompt that is shown again, such as
            // "Connect as: [", has to be a new one to count.
            return (found = m_Output.find(text, m_Seen)) != std::string::npos;
          },
          where);
    } catch (const std::exception&) {
      // Adds what the terminal shows beyond the last match before the exception goes on and ends
      // the test.
      ADD_FAILURE() << "The terminal shows:\n" << testing::PrintToString(m_Output.substr(m_Seen));
      throw;
    }
    // If the last match ended at 10 and a text of 5 characters is found at 14, the next search
    // begins at 19.
    m_Seen = found + text.size();
  }

  // The whole output from the start, including what Await has passed, so that a check for absence
  // covers everything.
  std::string Output() {
    Drain();
    return m_Output;
  }

  pid_t ForegroundGroup() const { return tcgetpgrp(m_Master.Get()); }

  bool Echoes() const {
    termios settings{};
    EXPECT_EQ(tcgetattr(m_Master.Get(), &settings), 0);
    return (settings.c_lflag & ECHO) != 0;
  }

 private:
  void Drain() {
    char buffer[4096];
    // Ends on 0 or on an error. The error for an empty terminal is the usual end and is not
    // reported.
    for (ssize_t count; (count = read(m_Master.Get(), buffer, sizeof buffer)) > 0;) m_Output.append(buffer, count);
  }

  Descriptor m_Master;
  Descriptor m_Slave;
  std::string m_Name;
  std::string m_Output;
  size_t m_Seen = 0;
};

/// Makes the pseudo-terminal the controlling terminal of the calling process, in a session of its own.
void TakeTerminal(const std::string& name) {
  // A process can take a controlling terminal if it leads a session that has none. setsid creates
  // that session and fails for a process that leads a group already.
  ASSERT_GE(setsid(), 0);
  const int terminal = open(name.c_str(), O_RDWR);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(ioctl(terminal, TIOCSCTTY, 0), 0);
}

/// The prompt for the local server, as "real as effective", or "nobody".
std::string LogInAtTerminal(std::string terminal) {
  // An empty name leaves the process without taking a terminal.
  if (!terminal.empty()) TakeTerminal(terminal);
  CZulRegistry::Set(CZulRegistry::UseWindowsUserName, false);
  const CZulUser real = CZulSession::LoginWin32();
  // A cancelled prompt gives a null user, and there is no effective user to name then.
  if (real.IsNull()) return "nobody";
  return real.GetName().ToUtf8() + " as " + CZulSession::GetEffectiveUser(CZulServer::LocalServer).GetName().ToUtf8();
}

/// The prompt for the local server, which another thread ends by stopping the library once the test opens `fifo`.
std::string StopWhileAsking(std::string terminal, std::string fifo) {
  std::thread stopping([&] {
    // Opening a fifo for reading blocks until somebody opens it for writing. That alone is the
    // signal, and no byte is sent.
    const Descriptor told(open(fifo.c_str(), O_RDONLY | O_CLOEXEC));
    CZulAPI::Stop();
  });
  const std::string found = LogInAtTerminal(terminal);
  // The thread has to be joined before it is destroyed, and after the login, because it is the
  // thread's stop that ends the prompt.
  stopping.join();
  return found;
}

using TerminalLogin = ServerTest;

TEST_F(TerminalLogin, AsksAgainAfterAWrongPasswordAndLogsInAsAProxy) {
  InClient(MakeAnnAndBen);
  PseudoTerminal terminal;
  auto client = SpawnClient(LogInAtTerminal, terminal.Name());
  terminal.Await("Tolvex Kindrel Login\r\nPlease enter a user name and password for server: ");
  terminal.Await("Ann, Ben");
  terminal.Await("Connect as: [");
  terminal.Type("Ann\n");
  terminal.Await("Password: ");
  terminal.Type("wrong\n");
  terminal.Await("Act as someone else? (y/n) [n] ");
  terminal.Type("n\n");

  // The failed attempt rings the bell and the prompt starts over with its reason, keeping Ann as
  // the name in brackets.
  terminal.Await("\a");
  terminal.Await("Incorrect user name or password for server:: ");
  terminal.Await("Connect as: [Ann] ");
  // An empty line accepts the name in brackets, so the second attempt is Ann's as well.
  terminal.Type("\n");
  terminal.Await("Password: ");
  terminal.Type(std::string(kPassword) + "\n");
  terminal.Await("Act as someone else? (y/n) [n] ");
  terminal.Type("y\n");
  terminal.Await("Users to act as: ");
  terminal.Await("Ben");
  terminal.Await("Act as: [Ann] ");
  terminal.Type("Ben\n");
  EXPECT_EQ(client.Wait(), "Ann as Ben");
  // The whole output is searched, so neither the right nor the wrong password may have been echoed
  // at any moment.
  EXPECT_THAT(terminal.Output(), Not(HasSubstr(kPassword)));
  EXPECT_THAT(terminal.Output(), Not(HasSubstr("wrong")));
  EXPECT_TRUE(terminal.Echoes());
}

TEST_F(TerminalLogin, EndOfFileCancelsAndGivesTheEchoBack) {
  InClient(MakeAnnAndBen);
  PseudoTerminal terminal;
  auto client = SpawnClient(LogInAtTerminal, terminal.Name());
  terminal.Await("Connect as: [");
  terminal.Type("Ann\n");
  terminal.Await("Password: ");
  // Checked as soon as the prompt is visible, so the echo has to be off before the prompt is
  // written. Otherwise quick typing would show.
  EXPECT_FALSE(terminal.Echoes());
  // Ctrl-D on an empty line, which the terminal passes to the reader as end of file.
  terminal.Type("\x04");
  EXPECT_EQ(client.Wait(), "nobody");
  EXPECT_TRUE(terminal.Echoes());
}

TEST_F(TerminalLogin, ASignalThatEndsTheProcessGivesTheEchoBack) {
  PseudoTerminal terminal;
  auto client = SpawnClient(LogInAtTerminal, terminal.Name());
  terminal.Await("Connect as: [");
  terminal.Type("Ann\n");
  terminal.Await("Password: ");
  EXPECT_FALSE(terminal.Echoes());
  client.Signal(SIGTERM);
  // A negative result means death by that signal. The process must restore the echo and still end
  // by SIGTERM, not leave with an exit code of its own.
  EXPECT_EQ(client.Join(), -SIGTERM);
  EXPECT_TRUE(terminal.Echoes());
}

TEST_F(TerminalLogin, StoppingTheLibraryCancelsAnOpenPromptAndGivesTheEchoBack) {
  InClient(MakeAnnAndBen);
  PseudoTerminal terminal;
  const std::string fifo = ScratchPath("stop");
  ASSERT_EQ(mkfifo(fifo.c_str(), S_IRUSR | S_IWUSR), 0);
  auto client = SpawnClient(StopWhileAsking, terminal.Name(), fifo);
  terminal.Await("Connect as: [");
  terminal.Type("Ann\n");
  terminal.Await("Password: ");
  EXPECT_FALSE(terminal.Echoes());
  // Opening the other end releases the waiting thread, which stops the library while the password
  // is being asked for.
  const Descriptor tell(open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
  EXPECT_EQ(client.Wait(), "nobody");
  EXPECT_TRUE(terminal.Echoes());
}

/// Whether the process has stopped, as a shell learns it from its wait.
bool IsStopped(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The kernel writes "T (stopped)" for a process stopped by job control. A process that has
    // gone has no such file, and the answer is false.
    if (line.starts_with("State:")) return line.find("T (stopped)") != std::string::npos;
  }
  return false;
}

TEST(TerminalSecret, StoppedMeanwhileItEchoesUntilItGoesOn) {
  PseudoTerminal terminal;
  auto child = Spawn(
      [](std::string name) -> int {
        TakeTerminal(name);
        // A process group with another of its session above it, as a shell's job has: Ctrl-Z stops only such a one.
        const pid_t asking = fork();
        if (asking == 0) {
          // A background process that calls tcsetpgrp is stopped by SIGTTOU. The signal is ignored
          // for the change of the foreground group and set back to its default before the secret
          // is asked for.
          signal(SIGTTOU, SIG_IGN);
          setpgid(0, 0);
          const Descriptor controlling(open("/dev/tty", O_RDWR | O_CLOEXEC));
          tcsetpgrp(controlling.Get(), getpgrp());
          signal(SIGTTOU, SIG_DFL);
          const std::optional<Terminal> asked = Terminal::Open();
          const std::optional<std::string> secret = asked ? asked->ReadSecret("Secret: ") : std::nullopt;
          // _exit ends the forked copy without running the exit handlers it inherited. A cancelled
          // prompt is an empty optional, which is unequal to "plum" and gives 1.
          _exit(secret == "plum" ? 0 : 1);
        }
        int status = 0;
        // Without WUNTRACED this returns when the process ends and not when Ctrl-Z merely stops
        // it.
        waitpid(asking, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      },
      terminal.Name());
  terminal.Await("Secret: ");
  EXPECT_FALSE(terminal.Echoes());
  // Ctrl-Z, for which the terminal sends SIGTSTP to its foreground group.
  terminal.Type("\x1a");
  // As a shell does, it is let go on only once it has stopped: the echo is back just before, and a continue then would
  // come before the stop, which would then last.
  WaitUntil([&] { return IsStopped(terminal.ForegroundGroup()); });
  EXPECT_TRUE(terminal.Echoes());
  // A negative number addresses the whole process group.
  EXPECT_EQ(kill(-terminal.ForegroundGroup(), SIGCONT), 0);
  // The echo goes off again some time after the continue. Typing "plum" before that would put it
  // into the output, which is checked below.
  WaitUntil([&] { return !terminal.Echoes(); });
  terminal.Type("plum\n");
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_THAT(terminal.Output(), Not(HasSubstr("plum")));
  EXPECT_TRUE(terminal.Echoes());
}

TEST_F(TerminalLogin, WithoutATerminalEveryPromptIsCancelledAtOnce) {
  EXPECT_EQ(InClient([] {
              // A session of its own has no controlling terminal.
              EXPECT_GE(setsid(), 0);
              // False is the answer for cancel. It has to come without waiting, since nobody could
              // type an answer here.
              EXPECT_FALSE(CZulPresenter::Get().ShowMessageBox({.title = "t", .text = "Go on?", .offerRetry = true}));
              return LogInAtTerminal("");
            }),
            "nobody");
}

TEST(TerminalMessages, InTheBackgroundOfItsTerminalAPromptIsCancelledAtOnce) {
  PseudoTerminal terminal;
  auto child = Spawn(
      [](std::string name) -> std::string {
        TakeTerminal(name);
        const pid_t asking = fork();
        if (asking == 0) {
          // A process group of its own is not the terminal's foreground.
          setpgid(0, 0);
          const bool retry = CZulPresenter::Get().ShowMessageBox({.title = "t", .text = "Go on?", .offerRetry = true});
          _exit(retry ? 1 : 0);
        }
        int status = 0;
        // WUNTRACED reports a stop as well. If the terminal stopped the background process for
        // touching it, the wait would otherwise last for ever.
        waitpid(asking, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
          // A stopped process can still be killed, and the second wait collects it, so none is
          // left behind.
          kill(asking, SIGKILL);
          waitpid(asking, &status, 0);
          return "stopped by the terminal";
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "cancelled" : "answered";
      },
      terminal.Name());
  EXPECT_EQ(child.Wait(), "cancelled");
}

TEST(TerminalMessages, AnErrorShowsItsShortFormAndTheDetailsOnRequest) {
  PseudoTerminal terminal;
  auto child = Spawn(
      [](std::string name) {
        TakeTerminal(name);
        CZulException(Error::InvalidObject, "raised.cpp", 7).ShowMessage("caught.cpp", 12);
      },
      terminal.Name());
  // The terminal turns each \n into \r\n, so the line ends differ from those that the dialog
  // itself returns.
  terminal.Await(
      "Tolvex Kindrel Error\r\n\r\nAn error occured.\r\nYou can continue to use the program.\r\n\r\n"
      "Press the details button for more information.\r\n");
  terminal.Await("OK or Details>> (o/d) [o] ");
  // Nothing of the details may appear before they are asked for, and the output up to here holds
  // all that was shown.
  EXPECT_THAT(terminal.Output(), Not(HasSubstr("raised.cpp")));
  terminal.Type("d\n");
  terminal.Await(
      "Exception Description:\r\nInvalid object.\r\n\r\nRaised in File: raised.cpp\r\nOn line: 7\r\n\r\n"
      "Caught in File: caught.cpp\r\nLine: 12\r\n");
  terminal.Await("OK [Enter] ");
  terminal.Type("\n");
  child.Wait();
}

TEST(TerminalMessages, AMessageBoxOffersRetryOrCancel) {
  PseudoTerminal terminal;
  auto child = Spawn(
      [](std::string name) {
        TakeTerminal(name);
        const Message slow{.title = "Local server timeout", .text = "Not yet.", .offerRetry = true};
        // "r" returns true and asks for a retry. The second call gets an empty line, which takes
        // the default in brackets, cancel, and returns false.
        const bool first = ShowMessage(slow);
        return std::pair(first, ShowMessage(slow));
      },
      terminal.Name());
  terminal.Await("Local server timeout\r\n\r\nNot yet.\r\n");
  terminal.Await("Retry or Cancel? (r/c) [c] ");
  terminal.Type("r\n");
  terminal.Await("Retry or Cancel? (r/c) [c] ");
  terminal.Type("\n");
  EXPECT_EQ(child.Wait(), std::pair(true, false));
}

}  // namespace
}  // namespace zul::test
