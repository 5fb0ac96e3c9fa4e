/*
 * Turns bytes into spaced hex text and back, so that tests can write and compare binary data
 * readably.
 */
#include "support/Bytes.h"

#include <charconv>
#include <stdexcept>

namespace zul::test {

std::string Hex(std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char byte : bytes) {
    if (!hex.empty()) hex += ' ';
    // The loop's byte is unsigned, so the index stays within 0 to 15: 0xB7 is 183, giving 11 and
    // 7, "B7".
    hex += {kDigits[byte / 16], kDigits[byte % 16]};
  }
  return hex;
}

std::string Hex(const void* data, size_t size) { return Hex({static_cast<const char*>(data), size}); }

std::string Bytes(std::string_view hex) {
  std::string bytes;
  for (size_t at = hex.find_first_not_of(" \n"); at != hex.npos; at = hex.find_first_not_of(" \n", at + 2)) {
    const std::string_view digits = hex.substr(at, 2);
    unsigned char byte = 0;
    // Both digits must be consumed, so "5" at the end or "5 1" throws.
    if (std::from_chars(digits.begin(), digits.end(), byte, 16).ptr - digits.begin() != 2) {
      throw std::invalid_argument("not a byte: " + std::string(digits));
    }
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

}  // namespace zul::test
