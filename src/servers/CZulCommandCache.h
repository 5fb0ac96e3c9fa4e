#pragma once

#include <zul/values/Scope.h>

#include "servers/Journal.h"

/// The changes to one server's things that are not in our database yet, and their file. It is that server's share of
/// the zul::CommandQueue, and exists in the server process only.
class CZulCommandCache {
 public:
  /// The first call for a server reads its file, and queues what was saved there.
  static CZulCommandCache& Load(zul::LID lid);
  static void SyncAll();

  explicit CZulCommandCache(zul::LID lid);

  int CacheLength() const;
  std::vector<std::string> NamedFiles() const { return m_Journal.NamedFiles(); }
  /// The entry is in the file on return, and on disk after CommandQueue::SyncAppended.
  void CacheCommand(const CZulLogEntry& entry);
  /// As CZulCommandLog::MakeRoom, for a change and the stamps that follow it.
  void MakeRoom();
  void Clear();
  void Save();

  /// These return when the oldest entry, or all, are in the database, with whatever was queued before for other
  /// servers. They raise the writer's error when it is stuck; a refused entry is only logged.
  void FlushOneCommand();
  void Flush();

 private:
  zul::Journal m_Journal;
};
