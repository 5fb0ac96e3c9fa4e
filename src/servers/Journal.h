#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <zul/values/Scope.h>

#include "platform/File.h"
#include "servers/CZulLogEntry.h"
#include "servers/JournalFormat.h"

namespace zul {

/// Entries in the order of their arrival, and the file that mirrors them. Any thread of one process may use it.
///
/// Entries leave from the oldest, in one of two ways:
/// - counted in the *front*: the small file beside the journal's, `<file>.front`, which holds the file's identity and
///   how many of its first entries have gone. That costs a sync of a few bytes.
/// - by *compacting*: the entries that remain are written to a new file, which then takes the journal's name, so that
///   the front counts none.
///
/// An operation that raises has changed nothing. A failed sync ends the process, because nobody can tell what the disk
/// then holds.
class Journal {
 public:
  /// Reads the file, or creates it; InvalidLogPath when its directory cannot be made. Of a damaged file the whole
  /// entries are used, and of another version none. Either is reported, and kept under a new name.
  Journal(JournalKind kind, std::string path);

  /// The file of that kind for the server `lid`.
  static std::string PathFor(JournalKind kind, LID lid);

  size_t Size() const;
  CZulLogEntry At(size_t index) const;
  /// The files that its entries name, which must stay while they do.
  std::vector<std::string> NamedFiles() const;

  /// The entry then survives the death of this process, and after Sync a power cut.
  void Append(const CZulLogEntry& entry);
  /// Until the file is next rewritten, appends of `bytes` in all cannot fail for want of space. Raises OperatingSystem,
  /// having changed nothing, when the disk has not that much room.
  void MakeRoom(size_t bytes);
  /// Returns when all that was appended before the call is on disk. Threads that call it together share a sync.
  void Sync();
  /// How soon the news that entries have gone must be on disk.
  enum class Drop {
    Synced,
    /// With a later drop or SyncFront, or at once where an entry names a file. A power cut may then bring back a few
    /// entries that had gone, the death of the process none: for entries that may run twice.
    Lazily,
  };
  /// Returns when the oldest `count` entries are gone from the file, with the files that they name. It costs a sync
  /// of the front; the journal is compacted only once as many have gone as remain, or none remain, and not while the
  /// disk is full. Callers take turns.
  void DropOldest(size_t count, Drop drop = Drop::Synced);
  /// Returns when the front's count of what lazy drops took is on disk.
  void SyncFront();

 private:
  using Clock = std::chrono::steady_clock;

  void SyncForAll(std::unique_lock<std::mutex>& lock);
  void CompactOrCount(size_t count, bool synced);
  void CountGoneInFront(size_t count, bool synced);
  void CompactIfDue() noexcept;
  /// Leaves out the oldest `count` entries.
  bool Compact(size_t count);
  void Load();
  size_t GoneInFront(uint64_t identity) const;
  void OpenFront();
  void WriteFront(bool synced = true);
  void KeepAside(const std::string& bytes) const;
  void Replace(const std::string& bytes);

  const JournalKind m_Kind;
  const std::string m_Path;

  mutable std::mutex m_Mutex;
  std::deque<CZulLogEntry> m_Entries;
  File m_File;
  /// Where the next entry goes.
  uint64_t m_End = 0;
  uint64_t m_Identity = 0;
  /// How many of the file's entries, from its first, have gone since it was written: what the front counts.
  /// m_Entries holds the others.
  size_t m_Gone = 0;
  /// Closed where it could not be made; every drop then compacts.
  File m_Front;
  /// Lazy drops since the front was last synced.
  int m_UnsyncedDrops = 0;

  /// These count all entries since the file was opened.
  std::atomic<uint64_t> m_Appended = 0;
  std::atomic<uint64_t> m_Synced = 0;
  /// One thread at a time syncs, without the mutex.
  bool m_Syncing = false;
  std::condition_variable m_SyncEnded;
  /// The callers that have come for the next sync, and how many were about during the last.
  int m_Gathered = 0;
  int m_Expected = 0;
  std::condition_variable m_AllGathered;
  Clock::duration m_SyncTime{};
};

}  // namespace zul
