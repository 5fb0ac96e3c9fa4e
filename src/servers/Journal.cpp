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

/// Until the count is written the new bytes mean nothing, so a failure or a death in between does no harm.
void Journal::Append(const CZulLogEntry& entry) {
  const std::string bytes = EncodeEntry(entry);
  const std::lock_guard lock(m_Mutex);
  const std::string count = EncodeCount(m_Entries.size() + 1);
  RaisingAs(Error::OperatingSystem, [&] {
    m_File.WriteAt(m_End, bytes.data(), bytes.size());
    m_File.WriteAt(CountOffset(m_Kind), count.data(), count.size());
  });
  m_Entries.push_back(entry);
  m_End += bytes.size();
  ++m_Appended;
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

void Journal::DropFront(size_t count) {
  if (count == 0) return;
  std::unique_lock lock(m_Mutex);
  m_SyncEnded.wait(lock, [this] { return !m_Syncing; });
  count = std::min(count, m_Entries.size());
  const auto firstKept = m_Entries.begin() + static_cast<ptrdiff_t>(count);
  const std::vector<CZulLogEntry> dropped(m_Entries.begin(), firstKept);
  RaisingAs(Error::OperatingSystem, [&] { Replace(EncodeJournal(m_Kind, m_Entries, count)); });
  m_Entries.erase(m_Entries.begin(), firstKept);
  m_Synced = m_Appended.load();
  lock.unlock();

  for (const CZulLogEntry& entry : dropped) RemoveFileOf(entry);
}

/// Afterwards the file is in our byte order, ends with its last entry, and is on disk.
void Journal::Load() {
  const std::optional<std::string> found = ReadFile(m_Path);
  if (found) {
    JournalContents contents = DecodeJournal(m_Kind, *found);
    if (contents.damaged || contents.otherVersion) {
      ReportUnreadable(m_Kind, contents);
      KeepAside(*found);
    }
    m_Entries = std::move(contents.entries);
  }

  const std::string bytes = EncodeJournal(m_Kind, m_Entries);
  if (!found || !found->starts_with(bytes)) return Replace(bytes);
  m_File = File(m_Path, File::Mode::Update);
  // What follows is an entry that was never counted. Cutting it off takes no room, which a full disk may not have.
  if (found->size() > bytes.size()) m_File.Truncate(bytes.size());
  m_End = bytes.size();
  m_File.Sync();
  SyncDirectory(DirectoryOf(m_Path));
}

/// A copy, so that the whole entries are under the old name at every moment.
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
}

}  // namespace zul
