/*
 * Gives access to objects identified by a location, a data ID and a scope, through a handle on a
 * CZulOIDRep. Creation and lookup go to the server listed for the location. Simple getters answer
 * a null OID with defaults, while operations that need an object go through GetOIDRep, which
 * throws on null. Methods that change the rep are const because the handle itself stays the same,
 * and other handles that reach that rep see the change.
 */
#include <zul/foundation/CZulDualMutexLock.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulOID.h>

#include "servers/CZulServerTable.h"
#include "values/CZulOIDRepT.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulOID>::kClassInfo = Register("CZulListRep_CZulOID");
template class CZulList<CZulOID>;
template class CZulOIDListT<CZulOID>;
template class CZulOIDReferenceT<CZulOID>;

constinit const CZulOID CZulOID::NoOID;

CZulOID::CZulOID(CZulOIDRep* rep) : CZulHandle(rep) {}

CZulOID::CZulOID(LID lid, DID did, Scope scope) : CZulOID(MakeOID(lid, did, scope)) {}

// These two are on every path, so they leave the server's count alone.

CZulOID CZulOID::MakeOID(LID lid, DID did, Scope scope, DID originalDID) {
  const CZulServer& server = CZulServerTable::FindListed(lid);
  // Without a listed server the rep is created directly, so no server learns of it here.
  if (server.IsNull()) return CZulOID(CZulOIDRep::CreateOIDRep(lid, did, scope, originalDID));
  return server.MakeOID(did, scope, originalDID);
}

CZulOID CZulOID::FindOID(LID lid, DID did, Scope scope, bool mustExist) {
  const CZulServer& server = CZulServerTable::FindListed(lid);
  // With no listed server the answer is a null OID, even when mustExist is set.
  return server.IsNull() ? CZulOID() : server.FindOID(did, scope, mustExist);
}

CZulOID CZulOID::FindOID(LID lid, DID did, bool mustExist) { return FindOID(lid, did, Scope::NoScope, mustExist); }

bool CZulOID::Verify(LID lid, DID did, Scope scope) {
  const OIDKind* kind = OIDKind::Find(scope);
  // A scope with no registered kind fails verification.
  return kind && kind->Verify(lid, did);
}

// Goes through Current rather than using the held rep directly, so callers should take the rep
// from here or from GetOIDRep.
CZulOIDRep* CZulOID::FindRep() const { return IsNull() ? nullptr : &RepAs<CZulOIDRep>()->Current(); }

CZulOIDRep& CZulOID::GetOIDRep() const {
  if (IsNull()) ThrowInvalidObject();
  return *FindRep();
}

const CZulMutex* CZulOID::GetMutex() const { return IsNull() ? nullptr : &FindRep()->Mutex(); }

LID CZulOID::GetLocationID() const { return IsNull() ? CZulServer::GetLocalLID() : FindRep()->GetLocationID(); }
DID CZulOID::GetDataID() const { return IsNull() ? 0 : FindRep()->GetDataID(); }
DID CZulOID::GetOriginalDataID() const { return IsNull() ? 0 : FindRep()->GetOriginalDataID(); }
Scope CZulOID::GetScope() const { return IsNull() ? Scope::NoScope : FindRep()->GetScope(); }
// Uses the original data ID, which SetDataID(0) leaves alone, so clearing the ID keeps the key.
OIDKey CZulOID::GetKey() const { return {GetLocationID(), GetOriginalDataID()}; }

CZulServer CZulOID::GetServer() const {
  return IsNull() ? CZulServer::LocalServer : CZulServer::FindServer(GetLocationID());
}

bool CZulOID::IsValid() const { return !IsNull() && FindRep()->IsValid(); }
bool CZulOID::IsDeleted() const { return !IsNull() && FindRep()->IsDeleted(); }
CZulString CZulOID::GetDecoratedName() const { return GetOIDRep().GetDecoratedName(); }
bool CZulOID::CanName(Scope /*scope*/) const { return true; }

