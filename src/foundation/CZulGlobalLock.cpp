/*
 * Takes the heap's lock records on the first Lock and returns them at the Unlock that brings the
 * depth back to zero; nested calls only count.
 */
#include <zul/foundation/CZulGlobalLock.h>

#include "foundation/Heap.h"

using namespace zul;

CZulGlobalLock::CZulGlobalLock(bool lock) {
  if (lock) Lock();
}

CZulGlobalLock::~CZulGlobalLock() {
  while (m_Depth > 0) Unlock();
}

void CZulGlobalLock::Lock() {
  if (m_Depth == 0) TheHeap().locks.TakeAllRecords();
  ++m_Depth;
}

void CZulGlobalLock::Unlock() {
  if (m_Depth > 0 && --m_Depth == 0) TheHeap().locks.ReturnAllRecords();
}
