#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Descriptor.h"

namespace zul {

/// The controlling terminal of the process, where a person can be asked. Every read ends: a line is read, or the
/// terminal gives end of file (Ctrl-D), hangs up or fails, which reads as nothing.
class Terminal {
 public:
  /// Nothing when the process has no controlling terminal.
  static std::optional<Terminal> Open();

  void Write(std::string_view text) const;
  /// One line, without its end.
  std::optional<std::string> ReadLine() const;
  /// The same without echo, after `prompt`, which appears once the echo is off. The terminal's settings come back on
  /// every way out, also when a signal ends the process meanwhile; a signal that the program handles itself ends the
  /// read with nothing. Only `kill -9` leaves the echo off, which `stty sane` mends.
  std::optional<std::string> ReadSecret(std::string_view prompt) const;

 private:
  explicit Terminal(Descriptor descriptor) : m_Descriptor(std::move(descriptor)) {}

  Descriptor m_Descriptor;
};

}  // namespace zul
