#pragma once

#include <cstdint>
#include <vector>

class CZulThreadData;

namespace zul {

class Event;

/// One heap serves one lifetime of the server. Once it has ended, the processes on it can still use its memory but wait
/// for nothing, and processes that start later get a new heap.
class HeapLifetime {
 public:
  HeapLifetime() = delete;

  /// Makes this process the server of its heap. False when another server of the instance lives, or when this heap has
  /// had its server. Call it before anything else uses the heap, so as not to join that of a server about to end.
  static bool ClaimForServer();
  /// The server's last act, once its files are closed: ends the heap and lets another server start.
  static void ReleaseClaim();
  /// Ends the heap, from any process, because its contents may be half changed.
  static void GiveUp() noexcept;

  /// True from the claim until the heap ends.
  static bool IsServerAlive();
  /// True when the server has released its claim or died, or the heap was given up.
  static bool HasEnded();
  /// For one thread of the server: returns when the claim is released or the heap is given up.
  static void WaitForEnd();
  /// Takes the event; raises LocalConnectionBroken if the heap ends first.
  static void Wait(Event& event);

  static std::vector<CZulThreadData*> ThreadsOf(uint32_t process);
  /// Whether a thread of a dead process holds a write lock in the heap, so that what it guards may be half changed. To
  /// keep waiting threads from seeing that, give the heap up instead of releasing the process.
  static bool DiedWriting(const CZulThreadData& thread);
  /// For a thread of a dead process, ahead of the rest. Nobody may still be working with its data.
  static void ReleaseLocksOf(CZulThreadData& thread);
  /// Releases a dead process's locks, lock records, slot accesses and thread data, and returns whether it died writing.
  /// No thread may still be working with that process's thread data.
  static bool ReleaseDeadProcess(uint32_t process);
  /// The same in two steps, for a releaser that has more to release in between: the thread data stays until the
  /// second, so that whoever finds the process's threads gone finds all else that it left released.
  static bool ReleaseDeadProcessButItsThreads(uint32_t process);
  static void ForgetThreadsOf(uint32_t process);
};

}  // namespace zul
