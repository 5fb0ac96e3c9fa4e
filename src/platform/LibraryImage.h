#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zul {

/// Whether this library was loaded at the address that it was linked for.
bool LibraryIsAtItsAddress();

/// The linker's digest of this library: equal in two processes only if they run the same build.
std::string_view LibraryBuildId();

/// A variable or dispatch table of this library of which the program has a copy of its own, as happens when the program
/// is compiled without -fPIC.
std::optional<std::string> SymbolCopiedByProgram();

}  // namespace zul
