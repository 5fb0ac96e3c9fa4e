#include "values/OIDAccessor.h"

#include <zul/foundation/CZulLock.h>

namespace zul {

AccessorBase::~AccessorBase() {
  m_Data.SetRep(nullptr);
  Unlock();
}

void AccessorBase::Lock() {
  if (m_Locked || m_Locking == Locking::None) return;
  m_Locking == Locking::Write ? m_Rep.Mutex().AttainWriteLock() : m_Rep.Mutex().AttainReadLock();
  m_Locked = true;
}

void AccessorBase::Unlock() noexcept {
  if (!m_Locked) return;
  m_Locked = false;
  m_Locking == Locking::Write ? m_Rep.Mutex().ReleaseWriteLock() : m_Rep.Mutex().ReleaseReadLock();
}

void AccessorBase::Load(bool fetch) {
  m_Data.Take(m_Rep.GetData());
  if (fetch && m_Data.IsNull()) Fetch();
}

void AccessorBase::Fetch() {
  // Two readers that both kept their lock would wait for each other.
  const bool reading = m_Locked && m_Locking == Locking::Read;
  if (reading) Unlock();
  const CZulWriteLock lock(m_Rep.Mutex());
  m_Rep.Load();
  m_Data.Take(m_Rep.GetData());
  if (reading) Lock();
}

void AccessorBase::SetData(CZulRep* data) {
  m_Data.SetRep(data);
  m_Rep.SetData(data);
}

}  // namespace zul
