#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

#include "SlotThread.h"
#include "platform/ProcessWatch.h"

namespace zul {

/// A client process, from its first slot until what it leaves behind has been released.
class Client {
 public:
  explicit Client(uint32_t process);

  bool IsProcess(uint32_t process) const { return m_Process == process && m_Stage == Stage::Alive; }
  bool IsGone() const { return m_Stage == Stage::Released; }

  /// Raises LocalConnectionBroken when the process has ended.
  void AddSlot(const CZulString& name);
  /// No further requests are taken.
  void Interrupt();
  /// After Interrupt: returns when the running commands have ended.
  void WaitUntilIdle();

 private:
  enum class Stage { Alive, Dead, Released };

  void CleanUp();
  void Release();
  void ReleaseLocksAsCommandsEnd(std::vector<CZulThreadData*> threads);

  const uint32_t m_Process;
  std::atomic<Stage> m_Stage = Stage::Alive;
  std::mutex m_Mutex;
  std::condition_variable m_SlotDone;
  std::list<SlotThread> m_Slots;
  ProcessWatch m_Watch;
};

}  // namespace zul
