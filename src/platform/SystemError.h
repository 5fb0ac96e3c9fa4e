#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace zul {

/// Raises the error of the system call that just failed, as "cannot <action> <subject>: <reason>".
[[noreturn]] inline void ThrowSystemError(const char* action, const std::string& subject = {}) {
  const int error = errno;
  throw std::system_error(error, std::generic_category(),
                          std::string("cannot ") + action + (subject.empty() ? "" : " " + subject));
}

/// Repeats a system call that a signal interrupted.
auto RetryInterrupted(auto call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

}  // namespace zul
