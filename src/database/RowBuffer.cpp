/*
 * Lays out rows in one zeroed allocation, so that a cell's address follows from its row and field
 * numbers alone.
 */
#include "database/RowBuffer.h"

#include <algorithm>

namespace zul {

RowBuffer::RowBuffer(std::vector<FieldType> types, size_t capacity) : m_Types(std::move(types)) {
  constexpr size_t kWord = sizeof(int64_t);
  for (const FieldType type : m_Types) {
    m_Offsets.push_back(m_RowSize);
    // Rounding up keeps each length word aligned: a 10-byte value takes 8 + 16 = 24 bytes.
    m_RowSize += kWord + (FieldCell::SizeOf(type) + kWord - 1) / kWord * kWord;
  }
  // Without fields the row size is 0, which must not become a divisor; the count then stays 1.
  if (m_RowSize != 0) m_RowCount = std::max<size_t>(capacity / m_RowSize, 1);
  m_Bytes = std::make_unique<std::byte[]>(m_RowCount * m_RowSize);
}

int64_t* RowBuffer::Length(size_t row, size_t field) const {
  return reinterpret_cast<int64_t*>(&m_Bytes[row * m_RowSize + m_Offsets[field]]);
}

}  // namespace zul
