#pragma once

#include <mutex>

#include <zul/foundation/CZulMutex.h>
#include <zul/values/Scope.h>

#include "servers/Journal.h"

/// The changes that were made for one server while it was off line, and their file. It exists in the server process
/// only.
///
/// A *replay* sends the entries to their server, oldest first. It is part of a *round*: the pass that the server
/// program makes over a remote server at each sync interval, or at once when asked, which brings the server back on
/// line, replays its log and refreshes the *local copy*: what the local database holds of the remote server's things.
class CZulCommandLog {
 public:
  /// The first call for a server reads its file.
  static CZulCommandLog& Load(zul::LID lid);
  static void SyncAll();
  /// Whether this thread is replaying that server's log. Its commands must then reach the server or fail: made on the
  /// local copy, they would count as delivered.
  static bool IsReplaying(zul::LID lid);

  /// Marks the thread as making a change for the server behind those of its log: until the log is empty, a server
  /// that came back counts as off line for the changes made here, so that they reach it in the order they were made.
  /// While it lives, CZulServer::OffLine is true for that server on this thread, and so the change runs on the local
  /// copy and joins the log.
  class StandIn {
   public:
    explicit StandIn(zul::LID lid);
    StandIn(const StandIn&) = delete;
    ~StandIn();

   private:
    friend class CZulCommandLog;

    zul::LID m_LID;
    const StandIn* m_Outer;
  };
  static bool IsStandingIn(zul::LID lid);
  /// False also when the log cannot be read or made: there is then nothing to keep behind.
  static bool HoldsEntries(zul::LID lid);

  explicit CZulCommandLog(zul::LID lid);

  bool IsEmpty() const;
  std::vector<std::string> NamedFiles() const { return m_Journal.NamedFiles(); }
  /// The entry is in the file on return, and on disk after CommandQueue::SyncAppended. When no replay is under way
  /// for a server that is on line, the server program is asked for a round, which sends it.
  void AddEntry(const CZulLogEntry& entry);
  /// Raises when the file has no room for the entry of one more change, which AddEntry then cannot lack. A change comes
  /// to AddEntry only once it is made, too late to be refused; so it asks for the room first. A larger entry than the
  /// 64 KiB set aside may still be refused.
  void MakeRoom();
  void Clear();
  void Save();

  /// Sends the entries in order, also those that arrive meanwhile, until the log is empty. A refused one is logged and
  /// dropped. One that may succeed later ends the replay, and stays first. True when one was refused as a conflict.
  bool Replay();

 private:
  bool EndsReplay();

  const zul::LID m_LID;
  zul::Journal m_Journal;
  /// Held by whoever drops entries. Adding one never waits for a replay.
  CZulMutex m_Turn;
  /// Whether a replay is sending, so that what is added now is sent without a round.
  std::mutex m_ReplayMutex;
  bool m_Replaying = false;
};
