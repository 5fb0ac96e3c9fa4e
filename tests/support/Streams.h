#pragma once

#include <string>

#include <zul/foundation/CZulMemoryBlockStream.h>

#include "support/Bytes.h"

namespace zul::test {

/// The stream header that the library sends.
inline constexpr const char* kStreamHeader = "D1 00 0C 00 00 00 00 00 00 00 00 01 02";

inline CZulMemoryBlock BlockOf(std::string_view bytes) { return {bytes.data(), static_cast<uint32_t>(bytes.size())}; }

/// What `values` put on a stream after its header, in hexadecimal.
std::string Streamed(const auto&... values) {
  CZulMemoryBlock block;
  CZulMemoryBlockStream stream(block, CZulStream::Out);
  (stream << ... << values);
  return Hex(stream.GetBlock().View().substr(Bytes(kStreamHeader).size()));
}

/// A stream that delivers exactly these bytes, given in hexadecimal.
inline CZulMemoryBlockStream StreamOf(const std::string& hex, const std::string& header = kStreamHeader) {
  return CZulMemoryBlockStream(BlockOf(Bytes(header + hex)));
}

template <class T>
T Received(const std::string& hex, const std::string& header = kStreamHeader) {
  T value{};
  StreamOf(hex, header) >> value;
  return value;
}

}  // namespace zul::test
