#include "servers/Journal.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulOSException.h>
#include <zul/servers/CZulServer.h>

#include "foundation/Directories.h"
#include "foundation/HeapLifetime.h"
#include "foundation/Text.h"

namespace zul {
namespace {

constexpr std::chrono::milliseconds kMaxGatherTime{2};
/// What a power cut may bring back of the entries that left lazily.
constexpr int kMostUnsyncedDrops = 16;

/// Raises a failure of the system as the library's exception of that type.
auto RaisingAs(Error type, auto step) {
  try {
    return step();
  } catch (const std::system_error& error) {
    CZulManagerClientDump() << error.what() << endl;
    throw CZulOSException(type, error.code().value());
  }
}

/// For a step after whose failure the disk may hold less than we believe, whatever a second try would say.
void OrEndProcess(auto step) noexcept {
  try {
    step();
  } catch (const std::system_error& error) {
    CZulManagerClientDump() << "The server stops, because it " << error.what() << endl;
    HeapLifetime::GiveUp();
    std::_Exit(static_cast<int>(Error::OperatingSystem));
  }
}

void ReportUnreadable(JournalKind kind, const JournalContents& contents) {
  CZulManagerClientDump log;
  if (const std::optional<CommandVersion> found = contents.otherVersion) {
    const CommandVersion own;
    log << Format("Discarded incompatible commands from API v%d.%d. Current API is v%d.%d.", found->majorVersion,
                  found->minorVersion, own.majorVersion, own.minorVersion)
        << endl;
  } else if (kind == JournalKind::Cache && contents.entries.empty()) {
    log << "Could not read command cache - starting fresh." << endl;
  }
}

std::string FrontPath(const std::string& path) { return path + ".front"; }

void RemoveFileQuietly(const std::string& path) noexcept {
  try {
    RemoveFile(path);
  } catch (const std::system_error& error) {
    CZulManagerClientDump() << error.what() << endl;
  }
}

bool NamesFile(const CZulLogEntry& entry) noexcept {
  try {
    return !entry.FileToRemove().empty();
  } catch (const CZulException&) {
    return false;
  }
}

/// The entry has gone already, so a failure must not look like one of dropping it.
void RemoveFileOf(const CZulLogEntry& entry) noexcept {
  try {
    if (const std::string path = entry.FileToRemove(); !path.empty()) RemoveFile(path);
  } catch (const std::system_error& error) {
    CZulManagerClientDump() << error.what() << endl;
  } catch (const CZulException&) {
    // An entry that cannot be read names no file.
  }
}

}  // namespace

Journal::Journal(JournalKind kind, std::string path) : m_Kind(kind), m_Path(std::move(path)) {
  RaisingAs(Error::InvalidLogPath, [this] { MakeDirectories(DirectoryOf(m_Path)); });
  RaisingAs(Error::OperatingSystem, [this] { Load(); });
}

std::string Journal::PathFor(JournalKind kind, LID lid) {
  return JoinPath(RaisingAs(Error::InvalidLogPath, LogDirectory),
                  Format("%u/%u%s.log", CZulServer::GetLocalLID(), lid, kind == JournalKind::Cache ? "_cache" : ""));
}

size_t Journal::Size() const {
  const std::lock_guard lock(m_Mutex);
  return m_Entries.size();
}

CZulLogEntry Journal::At(size_t index) const {
  const std::lock_guard lock(m_Mutex);
  return m_Entries.at(index);
}

std::vector<std::string> Journal::NamedFiles() const {
  const std::lock_guard lock(m_Mutex);
  std::vector<std::string> files;
  for (const CZulLogEntry& entry : m_Entries) {
    if (NamesFile(entry)) files.push_back(entry.FileToRemove());
  }
  return files;
}

/// Until the count is written the new bytes mean nothing, so a failure or a death in between does no harm.
void Journal::Append(const CZulLogEntry& entry) {
  const std::string bytes = EncodeEntry(entry);
  const std::lock_guard lock(m_Mutex);
  const std::string count = EncodeCount(m_Gone + m_Entries.size() + 1);
  RaisingAs(Error::OperatingSystem, [&] {
    m_File.WriteAt(m_End, bytes.data(), bytes.size());
    m_File.WriteAt(CountOffset(m_Kind), count.data(), count.size());
  });
  m_Entries.push_back(entry);
  m_End += bytes.size();
  ++m_Appended;
}

void Journal::MakeRoom(size_t bytes) {
  const std::lock_guard lock(m_Mutex);
  RaisingAs(Error::OperatingSystem, [&] { m_File.Reserve(m_End, bytes); });
}

void Journal::Sync() {
  const uint64_t wanted = m_Appended;
  if (m_Synced >= wanted) return;

  std::unique_lock lock(m_Mutex);
  if (++m_Gathered == m_Expected) m_AllGathered.notify_one();
  m_SyncEnded.wait(lock, [&] { return !m_Syncing || m_Synced >= wanted; });
  if (m_Synced < wanted) SyncForAll(lock);
}

/// The threads that the last sync let go tend to be back at once. Without a short wait for them, busy callers would
/// fall into two groups that take turns. A lone caller never waits.
void Journal::SyncForAll(std::unique_lock<std::mutex>& lock) {
  m_Syncing = true;
  m_AllGathered.wait_for(lock, std::min<Clock::duration>(m_SyncTime / 2, kMaxGatherTime),
                         [this] { return m_Gathered >= m_Expected; });
  const int served = std::exchange(m_Gathered, 0);
  const uint64_t covered = m_Appended;

  lock.unlock();
  const Clock::time_point start = Clock::now();
  OrEndProcess([this] { m_File.Sync(); });
  lock.lock();

  m_SyncTime = Clock::now() - start;
  m_Expected = served + m_Gathered;
  m_Syncing = false;
  m_Synced = covered;
  m_SyncEnded.notify_all();
}

void Journal::DropOldest(size_t count, Drop drop) {
  if (count == 0) return;
  std::unique_lock lock(m_Mutex);
  m_SyncEnded.wait(lock, [this] { return !m_Syncing; });
  count = std::min(count, m_Entries.size());
  const auto firstKept = m_Entries.begin() + static_cast<ptrdiff_t>(count);
  const std::vector<CZulLogEntry> dropped(m_Entries.begin(), firstKept);
  const bool namesFile = std::ranges::any_of(dropped, [](const CZulLogEntry& entry) { return NamesFile(entry); });
  // Compacting forgets the entries, so their files go after the front has counted them and before the compaction: a
  // death in between leaves the entries for the next start to remove their files again.
  const bool filesFirst = namesFile && m_Front.IsOpen();
  RaisingAs(Error::OperatingSystem,
            [&] { filesFirst ? CountGoneInFront(count, true) : CompactOrCount(count, drop == Drop::Synced); });
  m_Entries.erase(m_Entries.begin(), firstKept);
  lock.unlock();

  for (const CZulLogEntry& entry : dropped) RemoveFileOf(entry);
  if (filesFirst) CompactIfDue();
}

/// Compacting rewrites no more entries, in all, than the front counted before it.
void Journal::CompactOrCount(size_t count, bool synced) {
  const size_t kept = m_Entries.size() - count;
  if (!m_Front.IsOpen() || m_Gone + count >= kept) {
    if (Compact(count)) return;
  }
  CountGoneInFront(count, synced);
}

void Journal::CountGoneInFront(size_t count, bool synced) {
  m_Gone += count;
  synced = synced || ++m_UnsyncedDrops >= kMostUnsyncedDrops;
  OrEndProcess([&] { WriteFront(synced); });
}

/// The entries have gone already, so a failure only leaves the compaction to a later drop.
void Journal::CompactIfDue() noexcept {
  std::unique_lock lock(m_Mutex);
  m_SyncEnded.wait(lock, [this] { return !m_Syncing; });
  if (m_Gone < m_Entries.size()) return;
  try {
    Compact(0);
  } catch (const std::system_error& error) {
    CZulManagerClientDump() << error.what() << endl;
  }
}

void Journal::SyncFront() {
  const std::lock_guard lock(m_Mutex);
  if (m_UnsyncedDrops == 0) return;
  OrEndProcess([this] { m_Front.Sync(); });
  m_UnsyncedDrops = 0;
}

/// False when the disk has no room for the new file and the front can count the entries instead.
bool Journal::Compact(size_t count) {
  try {
    Replace(EncodeJournal(m_Kind, m_Entries, count));
  } catch (const std::system_error& error) {
    RemoveFileQuietly(m_Path + ".new");
    if (m_Front.IsOpen() && IsLackOfRoom(error)) return false;
    throw;
  }
  m_Synced = m_Appended.load();
  return true;
}

/// Afterwards the file is in our byte order, ends with its last entry, and is on disk. Its entries that had gone
/// stay gone, even where the rest must be rewritten.
void Journal::Load() {
  const std::optional<std::string> found = ReadFile(m_Path);
  size_t gone = 0;
  if (found) {
    JournalContents contents = DecodeJournal(m_Kind, *found);
    if (contents.damaged || contents.otherVersion) {
      ReportUnreadable(m_Kind, contents);
      KeepAside(*found);
    }
    m_Entries = std::move(contents.entries);
    gone = std::min(GoneInFront(File(m_Path, File::Mode::Read).Identity()), m_Entries.size());
  }
  const auto firstKept = m_Entries.begin() + static_cast<ptrdiff_t>(gone);
  const std::vector<CZulLogEntry> left(m_Entries.begin(), firstKept);

  const std::string bytes = EncodeJournal(m_Kind, m_Entries);
  if (!found || !found->starts_with(bytes)) {
    Replace(EncodeJournal(m_Kind, m_Entries, gone));
  } else {
    m_File = File(m_Path, File::Mode::Update);
    // What follows is an entry that was never counted. Cutting it off takes no room, which a full disk may not have.
    if (found->size() > bytes.size()) m_File.Truncate(bytes.size());
    m_End = bytes.size();
    m_Identity = m_File.Identity();
    m_Gone = gone;
    m_File.Sync();
    SyncDirectory(DirectoryOf(m_Path));
  }
  m_Entries.erase(m_Entries.begin(), firstKept);
  OpenFront();
  // A crash may have come between an entry's leaving and the removal of its file.
  for (const CZulLogEntry& entry : left) RemoveFileOf(entry);
}

/// A front that names another file is left from before a compaction, of whose file no entry has gone.
size_t Journal::GoneInFront(uint64_t identity) const {
  const std::optional<std::string> bytes = ReadFile(FrontPath(m_Path));
  const std::optional<JournalFront> front = bytes ? DecodeFront(*bytes) : std::nullopt;
  return front && front->identity == identity ? front->gone : 0;
}

/// Made with the file, so that a drop on a full disk has the room that it needs.
void Journal::OpenFront() {
  try {
    m_Front = File(FrontPath(m_Path), File::Mode::Update);
    WriteFront();
  } catch (const std::system_error& error) {
    if (!IsLackOfRoom(error)) throw;
    // What it held must not outlive this file, whose identity the file of a later compaction may be given.
    m_Front = File();
    RemoveFileQuietly(FrontPath(m_Path));
    CZulManagerClientDump() << error.what() << endl;
  }
}

void Journal::WriteFront(bool synced) {
  const std::string bytes = EncodeFront({m_Identity, static_cast<uint32_t>(m_Gone)});
  m_Front.WriteAt(0, bytes.data(), bytes.size());
  if (!synced) return;
  m_Front.Sync();
  m_UnsyncedDrops = 0;
}

/// Copies rather than renames, so that the whole entries are under the old name at every moment.
void Journal::KeepAside(const std::string& bytes) const {
  std::string path;
  int number = 0;
  do {
    path = Format("%s.kept%d", m_Path.c_str(), ++number);
  } while (PathExists(path));
  ReplaceFile(path, bytes);
  CZulManagerClientDump() << "Not all of " << m_Path << " could be read. It is kept as " << path << "." << endl;
}

/// Unlike ReplaceFile it keeps the file open, and tells a harmless failure from one that leaves the name in doubt.
void Journal::Replace(const std::string& bytes) {
  File draft(m_Path + ".new", File::Mode::Overwrite);
  draft.Write(bytes);
  draft.Sync();
  OrEndProcess([&] { draft.Rename(m_Path); });
  m_File = std::move(draft);
  m_End = bytes.size();
  m_Gone = 0;
  // Until it is written, the front names the file that the rename replaced, and so counts none of these as gone. It
  // must not wait for the next compaction, whose file may be given that file's identity again.
  OrEndProcess([this] {
    m_Identity = m_File.Identity();
    if (m_Front.IsOpen()) WriteFront();
  });
}

}  // namespace zul
