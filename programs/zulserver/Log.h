#pragma once

#include <string_view>

#include "foundation/Messages.h"

namespace zul {

/// Writes a line with the time to standard error. It needs no shared heap.
void Log(std::string_view line);
/// The library's messages go there too from now on.
void LogLibraryMessages();

}  // namespace zul
