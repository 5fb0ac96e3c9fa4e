#include "servers/JournalFormat.h"

#include <zul/foundation/CZulException.h>

#include "foundation/ByteStreams.h"
#include "foundation/Crc32.h"
#include "foundation/Wire.h"

namespace zul {
namespace {

constexpr uint64_t kCacheCountOffset = 25;
constexpr uint64_t kLogCountOffset = 17;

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

uint64_t CountOffset(JournalKind kind) { return kind == JournalKind::Cache ? kCacheCountOffset : kLogCountOffset; }

}  // namespace zul
