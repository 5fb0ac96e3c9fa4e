/*
 * Keeps the thread data in a singly linked list, newest first, and holds one lock for each change
 * and each walk.
 */
#include "foundation/ThreadList.h"

namespace zul {

CZulThreadData* ThreadList::Create() {
  auto* data = new CZulThreadData;
  JournaledLock::Guard guard(m_Lock);
  data->m_Next = m_First;
  guard.Set(m_First, data);
  return data;
}

// `data` must be in the list, as the walk stops only there. It is unlinked and committed before it
// is deleted.
void ThreadList::Destroy(CZulThreadData* data) noexcept {
  JournaledLock::Guard guard(m_Lock);
  CZulThreadData** link = &m_First;
  while (*link != data) link = &(*link)->m_Next;
  guard.Set(*link, data->m_Next);
  guard.Commit();
  delete data;
}

// The pointer outlives the lock, so it holds only until Destroy.
CZulThreadData* ThreadList::Find(uint32_t process, uint32_t thread) {
  const JournaledLock::Guard guard(m_Lock);
  for (CZulThreadData* data = m_First; data; data = data->m_Next) {
    if (data->m_ProcessId == process && data->m_ThreadId == thread) return data;
  }
  return nullptr;
}

std::vector<CZulThreadData*> ThreadList::AllOf(uint32_t process) {
  std::vector<CZulThreadData*> all;
  const JournaledLock::Guard guard(m_Lock);
  for (CZulThreadData* data = m_First; data; data = data->m_Next) {
    if (data->m_ProcessId == process) all.push_back(data);
  }
  return all;
}

}  // namespace zul
