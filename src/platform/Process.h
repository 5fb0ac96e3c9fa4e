#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Descriptor.h"

namespace zul {

uint32_t CurrentProcessId();
uint32_t CurrentThreadId();
uint32_t CurrentUserId();
/// The account that the process runs under; its number when it has no name.
std::string CurrentUserName();
std::string HomeDirectory();
/// Nothing when the variable is unset or empty.
std::optional<std::string> EnvironmentVariable(const char* name);
/// The files that this library and the running program were loaded from.
std::string LibraryPath();
std::string ProgramPath();
/// The kernel's version, as "6.1".
std::string SystemVersion();

/// Runs the program anew in this process, without arguments. Its threads end where they are, as if it had been killed.
[[noreturn]] void RestartProgram();

/// Names and values of environment variables.
using Environment = std::vector<std::pair<std::string, std::string>>;

/// How to start a program. No shell is involved and no search path.
struct Launch {
  std::string program;
  std::vector<std::string> arguments = {};
  /// Added to the caller's environment.
  Environment environment = {};
  /// Receives standard output and standard error, appended. When empty they are the caller's, or, if detached, dropped.
  std::string outputFile = {};
  /// Gives standard input, unless the process is detached. When empty it is the caller's.
  std::string inputFile = {};
  /// A detached process is not the caller's child, has no terminal and no input, and needs nobody to wait for it.
  bool detached = false;
};

/// Watches a process. It stays the same process even when its id is given to another; destruction does not end it.
class Process {
 public:
  /// Raises `std::system_error` when the program cannot be run. It inherits only the three standard descriptors.
  static Process Spawn(const Launch& launch);
  /// A process that does not exist counts as one that has ended.
  explicit Process(uint32_t id);

  uint32_t Id() const { return m_Id; }
  /// Becomes readable when the process ends; negative when it never existed.
  int GetDescriptor() const { return m_Descriptor.Get(); }

  bool IsAlive() const { return !WaitFor(std::chrono::milliseconds::zero()); }
  /// True when the process has ended.
  bool WaitFor(std::chrono::milliseconds limit) const;
  void Wait() const;
  /// Waits for a child of this process and collects it, once: its exit code, or minus the signal that ended it.
  int Join();

  /// Do nothing to a process that has ended.
  void Signal(int signal) const;
  void Kill() const;

 private:
  uint32_t m_Id;
  Descriptor m_Descriptor;
};

}  // namespace zul
