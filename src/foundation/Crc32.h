#pragma once

#include <cstdint>
#include <string_view>

namespace zul {

/// The checksum of blocks, blobs and class names: polynomial 0x04C11DB7, most significant bit first, no final
/// complement. Pass an earlier result as `crc` to continue it.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

}  // namespace zul
