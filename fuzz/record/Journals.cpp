#include <deque>
#include <string>

#include <zul/foundation/CZulClassInfo.h>

#include "Seeds.h"
#include "servers/JournalFormat.h"

namespace zul::fuzz {
namespace {

/// An entry of each kind that recovery meets, with some bytes of fields.
std::deque<CZulLogEntry> SomeEntries() {
  std::deque<CZulLogEntry> entries;
  for (const char* kind : {"CZulObjectLogEntryRep", "CZulBlobLogEntryRep", "CZulTypeLogEntryRep", "CZulUserLogEntryRep",
                           "CZulGroupLogEntryRep", "CZulBlockableLogEntryRep"}) {
    if (const CZulClassInfo* info = CZulClassInfo::FindClassInfo(kind)) {
      entries.push_back(CZulLogEntry::OfKind(*info, std::string("\x07\x00\x00\x00\x2A\x00\x00\x00", 8)));
    }
  }
  return entries;
}

}  // namespace

void RecordJournals(const Seeds& seeds) {
  const std::deque<CZulLogEntry> entries = SomeEntries();
  for (const auto& [kind, prefix] : {std::pair{JournalKind::Cache, '\0'}, std::pair{JournalKind::Log, '\1'}}) {
    const std::string name = kind == JournalKind::Cache ? "cache" : "log";
    seeds.Write("journal", name + "-empty", prefix + EncodeJournal(kind, {}));
    seeds.Write("journal", name + "-entries", prefix + EncodeJournal(kind, entries));
    seeds.Write("journal", name + "-compacted", prefix + EncodeJournal(kind, entries, /*skipped=*/2));
  }
}

}  // namespace zul::fuzz
