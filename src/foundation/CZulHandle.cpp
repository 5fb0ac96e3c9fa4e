/*
 * Lets handles share reference-counted representations and gives a handle its own copy before a
 * change. SetRep keeps the counts in balance, and both SplitRep and ReceiveFrom go through it. A
 * handle without a representation is null, with size 0.
 */
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulStream.h>

constinit const CZulHandle CZulHandle::NoHandle;
const CZulClassInfo CZulHandle::classCZulHandle{"CZulHandle", []() -> CZulStreamable* { return new CZulHandle; }};

void CZulHandle::SetRep(CZulRep* rep) {
  if (rep == m_Rep) return;
  // The old representation may hold the only reference to the new one.
  if (rep) rep->AddReference();
  if (CZulRep* old = std::exchange(m_Rep, rep)) old->RemoveReference();
}

void CZulHandle::SplitRep() {
  // A count of 1 means that this handle is the sole owner and may keep its representation; from 2
  // on it moves to a clone and the other handles keep the old one.
  if (m_Rep && m_Rep->ReferenceCount() > 1) SetRep(m_Rep->Clone());
}

int CZulHandle::get_size() const { return m_Rep ? m_Rep->get_size() : 0; }

void CZulHandle::Dump(CZulDump& dump) const {
  if (m_Rep) {
    m_Rep->Dump(dump);
  } else {
    dump << "(null)";
  }
}

const CZulClassInfo* CZulHandle::GetClassInfo() const { return &classCZulHandle; }

void CZulHandle::SendTo(CZulStream& stream) const { stream << static_cast<const CZulStreamable*>(m_Rep); }

void CZulHandle::ReceiveFrom(CZulStream& stream) {
  // The static_cast below relies on the first test, and CanHold lets a derived handle refuse
  // representations of another class.
  const auto accepts = [](const CZulStreamable& object, const void* handle) {
    const auto* rep = dynamic_cast<const CZulRep*>(&object);
    return rep && static_cast<const CZulHandle*>(handle)->CanHold(*rep);
  };
  SetRep(static_cast<CZulRep*>(stream.CreateObject(accepts, this)));
}

bool CZulHandle::CanHold(const CZulRep& /*rep*/) const { return true; }

CZulDump& operator<<(CZulDump& dump, const CZulHandle& handle) {
  handle.Dump(dump);
  return dump;
}
