// Files of the command cache (the queue) and of the command log, as recovery reads them. The first byte chooses which.

#include <cstdlib>

#include <zul/foundation/CZulException.h>

#include "Harness.h"
#include "servers/CZulLogEntry.h"
#include "servers/JournalFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return -1;
  const zul::JournalKind kind = data[0] % 2 == 0 ? zul::JournalKind::Cache : zul::JournalKind::Log;
  const std::string_view bytes = zul::fuzz::Text(data + 1, size - 1);
  zul::fuzz::Examine([&] {
    const zul::JournalContents contents = zul::DecodeJournal(kind, bytes);
    // Dropping an entry reads its head, and the record of a kind that keeps a file.
    for (const CZulLogEntry& entry : contents.entries) {
      try {
        static_cast<void>(entry.FileToRemove());
      } catch (const CZulException&) {
        // Such an entry names no file.
      }
    }
    // Compaction writes what was read; that file must give the same entries again.
    if (contents.otherVersion) return;
    const std::string compacted = zul::EncodeJournal(kind, contents.entries);
    const zul::JournalContents again = zul::DecodeJournal(kind, compacted);
    if (again.damaged || again.entries.size() != contents.entries.size()) std::abort();
  });
  return 0;
}
