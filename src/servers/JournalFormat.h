#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "servers/CZulLogEntry.h"

// The bytes of the files of command caches and logs, as docs/formats.md describes them.

namespace zul {

enum class JournalKind { Cache, Log };

/// A cache file names the version of its records.
struct CommandVersion {
  int32_t majorVersion = 12;
  int32_t minorVersion = 0;

  void Fields(auto& wire) { wire(majorVersion, minorVersion); }
};

struct JournalContents {
  std::deque<CZulLogEntry> entries;
  /// Some of what the file promises could not be read.
  bool damaged = false;
  /// Set when the entries are of another major version, and so were not read.
  std::optional<CommandVersion> otherVersion;
};

/// What a journal's front, the small file beside it, says: the oldest `gone` entries of the file `identity` count as
/// dropped. It spares compacting the file for each entry that leaves.
struct JournalFront {
  uint64_t identity = 0;
  uint32_t gone = 0;
};

/// Any bytes will do; it raises only for lack of memory.
JournalContents DecodeJournal(JournalKind kind, std::string_view bytes);

/// A file of all entries but the first `skipped`.
std::string EncodeJournal(JournalKind kind, const std::deque<CZulLogEntry>& entries, size_t skipped = 0);
std::string EncodeEntry(const CZulLogEntry& entry);
std::string EncodeCount(size_t count);
std::string EncodeFront(const JournalFront& front);
/// Nothing unless the bytes are exactly one front.
std::optional<JournalFront> DecodeFront(std::string_view bytes);
/// Where the count of entries stands in the file.
uint64_t CountOffset(JournalKind kind);

}  // namespace zul
