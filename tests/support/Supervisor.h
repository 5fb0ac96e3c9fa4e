#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zul::test {

/// How long one test may take: `$ZUL_TEST_SECONDS`, or a minute.
std::chrono::seconds TimeLimit();

/// Runs each test in a process and a directory of its own, passing `options` on, and gives the exit code. However a
/// test ends, nothing of it is left running, on disk or in shared memory.
int Supervise(const std::vector<std::string>& tests, const std::vector<std::string>& options);

/// Removes a test's directory and the shared memory of the instances in it.
void RemoveTestDirectory(const std::string& directory);

}  // namespace zul::test
