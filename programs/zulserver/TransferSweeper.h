#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zul {

/// Removes, once an hour, the transfer files that no queued or logged entry names and that nobody has written or read
/// for a day: those of transfers that a peer or a client began and never ended. ZUL_TRANSFER_SWEEP_SECONDS, for tests,
/// sets another period.
class TransferSweeper {
 public:
  TransferSweeper() = default;
  TransferSweeper(const TransferSweeper&) = delete;
  ~TransferSweeper();

  void Start();
  /// Returns when a sweep under way has ended.
  void Stop();

 private:
  void Run();

  std::mutex m_Mutex;
  std::condition_variable m_Stopped;
  bool m_Stopping = false;
  std::thread m_Thread;
};

}  // namespace zul
