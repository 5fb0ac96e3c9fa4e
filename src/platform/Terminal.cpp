#include "platform/Terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <mutex>

#include "platform/Secrets.h"
#include "platform/SystemError.h"

namespace zul {
namespace {

/// Those that end a process unless it handles them.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

/// What a signal handler needs to give the terminal its echo back. One secret is read at a time in the process.
struct Quiet {
  volatile sig_atomic_t active;
  volatile sig_atomic_t interrupted;
  int descriptor;
  termios saved;
  struct sigaction former[std::size(kEndingSignals)];
};

constinit Quiet quiet{};
constinit std::mutex quietTurn;

/// Room for any line that a person types, so that a secret is not moved, and copied, while it grows.
constexpr size_t kLineRoom = 1024;

size_t IndexOf(int signal) {
  size_t index = 0;
  while (kEndingSignals[index] != signal) ++index;
  return index;
}

void RestoreThenPassOn(int signal) {
  const int savedError = errno;
  if (quiet.active) tcsetattr(quiet.descriptor, TCSANOW, &quiet.saved);
  quiet.active = 0;
  quiet.interrupted = 1;
  // Raised again, it meets what was there before: it ends the process, or reaches the program's own handler.
  sigaction(signal, &quiet.former[IndexOf(signal)], nullptr);
  raise(signal);
  errno = savedError;
}

/// The echo is off within its lifetime.
class QuietScope {
 public:
  QuietScope(int descriptor, const termios& settings) : m_Turn(quietTurn) {
    quiet.descriptor = descriptor;
    quiet.saved = settings;
    quiet.interrupted = 0;
    struct sigaction ours {};
    ours.sa_handler = RestoreThenPassOn;
    sigfillset(&ours.sa_mask);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], nullptr, &quiet.former[i]);
      m_Replaced[i] = quiet.former[i].sa_handler != SIG_IGN;
      if (m_Replaced[i]) sigaction(kEndingSignals[i], &ours, nullptr);
    }
    termios silent = settings;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    silent.c_lflag |= ECHONL;
    quiet.active = 1;
    tcsetattr(descriptor, TCSAFLUSH, &silent);
  }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;

  ~QuietScope() {
    // In this order, a signal meanwhile restores the settings once more.
    tcsetattr(quiet.descriptor, TCSAFLUSH, &quiet.saved);
    quiet.active = 0;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (m_Replaced[i]) sigaction(kEndingSignals[i], &quiet.former[i], nullptr);
    }
  }

 private:
  std::lock_guard<std::mutex> m_Turn;
  bool m_Replaced[std::size(kEndingSignals)]{};
};

std::optional<std::string> ReadLineFrom(int descriptor, bool endOnSignal) {
  std::string line;
  line.reserve(kLineRoom);
  char character = 0;
  for (;;) {
    const ssize_t count = read(descriptor, &character, 1);
    if (count < 0 && errno == EINTR && !(endOnSignal && quiet.interrupted)) continue;
    if (count <= 0) {
      EraseSecret(line);
      return std::nullopt;
    }
    if (character == '\n') return line;
    line += character;
  }
}

}  // namespace

std::optional<Terminal> Terminal::Open() {
  Descriptor descriptor(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!descriptor) return std::nullopt;
  return Terminal(std::move(descriptor));
}

void Terminal::Write(std::string_view text) const {
  while (!text.empty()) {
    const ssize_t written = RetryInterrupted([&] { return write(m_Descriptor.Get(), text.data(), text.size()); });
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

std::optional<std::string> Terminal::ReadLine() const { return ReadLineFrom(m_Descriptor.Get(), false); }

std::optional<std::string> Terminal::ReadSecret(std::string_view prompt) const {
  termios settings{};
  if (tcgetattr(m_Descriptor.Get(), &settings) != 0) return std::nullopt;
  const QuietScope quietly(m_Descriptor.Get(), settings);
  Write(prompt);
  return ReadLineFrom(m_Descriptor.Get(), true);
}

}  // namespace zul
