#include "foundation/ByteStreams.h"

#include <zul/foundation/CZulException.h>

namespace zul {

size_t ByteWriter::ReadBytes(void* /*buffer*/, size_t /*count*/) { return 0; }

size_t ByteWriter::WriteBytes(const void* data, size_t count) {
  m_Bytes.append(static_cast<const char*>(data), count);
  return count;
}

ByteReader::ByteReader(std::string_view bytes) : CZulStreamRep(In), m_Rest(bytes) { InitializeStored(); }

std::string_view ByteReader::Take(size_t count) {
  if (count > m_Rest.size()) throw CZulException(Error::StreamRead);
  const std::string_view taken = m_Rest.substr(0, count);
  m_Rest.remove_prefix(count);
  return taken;
}

size_t ByteReader::ReadBytes(void* buffer, size_t count) {
  return Take(m_Rest.copy(static_cast<char*>(buffer), count)).size();
}

size_t ByteReader::WriteBytes(const void* /*data*/, size_t /*count*/) { return 0; }

}  // namespace zul
