#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/CZulStreamRep.h"

// Streams over process memory. Unlike a CZulMemoryBlockStream they pad nothing and need no shared heap.

namespace zul {

class ByteWriter final : public CZulStreamRep {
 public:
  ByteWriter() : CZulStreamRep(Out) {}

  /// Left out for bytes that continue another stream.
  void WriteHeader() { InitializeStored(); }
  std::string_view Written() const { return m_Bytes; }
  std::string Release() { return std::move(m_Bytes); }

 private:
  size_t ReadBytes(void* buffer, size_t count) override;
  size_t WriteBytes(const void* data, size_t count) override;

  std::string m_Bytes;
};

class ByteReader final : public CZulStreamRep {
 public:
  /// Reads the stream header. The bytes must outlive the stream.
  explicit ByteReader(std::string_view bytes);

  /// The next bytes, in place; StreamRead when there are fewer.
  std::string_view Take(size_t count);

 private:
  size_t ReadBytes(void* buffer, size_t count) override;
  size_t WriteBytes(const void* data, size_t count) override;

  std::string_view m_Rest;
};

}  // namespace zul
