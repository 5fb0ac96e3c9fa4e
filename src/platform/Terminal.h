#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Descriptor.h"

namespace zul {

/// Ends the reads of the terminals that heed it, those under way and those to come, while it is raised. Any thread may
/// raise or clear it.
class Interruption {
 public:
  Interruption();

  void Raise();
  void Clear();
  bool IsRaised() const { return m_Raised.load(std::memory_order_acquire); }
  /// Readable while raised.
  int Get() const { return m_Event.Get(); }

 private:
  Descriptor m_Event;
  std::atomic<bool> m_Raised = false;
};

/// The controlling terminal of the process, where a person can be asked. Every read ends: a line is read, or the
/// terminal gives end of file (Ctrl-D), hangs up or fails, which reads as nothing.
class Terminal {
 public:
  /// Nothing when the process has no controlling terminal, or runs in its background, where nobody answers. Its reads
  /// also end with nothing while `interruption` is raised.
  static std::optional<Terminal> Open(const Interruption* interruption = nullptr);

  void Write(std::string_view text) const;
  /// One line, without its end.
  std::optional<std::string> ReadLine() const;
  /// The same without echo, after `prompt`, which appears once the echo is off. The terminal's settings come back on
  /// every way out, also when a signal ends the process meanwhile; a signal that the program handles itself ends the
  /// read with nothing. While a stop (Ctrl-Z) holds the process, the echo is on; it goes off again when the process
  /// goes on. Only `kill -9` leaves the echo off, which `stty sane` mends.
  std::optional<std::string> ReadSecret(std::string_view prompt) const;

 private:
  Terminal(Descriptor descriptor, const Interruption* interruption)
      : m_Descriptor(std::move(descriptor)), m_Interruption(interruption) {}

  std::optional<std::string> Read(bool endOnSignal) const;

  Descriptor m_Descriptor;
  const Interruption* m_Interruption;
};

}  // namespace zul
