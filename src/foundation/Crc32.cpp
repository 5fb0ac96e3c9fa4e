#include "foundation/Crc32.h"

#include <array>

namespace zul {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;
constexpr size_t kSlice = 16;

/// kTables[n][b] is the CRC of the byte b followed by n zeros, so the bytes of a slice can be looked up independently.
constexpr auto kTables = [] {
  std::array<std::array<uint32_t, 256>, kSlice> tables{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte << 24;
    for (auto& table : tables) {
      for (int bit = 0; bit < 8; ++bit) crc = (crc << 1) ^ (crc >> 31 ? kPolynomial : 0);
      table[byte] = crc;
    }
  }
  return tables;
}();

uint32_t AddSlice(uint32_t crc, const char* slice) {
  uint32_t result = 0;
#pragma GCC unroll 16
  for (size_t i = 0; i < kSlice; ++i) {
    result ^= kTables[kSlice - 1 - i][static_cast<uint8_t>(slice[i] ^ (crc >> 24))];
    crc <<= 8;
  }
  return result;
}

}  // namespace

uint32_t Crc32(std::string_view bytes, uint32_t crc) {
  for (; bytes.size() >= kSlice; bytes.remove_prefix(kSlice)) crc = AddSlice(crc, bytes.data());
  for (const char byte : bytes) crc = (crc << 8) ^ kTables[0][static_cast<uint8_t>(byte ^ (crc >> 24))];
  return crc;
}

}  // namespace zul