CZulDateTime CZulOID::GetLastModified(bool fetch) const { return GetOIDRep().GetLastModified(fetch); }
void CZulOID::SetLastModified(const CZulDateTime& time) const { GetOIDRep().SetLastModified(time); }
// A default CZulDateTime is the current time.
void CZulOID::UpdateLastModified() const { SetLastModified(CZulDateTime()); }
// Changes the field alone; unlike SetDataID, it does not pass the OID to a server.
void CZulOID::SetLocationID(LID lid) const { GetOIDRep().m_LID = lid; }
void CZulOID::SetScope(Scope scope) const { GetOIDRep().m_Scope = scope; }

void CZulOID::SetDataID(DID did) const {
  CZulOIDRep& rep = GetOIDRep();
  rep.m_DID = did;
  // Zero clears the current ID but keeps the original one and skips the server. For other values
  // the original ID is updated before AddOID, so the server receives the OID with its new key. An
  // OID in a container ordered by < must be taken out before its key changes.
  if (did == 0) return;
  rep.m_OriginalDID = did;
  if (const CZulServer server = GetServer(); !server.IsNull()) server.AddOID(*this);
}

DID CZulOID::AssignNextDID() const {
  // Tested first because GetServer answers null with the local server, which would use up an ID
  // before SetDataID threw.
  if (IsNull()) ThrowInvalidObject();
  const DID did = GetServer().GetNextDID();
  SetDataID(did);
  return did;
}

void CZulOID::Fetch() const {
  // Collapse has to come before Load; the other way round it would act on what was just loaded.
  Collapse();
  GetOIDRep().Load();
}

void CZulOID::Collapse() const { GetOIDRep().Collapse(); }
void CZulOID::Delete() const { GetOIDRep().Delete(); }
void CZulOID::Undelete() const { GetOIDRep().Undelete(); }

void CZulOID::Unshare() const {
  CZulOIDRep& rep = GetOIDRep();
  // Removal goes by the original ID, the one that is part of the key, and happens before the rep's
  // data is dropped.
  if (const CZulServer server = GetServer(); !server.IsNull()) server.RemoveOID(rep.GetOriginalDataID());
  rep.SetData(nullptr);
}

bool CZulOID::operator==(const CZulOID& other) const {
  const CZulOIDRep* a = FindRep();
  const CZulOIDRep* b = other.FindRep();
  if (a == b) return true;
  if (!a || !b) return false;
  const DID did = a->GetDataID();
  // Two separate reps are equal only with the same non-zero ID and location. Two new objects that
  // both have ID 0 thus stay different, and scope plays no part.
  return did != 0 && did == b->GetDataID() && a->GetLocationID() == b->GetLocationID();
}

bool CZulOID::operator<(const CZulOID& other) const {
  // Null sorts before any OID, and two nulls are not less than each other.
  if (IsNull() || other.IsNull()) return !other.IsNull();
  return GetKey() < other.GetKey();
}

CZulDump& operator<<(CZulDump& dump, const CZulOID& oid) {
  if (oid.IsNull()) return dump << CZulHandle::NoHandle;
  // The cast selects the output operator for the base class instead of this one.
  return dump << static_cast<const CZulDiagObject&>(oid.GetOIDRep());
}

// A null OID hands a null mutex pointer to the lock, as in the constructors below.
CZulReadLock::CZulReadLock(const CZulOID& oid) : CZulReadLock(oid.GetMutex()) {}

CZulWriteLock::CZulWriteLock(const CZulOID& oid) : CZulWriteLock(oid.GetMutex()) {}

CZulDualWriteLock::CZulDualWriteLock(const CZulOID& first, const CZulOID& second)
    : CZulDualWriteLock(first.GetMutex(), second.GetMutex()) {}

CZulWriteReadLock::CZulWriteReadLock(const CZulOID& first, const CZulMutex* second)
    : CZulWriteReadLock(first.GetMutex(), second) {}

CZulDualReadLock::CZulDualReadLock(const CZulOID& first, const CZulMutex* second)
    : CZulDualReadLock(first.GetMutex(), second) {}
