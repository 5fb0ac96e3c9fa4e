#pragma once

#include <zul/foundation/CZulMutex.h>
#include <zul/values/Scope.h>

#include "servers/Journal.h"

/// The changes that were made for one server while it was off line, and their file. It exists in the server process
/// only.
class CZulCommandLog {
 public:
  /// The first call for a server reads its file.
  static CZulCommandLog& Load(zul::LID lid);
  static void SyncAll();
  /// Whether this thread is replaying that server's log. Its commands must then reach the server or fail: made on the
  /// local copy, they would count as delivered.
  static bool IsReplaying(zul::LID lid);

  explicit CZulCommandLog(zul::LID lid);

  bool IsEmpty() const;
  /// The entry is in the file on return, and on disk after CommandQueue::SyncAppended.
  void AddEntry(const CZulLogEntry& entry);
  /// Raises when the file has no room for the entry of one more change, which AddEntry then cannot lack. A change comes
  /// to AddEntry only once it is made, too late to be refused; so it asks for the room first. A larger entry than the
  /// 64 KiB set aside may still be refused.
  void MakeRoom();
  void Clear();
  void Save();

  /// Sends the entries in order, also those that arrive meanwhile. A refused one is logged and dropped. One that may
  /// succeed later ends the replay, and stays in front. True when one was refused as a conflict.
  bool Replay();

 private:
  const zul::LID m_LID;
  zul::Journal m_Journal;
  /// Held by whoever drops entries. Adding one never waits for a replay.
  CZulMutex m_Turn;
};
