#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace zul {

/// Writes a line with the time to standard error. It needs no shared heap.
void Log(std::string_view line);
/// The library's messages go there too from now on.
void LogLibraryMessages();

/// The message, with what the database or the system said.
std::string Describe(const std::exception& failure);

}  // namespace zul
