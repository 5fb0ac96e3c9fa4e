/*
 * Keeps the listeners and doorbells of all processes under one mutex. Posting holds it for
 * reading, while adding and removing listeners hold it for writing, so a change to the set waits
 * until running posts are through.
 */
#include "servers/CZulNotifySet.h"

#include <memory>
#include <vector>

#include <zul/foundation/CZulLock.h>

#include "platform/Process.h"
#include "servers/CZulNotifyRep.h"

using namespace zul;

void CZulNotifySet::Insert(CZulNotifyRep* listener) {
  const CZulWriteLock lock(m_Mutex);
  m_Listeners.insert(listener);
}

void CZulNotifySet::Remove(CZulNotifyRep* listener) {
  const CZulWriteLock lock(m_Mutex);
  m_Listeners.erase(listener);
}

void CZulNotifySet::NotifyAll(const Notice& notice) const {
  const CZulReadLock lock(m_Mutex);
  for (CZulNotifyRep* listener : m_Listeners) listener->Offer(notice);
}

// Needs the write lock because the first call from a process adds its doorbell to the map.
Event& CZulNotifySet::Doorbell() {
  const CZulWriteLock lock(m_Mutex);
  return m_Doorbells[CurrentProcessId()];
}

void CZulNotifySet::SetServerProcess(uint32_t process) {
  const CZulReadLock lock(m_Mutex);
  // Stored before the doorbells ring, so that a notification thread that wakes reads the new
  // process.
  m_ServerProcess = process;
  for (auto& [owner, doorbell] : m_Doorbells) doorbell.Set();
}

void CZulNotifySet::ReleaseDeadProcess(uint32_t process) {
  // Destroyed after the lock has gone, since dropping an identifier may take other locks.
  std::vector<std::unique_ptr<CZulNotifyRep>> orphans;
  const CZulWriteLock lock(m_Mutex);
  // Collects first and erases afterwards, since erasing inside this loop would upset its
  // iteration.
  for (CZulNotifyRep* listener : m_Listeners) {
    if (listener->GetProcessId() == process) orphans.emplace_back(listener);
  }
  for (const auto& orphan : orphans) m_Listeners.erase(orphan.get());
  m_Doorbells.erase(process);
}
