/*
 * Keeps a set of DIDs in a BitTree inside a rep, which a null map does without. Reads go through
 * GetRep, which lends a shared empty rep to a null map, while changes go through OwnRep, which
 * creates a rep first if there is none. A null map and an emptied one therefore read alike and
 * compare equal.
 */
#include <zul/foundation/CZulDump.h>
#include <zul/values/CZulDIDMap.h>

#include "foundation/CZulRepT.h"
#include "values/BitTree.h"

using namespace zul;

class CZulDIDMapRep final : public CZulRepT<CZulDIDMapRep> {
 public:
  static constexpr const char* kClassName = "CZulDIDMapRep";

  int get_size() const override { return static_cast<int>(sizeof *this + m_Members.BytesBelow()); }
  void Dump(CZulDump& dump) const override { dump << kClassName << endl; }

  BitTree m_Members;
};

CZulDIDMap::CZulDIDMap() = default;

void CZulDIDMap::AddDID(DID did) {
  // Looking first keeps a DID that is already present from reaching OwnRep.
  if (!FindDID(did)) OwnRep().m_Members.Add(did);
}

void CZulDIDMap::RemoveDID(DID did) {
  // FindDID is false on a null map, so no rep is created just to remove nothing.
  if (FindDID(did)) OwnRep().m_Members.Remove(did);
}

void CZulDIDMap::AddDIDs(const CZulList<DID>& dids) {
  for (const DID did : dids) AddDID(did);
}

void CZulDIDMap::RemoveDIDs(const CZulList<DID>& dids) {
  for (const DID did : dids) RemoveDID(did);
}

// Installs a fresh rep rather than emptying the old tree. OwnRep relies on this to turn a null map
// into one that can be changed.
void CZulDIDMap::RemoveAll() { SetRep(new CZulDIDMapRep); }

bool CZulDIDMap::FindDID(DID did) const { return GetRep().m_Members.Contains(did); }

CZulList<DID> CZulDIDMap::GetDIDs() const {
  CZulList<DID> dids;
  GetRep().m_Members.ForEach(0, [&](DID did) { dids.push_back(did); });
  return dids;
}

bool CZulDIDMap::operator==(const CZulDIDMap& other) const {
  const BitTree& mine = GetRep().m_Members;
  const BitTree& theirs = other.GetRep().m_Members;
  // Sets are equal when each lies within the other: {1,2} and {1,2,3} pass the first test but fail
  // the second.
  return mine.IsSubsetOf(theirs) && theirs.IsSubsetOf(mine);
}

CZulDIDMap& CZulDIDMap::operator&=(const CZulDIDMap& other) {
  OwnRep().m_Members.Intersect(other.GetRep().m_Members);
  return *this;
}

CZulDIDMap& CZulDIDMap::operator|=(const CZulDIDMap& other) {
  OwnRep().m_Members.Unite(other.GetRep().m_Members);
  return *this;
}

CZulDIDMap& CZulDIDMap::operator-=(const CZulDIDMap& other) {
  OwnRep().m_Members.Subtract(other.GetRep().m_Members);
  return *this;
}

CZulDIDMap CZulDIDMap::operator&(const CZulDIDMap& other) const { return CZulDIDMap(*this) &= other; }
CZulDIDMap CZulDIDMap::operator|(const CZulDIDMap& other) const { return CZulDIDMap(*this) |= other; }
CZulDIDMap CZulDIDMap::operator-(const CZulDIDMap& other) const { return CZulDIDMap(*this) -= other; }

bool CZulDIDMap::CanHold(const CZulRep& rep) const { return rep.GetClassInfo() == &CZulDIDMapRep::kClassInfo; }

const CZulDIDMapRep& CZulDIDMap::GetRep() const {
  static const CZulDIDMapRep kEmpty;
  return IsNull() ? kEmpty : *RepAs<CZulDIDMapRep>();
}

CZulDIDMapRep& CZulDIDMap::OwnRep() {
  if (IsNull()) RemoveAll();
  return *OwnRepAs<CZulDIDMapRep>();
}
