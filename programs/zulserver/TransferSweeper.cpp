/*
 * Runs a periodic sweep of unused transfer files on its own thread, inside a server session that
 * lasts as long as the thread. Stop sets a flag under the mutex, wakes the thread and joins it.
 */
#include "TransferSweeper.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "Log.h"
#include "ServerSession.h"
#include "platform/Process.h"
#include "servers/TransferSweep.h"

namespace zul {
namespace {

constexpr std::chrono::hours kUnusedFor{24};
constexpr std::chrono::hours kPeriod{1};

std::chrono::seconds Period() {
  const std::optional<std::string> chosen = EnvironmentVariable("ZUL_TRANSFER_SWEEP_SECONDS");
  try {
    // "90" gives 90 seconds; "abc" makes stoi throw and leaves the hour.
    if (chosen) return std::chrono::seconds(std::stoi(*chosen));
  } catch (const std::exception&) {
    // Not a number: the hour.
  }
  return kPeriod;
}

}  // namespace

TransferSweeper::~TransferSweeper() { Stop(); }

void TransferSweeper::Start() {
  m_Thread = std::thread([this] { Run(); });
}

void TransferSweeper::Stop() {
  {
    const std::lock_guard lock(m_Mutex);
    m_Stopping = true;
    m_Stopped.notify_all();
  }
  // Not joinable if Start was never called or an earlier Stop has joined, as when the destructor
  // follows an explicit Stop.
  if (m_Thread.joinable()) m_Thread.join();
}

void TransferSweeper::Run() {
  const ServerSession session;
  const std::chrono::seconds period = Period();
  std::unique_lock lock(m_Mutex);
  // False means the period passed without a stop, so the first sweep comes one period after the
  // start.
  while (!m_Stopped.wait_for(lock, period, [this] { return m_Stopping; })) {
    // Released during the sweep so that Stop can set its flag without waiting for the files.
    lock.unlock();
    try {
      const auto unusedSince = std::chrono::system_clock::now() - kUnusedFor;
      const int removed = RemoveUnusedTransferFiles(
          std::chrono::duration_cast<std::chrono::seconds>(unusedSince.time_since_epoch()).count());
      if (removed > 0) Log("Removed transfer files unused for a day: " + std::to_string(removed) + ".");
    } catch (const std::exception& failure) {
      Log("Transfer files could not be swept: " + Describe(failure));
    }
    lock.lock();
  }
}

}  // namespace zul
