#pragma once

#include <cstddef>
#include <functional>

namespace zul::test {

/// Runs `action` on a thread of its own with a stack of `bytes`, or more under a sanitizer, whose frames are larger.
/// A recursion per element of a long list overruns it and ends the test program.
void OnASmallStack(const std::function<void()>& action, size_t bytes = 256 * 1024);

}  // namespace zul::test
