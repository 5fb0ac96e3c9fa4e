#pragma once

#include <string>

namespace zul {

/// The setting "Server Path", counted from the instance directory.
std::string ServerDirectory();
/// The setting "Server Log Directory", counted from that. It is created when missing; raises `std::system_error`.
std::string LogDirectory();

}  // namespace zul
