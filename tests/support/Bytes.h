#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zul::test {

/// Bytes as "51 B7 01 FA".
std::string Hex(std::string_view bytes);
std::string Hex(const void* data, size_t size);
/// The reverse; blanks between bytes are optional.
std::string Bytes(std::string_view hex);

}  // namespace zul::test
