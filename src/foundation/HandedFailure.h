#pragma once

#include <exception>

namespace zul {

// A failure that one thread catches and another throws. The count of holders of an exception object is kept inside
// the C++ runtime, where the thread checker cannot see it, so the two threads share no exception object: each side
// throws or hands on a copy of its own.

/// A copy of the failure being handled, for another thread to throw. A failure of the library keeps its class;
/// any other is handed on as it is.
std::exception_ptr CopyOfCurrentFailure();

/// Throws a copy of `failure`, which another thread caught or may still be reading.
void ThrowCopyOf(const std::exception_ptr& failure);

}  // namespace zul
