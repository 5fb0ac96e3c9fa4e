#include "servers/IdentifierMap.h"

#include "values/CZulOIDRep.h"

// Freeing an identifier frees its data, whose handles may come back to this map. So what leaves the map is held in a
// variable that is declared before the lock, and goes after it.

namespace zul {
namespace {

constexpr int kBytesPerEntry = 32;

}  // namespace

void IdentifierMap::Release::operator()(CZulOIDRep* rep) const { rep->RemoveReference(); }

IdentifierMap::Entry IdentifierMap::Find(DID did) const {
  const ReadMostlyMutex::ReadLock lock(m_Mutex);
  CZulOIDRep* rep = Lookup(did);
  return {CZulOID(rep), (rep && rep->HasData()) || m_Verified.FindDID(did)};
}

CZulOID IdentifierMap::Make(LID lid, DID did, Scope scope, DID originalDID) {
  {
    const ReadMostlyMutex::ReadLock lock(m_Mutex);
    if (CZulOIDRep* known = LookupFor(did, scope)) return CZulOID(known);
  }
  CZulOID made(CZulOIDRep::CreateOIDRep(lid, did, scope, originalDID));
  if (made.IsNull()) return made;

  Reference replaced;
  const ReadMostlyMutex::WriteLock lock(m_Mutex);
  if (CZulOIDRep* known = LookupFor(did, scope)) return CZulOID(known);
  if (!m_Verified.FindDID(did)) replaced = Enter(did, made.GetOIDRep());
  return made;
}

// A thing that comes back under another identifier than the deleted one, as a replayed undelete brings it, takes the
// place of that one for all that still holds it, such as the value of another object.
void IdentifierMap::Add(const CZulOID& oid) {
  const DID did = oid.GetOriginalDataID();
  if (did == 0) return;
  Reference replaced;
  bool revived = false;
  {
    const ReadMostlyMutex::WriteLock lock(m_Mutex);
    const CZulOIDRep* known = Lookup(did);
    revived = known && known->IsDeleted() && !oid.IsDeleted();
    if (!known || revived || IsPlaceholder(did, *known)) replaced = Enter(did, oid.GetOIDRep());
  }
  if (revived) replaced->GiveWayTo(oid.GetOIDRep());
}

void IdentifierMap::RemoveIfUnused(DID did, const CZulOIDRep* rep) {
  Reference removed;
  const ReadMostlyMutex::WriteLock lock(m_Mutex);
  CZulOIDRep* known = Lookup(did);
  if (!known || known != rep || known->ReferenceCount() != 1 || !known->IsDeleted()) return;
  m_Verified.RemoveDID(did);
  removed = std::move(m_Reps.extract(did).mapped());
}

void IdentifierMap::SetVerified(DID did, bool verified) {
  {
    const ReadMostlyMutex::ReadLock lock(m_Mutex);
    if (m_Verified.FindDID(did) == verified) return;
  }
  const ReadMostlyMutex::WriteLock lock(m_Mutex);
  verified ? m_Verified.AddDID(did) : m_Verified.RemoveDID(did);
}

std::vector<CZulOID> IdentifierMap::Snapshot() const {
  std::vector<CZulOID> all;
  const ReadMostlyMutex::ReadLock lock(m_Mutex);
  all.reserve(m_Reps.size());
  for (const auto& [did, rep] : m_Reps) all.emplace_back(rep.get());
  return all;
}

int IdentifierMap::get_size() const {
  const ReadMostlyMutex::ReadLock lock(m_Mutex);
  return static_cast<int>(m_Reps.size()) * kBytesPerEntry + m_Verified.get_size();
}

CZulOIDRep* IdentifierMap::Lookup(DID did) const {
  const auto found = m_Reps.find(did);
  return found == m_Reps.end() ? nullptr : found->second.get();
}

CZulOIDRep* IdentifierMap::LookupFor(DID did, Scope scope) const {
  CZulOIDRep* known = Lookup(did);
  return known && !ScopeMatches(scope, known->GetScope()) && IsPlaceholder(did, *known) ? nullptr : known;
}

bool IdentifierMap::IsPlaceholder(DID did, const CZulOIDRep& rep) const {
  return rep.ReferenceCount() == 1 && !rep.HasData() && !m_Verified.FindDID(did);
}

IdentifierMap::Reference IdentifierMap::Enter(DID did, CZulOIDRep& rep) {
  Reference& place = m_Reps[did];
  rep.AddReference();
  return std::exchange(place, Reference(&rep));
}

}  // namespace zul
