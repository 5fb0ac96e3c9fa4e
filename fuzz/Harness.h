#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// What every fuzzing target shares. Each reads the bytes that libFuzzer gives it as the system reads them from outside.

namespace zul::fuzz {

/// Runs `read` twice on the input: once, so that whatever it prepares on first use is there, and once more while the
/// shared heap is watched. Afterwards the heap must hold as many cells and as many bytes of blocks as before, or the
/// process aborts, since reading hostile input may neither leak shared memory nor leave anything behind in it. A
/// CZulException, the system's way of refusing the input, is expected.
void Examine(const std::function<void()>& read);

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace zul::fuzz
