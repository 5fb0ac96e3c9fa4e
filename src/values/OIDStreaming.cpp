// The three forms in which an identifier travels.

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/values/CZulDateTime.h>

#include "values/CZulOIDRepT.h"
#include "values/DetachedCopies.h"
#include "values/OIDWire.h"

using namespace zul;

namespace {

/// What stands in front of the state in the full form.
struct Numbers {
  LID lid = 0;
  DID did = 0;
  DID originalDID = 0;
  Scope scope = Scope::NoScope;

  void Fields(auto& wire) { wire(lid, did, originalDID, scope); }
  bool AreConsistent() const { return did == 0 || originalDID == 0 || did == originalDID; }
};

[[noreturn]] void Refuse() { throw CZulException(Error::StreamRead); }

bool SameFamily(Scope a, Scope b) {
  return a == b || (IsObjectScope(a) && IsObjectScope(b)) || (IsTypeScope(a) && IsTypeScope(b));
}

CZulOIDRep* ReadState(CZulStream& stream, const OIDKind& kind) {
  const auto isOfKind = [](const CZulStreamable& object, const void* classInfo) {
    return object.GetClassInfo() == classInfo;
  };
  auto* rep = static_cast<CZulOIDRep*>(stream.CreateObject(isOfKind, &kind.ClassInfo()));
  if (!rep) Refuse();
  return rep;
}

}  // namespace

void CZulOID::SendReference(CZulStream& stream) const {
  WireWriter{stream}(IsNull() ? 0 : GetLocationID(), GetDataID(), GetScope());
}

void CZulOID::ReceiveReference(CZulStream& stream) {
  Numbers numbers;
  WireReader{stream}(numbers.lid, numbers.did, numbers.scope);
  if (!OIDKind::Find(numbers.scope)) return Rebind(NoOID);
  RequireFit(numbers.scope);
  Rebind(SharedCounterpart(numbers.lid, numbers.did, numbers.scope));
}

void CZulOID::SendTo(CZulStream& stream) const {
  WireWriter wire{stream};
  if (IsNull()) return wire(Numbers{});
  const CZulReadLock lock(*this);
  wire(Numbers{GetLocationID(), GetDataID(), GetOriginalDataID(), GetScope()});
  GetOIDRep().SendTo(stream);
}

void CZulOID::ReceiveCopy(CZulStream& stream) {
  Numbers numbers;
  WireReader{stream}(numbers);
  const OIDKind* kind = OIDKind::Find(numbers.scope);
  if (!kind || !numbers.AreConsistent()) return Rebind(NoOID);
  RequireFit(numbers.scope);

  CZulOIDRep* rep = ReadState(stream, *kind);
  rep->m_LID = numbers.lid;
  rep->m_DID = numbers.did;
  rep->m_OriginalDID = numbers.did != 0 ? numbers.did : numbers.originalDID;
  rep->m_Scope = numbers.scope;
  SetRep(rep);
}

// The state is read into a copy first, so that a broken stream leaves the shared identifier as it was, and no lock is
// held while bytes are awaited.
void CZulOID::ReceiveFullAsReference(CZulStream& stream) {
  CZulOID copy;
  copy.ReceiveCopy(stream);
  if (copy.IsNull()) return Rebind(NoOID);
  RequireFit(copy.GetScope());
  if (copy.GetDataID() == 0) {
    return Rebind(MakeOID(copy.GetLocationID(), 0, copy.GetScope(), copy.GetOriginalDataID()));
  }
  Rebind(SharedOfScope(copy.GetLocationID(), copy.GetDataID(), copy.GetScope()));
}

void CZulOID::ReceiveFrom(CZulStream& stream) {
  CZulOID copy;
  copy.ReceiveCopy(stream);
  if (!copy.IsNull()) RequireFit(copy.GetScope());
  if (copy.GetDataID() == 0) return Rebind(copy);

  DetachedCopies* detached = stream.GetDetachedCopies();
  if (detached) {
    detached->Add(copy);
    // A copy without data could not load any, and claims nothing that a check might believe.
    if (copy.GetOIDRep().HasData()) return Rebind(copy);
  }
  const CZulOID shared = SharedCounterpart(copy.GetLocationID(), copy.GetDataID(), copy.GetScope());
  if (!detached) shared.TakeStateOf(copy);
  Rebind(shared);
}

void CZulOID::RequireFit(Scope scope) const {
  if (!CanName(scope)) Refuse();
}

/// What is known here under these numbers may be another kind of thing than the sender says.
CZulOID CZulOID::SharedCounterpart(LID lid, DID did, Scope scope) const {
  CZulOID shared = MakeOID(lid, did, scope);
  const Scope known = shared.GetScope();
  if (!SameFamily(known, scope)) Refuse();
  if (known != Scope::Object) RequireFit(known);
  return shared;
}

void CZulOID::TakeStateOf(const CZulOID& copy) const {
  const CZulOIDRep& source = copy.GetOIDRep();
  const CZulWriteLock lock(*this);
  if (GetDataID() != source.GetDataID()) SetDataID(source.GetDataID());
  SetLastModified(source.CachedTime());
  GetOIDRep().SetData(source.GetData().GetRep());
}

void DetachedCopies::Check() const {
  for (const CZulOID& copy : m_Copies) {
    static_cast<void>(copy.SharedCounterpart(copy.GetLocationID(), copy.GetOriginalDataID(), copy.GetScope()));
  }
}

std::unordered_set<const CZulOIDRep*> DetachedCopies::Reps() const {
  std::unordered_set<const CZulOIDRep*> reps;
  for (const CZulOID& copy : m_Copies) reps.insert(&copy.GetOIDRep());
  return reps;
}

void DetachedCopies::Leave(const CZulOID& thing) {
  std::erase_if(m_Copies, [&](const CZulOID& copy) { return &copy.GetOIDRep() == &thing.GetOIDRep(); });
}

void DetachedCopies::Install() {
  SharedVector<CZulOID> shared;
  for (const CZulOID& copy : m_Copies) {
    shared.push_back(copy.SharedCounterpart(copy.GetLocationID(), copy.GetOriginalDataID(), copy.GetScope()));
  }
  for (size_t index = 0; index < m_Copies.size(); ++index) {
    shared[index].TakeStateOf(m_Copies[index]);
    m_Copies[index].GetOIDRep().GiveWayTo(shared[index].GetOIDRep());
  }
  m_Copies.clear();
}
