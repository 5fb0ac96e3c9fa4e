/*
 * Holds one server's queued changes in a journal, while the shared QueueWriter does the adding and
 * discarding. Load makes the cache for a LID on first use, and the constructor then hands the
 * writer what the journal already held, so saved entries are queued before any that this cache
 * adds later.
 */
#include "servers/CZulCommandCache.h"

#include <zul/foundation/CZulManagerClientDump.h>

#include "foundation/Text.h"
#include "servers/CommandQueue.h"
#include "servers/PerServer.h"
#include "servers/QueueWriter.h"

using namespace zul;

namespace {

/// Far more than a change of values or rights and the stamps that follow it need.
constexpr size_t kRoomPerChange = 64 * 1024;

constinit PerServer<CZulCommandCache> caches;

void Report(const std::string& line) { CZulManagerClientDump() << line << endl; }

}  // namespace

CZulCommandCache& CZulCommandCache::Load(LID lid) { return caches.Get(lid); }

void CZulCommandCache::SyncAll() {
  caches.ForEach([](CZulCommandCache& cache) { cache.m_Journal.Sync(); });
}

CZulCommandCache::CZulCommandCache(LID lid) : m_Journal(JournalKind::Cache, Journal::PathFor(JournalKind::Cache, lid)) {
  if (const int length = CacheLength()) {
    Report(length == 1 ? "Requeued one saved command." : Format("Requeued %d saved commands.", length));
  }
  QueueWriter::Get().AddSaved(m_Journal);
}

int CZulCommandCache::CacheLength() const { return static_cast<int>(m_Journal.Size()); }

void CZulCommandCache::CacheCommand(const CZulLogEntry& entry) {
  if (!entry.IsNull()) QueueWriter::Get().Add(m_Journal, entry);
}

void CZulCommandCache::MakeRoom() { m_Journal.MakeRoom(kRoomPerChange); }

void CZulCommandCache::Clear() { QueueWriter::Get().Discard(m_Journal); }

void CZulCommandCache::Save() {
  // Synced before the count is reported, so that the message speaks of entries already handed to
  // the disk.
  m_Journal.Sync();
  if (const int length = CacheLength()) {
    Report(length == 1 ? "Saved one queued command." : Format("Saved %d queued commands.", length));
  }
}

void CZulCommandCache::FlushOneCommand() {
  QueueWriter& writer = QueueWriter::Get();
  writer.WaitFor(writer.OldestOf(m_Journal));
}

void CZulCommandCache::Flush() {
  const int length = CacheLength();
  // Returns at once when this server has nothing queued, even if changes for other servers still
  // wait.
  if (length == 0) return;
  Report(Format("Processing %d saved commands.", length));
  // Waits for the whole queue, whereas the number reported above counts this server's entries
  // alone.
  CommandQueue::WaitUntilWritten();
  Report("Truncated log file.");
}
