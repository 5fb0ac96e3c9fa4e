#include "platform/Terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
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
/// Those that stop it, Ctrl-Z among them.
constexpr int kStoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

/// What a signal handler needs to give the terminal its echo back. One secret is read at a time in the process. The
/// handler may run on any thread, so the flags are atomics (lock-free, hence safe in a handler), and `active` publishes
/// the settings.
struct Quiet {
  std::atomic<int> active;
  std::atomic<int> interrupted;
  int descriptor;
  termios saved;
  termios silent;
  struct sigaction former[std::size(kEndingSignals)];
  struct sigaction ours;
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
  if (quiet.active.exchange(0, std::memory_order_acq_rel)) tcsetattr(quiet.descriptor, TCSANOW, &quiet.saved);
  quiet.interrupted.store(1, std::memory_order_release);
  // Raised again, it meets what was there before: it ends the process, or reaches the program's own handler.
  sigaction(signal, &quiet.former[IndexOf(signal)], nullptr);
  raise(signal);
  errno = savedError;
}

/// A stopped process leaves the terminal to others, so the echo is on while it waits, and off again when it goes on.
void RestoreThenStop(int signal) {
  const int savedError = errno;
  if (quiet.active.load(std::memory_order_acquire)) tcsetattr(quiet.descriptor, TCSANOW, &quiet.saved);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigaction(signal, &stop, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  // The process stops here, and goes on from here when it is continued.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  pthread_sigmask(SIG_BLOCK, &only, nullptr);
  // What was there before is the default, which stays when the secret has been read meanwhile.
  if (quiet.active.load(std::memory_order_acquire)) {
    sigaction(signal, &quiet.ours, nullptr);
    tcsetattr(quiet.descriptor, TCSANOW, &quiet.silent);
  }
  errno = savedError;
}

/// The echo is off within its lifetime.
class QuietScope {
 public:
  QuietScope(int descriptor, const termios& settings) : m_Turn(quietTurn) {
    quiet.descriptor = descriptor;
    quiet.saved = settings;
    quiet.interrupted.store(0, std::memory_order_relaxed);
    struct sigaction ours {};
    ours.sa_handler = RestoreThenPassOn;
    sigfillset(&ours.sa_mask);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], nullptr, &quiet.former[i]);
      m_Replaced[i] = quiet.former[i].sa_handler != SIG_IGN;
      if (m_Replaced[i]) sigaction(kEndingSignals[i], &ours, nullptr);
    }
    quiet.silent = settings;
    quiet.silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.silent.c_lflag |= ECHONL;
    // A program that handles a stop itself keeps its handler, which knows what the program wants then.
    quiet.ours = ours;
    quiet.ours.sa_handler = RestoreThenStop;
    for (size_t i = 0; i < std::size(kStoppingSignals); ++i) {
      sigaction(kStoppingSignals[i], nullptr, &m_FormerStops[i]);
      if (m_FormerStops[i].sa_handler == SIG_DFL) sigaction(kStoppingSignals[i], &quiet.ours, nullptr);
    }
    quiet.active.store(1, std::memory_order_release);
    tcsetattr(descriptor, TCSAFLUSH, &quiet.silent);
  }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;

  ~QuietScope() {
    // In this order, a signal meanwhile restores the settings once more.
    tcsetattr(quiet.descriptor, TCSAFLUSH, &quiet.saved);
    quiet.active.store(0, std::memory_order_release);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (m_Replaced[i]) sigaction(kEndingSignals[i], &quiet.former[i], nullptr);
    }
    for (size_t i = 0; i < std::size(kStoppingSignals); ++i) {
      if (m_FormerStops[i].sa_handler == SIG_DFL) sigaction(kStoppingSignals[i], &m_FormerStops[i], nullptr);
    }
  }

 private:
  std::lock_guard<std::mutex> m_Turn;
  bool m_Replaced[std::size(kEndingSignals)]{};
  struct sigaction m_FormerStops[std::size(kStoppingSignals)]{};
};

/// A signal while a secret is read ends the read, once its handler has given the echo back.
bool EndsTheRead(bool endOnSignal) { return endOnSignal && quiet.interrupted.load(std::memory_order_acquire); }

/// Whether there is something to read, or the terminal has ended, before `interruption` is raised.
bool AwaitInput(int descriptor, const Interruption& interruption, bool endOnSignal) {
  pollfd watched[] = {{.fd = descriptor, .events = POLLIN, .revents = 0},
                      {.fd = interruption.Get(), .events = POLLIN, .revents = 0}};
  for (;;) {
    if (interruption.IsRaised()) return false;
    const int ready = poll(watched, std::size(watched), -1);
    if (ready > 0) return !interruption.IsRaised();
    if (ready < 0 && errno == EINTR && !EndsTheRead(endOnSignal)) continue;
    return false;
  }
}

std::optional<std::string> ReadLineFrom(int descriptor, bool endOnSignal, const Interruption* interruption) {
  std::string line;
  line.reserve(kLineRoom);
  char character = 0;
  for (;;) {
    if (interruption && !AwaitInput(descriptor, *interruption, endOnSignal)) {
      EraseSecret(line);
      return std::nullopt;
    }
    const ssize_t count = read(descriptor, &character, 1);
    if (count < 0 && errno == EINTR && !EndsTheRead(endOnSignal)) continue;
    if (count <= 0) {
      EraseSecret(line);
      return std::nullopt;
    }
    if (character == '\n') return line;
    line += character;
  }
}

}  // namespace

Interruption::Interruption() : m_Event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!m_Event) ThrowSystemError("make", "the event of an interruption");
}

void Interruption::Raise() {
  m_Raised.store(true, std::memory_order_release);
  eventfd_write(m_Event.Get(), 1);
}

void Interruption::Clear() {
  m_Raised.store(false, std::memory_order_release);
  eventfd_t count = 0;
  eventfd_read(m_Event.Get(), &count);
}

std::optional<Terminal> Terminal::Open(const Interruption* interruption) {
  Descriptor descriptor(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!descriptor) return std::nullopt;
  // In the background, reading the terminal or setting it stops the process until a person brings it forward.
  if (tcgetpgrp(descriptor.Get()) != getpgrp()) return std::nullopt;
  return Terminal(std::move(descriptor), interruption);
}

void Terminal::Write(std::string_view text) const {
  while (!text.empty()) {
    const ssize_t written = RetryInterrupted([&] { return write(m_Descriptor.Get(), text.data(), text.size()); });
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

std::optional<std::string> Terminal::ReadLine() const { return Read(/*endOnSignal=*/false); }

std::optional<std::string> Terminal::ReadSecret(std::string_view prompt) const {
  termios settings{};
  if (tcgetattr(m_Descriptor.Get(), &settings) != 0) return std::nullopt;
  const QuietScope quietly(m_Descriptor.Get(), settings);
  Write(prompt);
  return Read(/*endOnSignal=*/true);
}

std::optional<std::string> Terminal::Read(bool endOnSignal) const {
  return ReadLineFrom(m_Descriptor.Get(), endOnSignal, m_Interruption);
}

}  // namespace zul
