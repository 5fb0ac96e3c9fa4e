#pragma once

namespace zul {

/// The changes that have been acknowledged but are not in the database yet: the command caches of all servers, in the
/// order of their arrival. It exists in the server process only. docs/durability.md tells the whole story.
class CommandQueue {
 public:
  CommandQueue() = delete;

  /// While no writer runs, whoever waits for the queue writes it.
  static void StartWriter();
  /// Ends the writer. What it has not written stays queued, and in its file.
  static void StopWriter();

  /// Returns when all that was queued before the call is in the database and has left its file. With nothing queued it
  /// takes no lock. Raises the writer's error when the writer is stuck. Never call it inside a transaction.
  static void WaitUntilWritten();

  /// Returns when all that has been appended to any command cache or log is on disk; with nothing to sync it takes no
  /// lock. That includes the entries of other threads, on whose changes a reply may rest. A failure ends the process.
  static void SyncAppended();
};

}  // namespace zul
