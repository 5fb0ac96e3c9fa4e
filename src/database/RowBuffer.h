#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "database/Fields.h"

namespace zul {

/// Rows of cells at fixed addresses, laid out for row-wise binding: each value follows its length.
class RowBuffer {
 public:
  /// Holds as many rows as fit in `capacity` bytes, and at least one.
  explicit RowBuffer(std::vector<FieldType> types, size_t capacity = 0);

  const std::vector<FieldType>& Types() const { return m_Types; }
  size_t RowSize() const { return m_RowSize; }
  size_t RowCount() const { return m_RowCount; }

  int64_t* Length(size_t row, size_t field) const;
  std::byte* Data(size_t row, size_t field) const { return reinterpret_cast<std::byte*>(Length(row, field) + 1); }
  FieldCell At(size_t row, size_t field) const { return {m_Types[field], Data(row, field), Length(row, field)}; }

 private:
  std::vector<FieldType> m_Types;
  std::vector<size_t> m_Offsets;
  size_t m_RowSize = 0;
  size_t m_RowCount = 1;
  std::unique_ptr<std::byte[]> m_Bytes;
};

}  // namespace zul
