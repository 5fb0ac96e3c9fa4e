#pragma once

#include <functional>
#include <source_location>
#include <string>

namespace zul::test {

/// Returns when `condition` holds. Ends the test with a failure when a child breaks off meanwhile, or after half the
/// test's time limit.
void WaitUntil(const std::function<bool()>& condition, std::source_location where = std::source_location::current());

/// Checkpoints, by which the threads and processes of a test wait for each other. One that is reached stays so.
void Reach(const std::string& checkpoint);
bool Reached(const std::string& checkpoint);
void Await(const std::string& checkpoint, std::source_location where = std::source_location::current());

/// Returns in the next second of the clock, so that a time stamp made now differs from one made before.
void NextSecond();

/// For a child that is there to be killed.
[[noreturn]] void WaitForever();

}  // namespace zul::test
