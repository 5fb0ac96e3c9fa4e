#include "servers/JournalFormat.h"

#include <zul/foundation/CZulException.h>

#include "foundation/ByteStreams.h"
#include "foundation/Crc32.h"
#include "foundation/Wire.h"

namespace zul {
namespace {

constexpr uint64_t kCacheCountOffset = 25;
constexpr uint64_t kLogCountOffset = 17;
constexpr size_t kFrontBytes = 12;

/// Least significant byte first, whatever the machine.
void PutBytes(std::string& bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint64_t GetBytes(std::string_view bytes, size_t at, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

uint32_t ListToken() { return Crc32("CZulListRep_CZulLogEntry"); }

/// Null for a class that is no kind of entry. The stream is behind the entry either way.
CZulLogEntry ReadEntry(ByteReader& stream) {
  const CZulClassInfo* kind = nullptr;
  uint32_t size = 0;
  stream >> kind >> size;
  const std::string_view bytes = stream.Take(size);
  return kind ? CZulLogEntry::OfKind(*kind, bytes) : CZulLogEntry();
}

void ReadList(ByteReader& stream, JournalContents& contents) {
  uint32_t token = 0;
  int32_t count = 0;
  stream >> token >> count;
  contents.damaged = token != ListToken() || count < 0;
  for (int32_t i = 0; i < count; ++i) {
    const CZulLogEntry entry = ReadEntry(stream);
    if (entry.IsNull()) {
      contents.damaged = true;
    } else {
      contents.entries.push_back(entry);
    }
  }
}

}  // namespace

JournalContents DecodeJournal(JournalKind kind, std::string_view bytes) {
  JournalContents contents;
  try {
    ByteReader stream(bytes);
    CommandVersion version;
    if (kind == JournalKind::Cache) WireReader{stream}(version);
    if (version.majorVersion == CommandVersion().majorVersion) {
      ReadList(stream, contents);
    } else {
      contents.otherVersion = version;
    }
  } catch (const CZulException& failure) {
    if (failure.GetType() != Error::StreamRead) throw;
    contents.damaged = true;
  }
  return contents;
}

std::string EncodeJournal(JournalKind kind, const std::deque<CZulLogEntry>& entries, size_t skipped) {
  ByteWriter stream;
  stream.WriteHeader();
  if (kind == JournalKind::Cache) WireWriter{stream}(CommandVersion());
  stream << ListToken() << static_cast<int32_t>(entries.size() - skipped);
  for (size_t i = skipped; i < entries.size(); ++i) stream << entries[i];
  return stream.Release();
}

std::string EncodeEntry(const CZulLogEntry& entry) {
  ByteWriter stream;
  stream << entry;
  return stream.Release();
}

std::string EncodeCount(size_t count) {
  ByteWriter stream;
  stream << static_cast<int32_t>(count);
  return stream.Release();
}

std::string EncodeFront(const JournalFront& front) {
  std::string bytes;
  PutBytes(bytes, front.identity, 8);
  PutBytes(bytes, front.gone, 4);
  return bytes;
}

std::optional<JournalFront> DecodeFront(std::string_view bytes) {
  if (bytes.size() != kFrontBytes) return std::nullopt;
  return JournalFront{GetBytes(bytes, 0, 8), static_cast<uint32_t>(GetBytes(bytes, 8, 4))};
}

uint64_t CountOffset(JournalKind kind) { return kind == JournalKind::Cache ? kCacheCountOffset : kLogCountOffset; }

}  // namespace zul
