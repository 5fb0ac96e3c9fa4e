/*
 * Answers questions about a server through a light handle, whose state sits in a shared
 * CZulServerOIDRep. Rep() checks the scope and leads there; fields of the server's record are then
 * read through an accessor, and running state such as readiness, the service and the identifier
 * map directly. Servers are looked up in CZulServerTable, and objects in the identifier map of
 * their server. The LID and the server info are fetched when first needed and then kept.
 * LocalServer names a server only after AssignLocalServer has run.
 */
#include <atomic>

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/server/LIDCommands.h"
#include "commands/server/RecordCommands.h"
#include "servers/CZulCommandLog.h"
#include "servers/CZulGlobalData.h"
#include "servers/CZulServerOIDRep.h"
#include "servers/CZulServerTable.h"
#include "values/OIDTemplates.h"

using namespace zul;

// The specialization has to be declared before anything instantiates the member, so it stands
// ahead of the instantiations below.
template <>
const CZulClassInfo CZulListRep<CZulServer>::kClassInfo = Register("CZulListRep_CZulServer");
template class CZulList<CZulServer>;
template class CZulOIDListT<CZulServer>;

namespace {

// Stays 0 until AssignLocalServer has run; GetLocalLID falls back on the configured LID until
// then.
constinit std::atomic<LID> localLID = 0;
constinit std::atomic<bool> goingDown = false;

LID ConfiguredLID() { return static_cast<LID>(CZulRegistry::Get(CZulRegistry::LocalServerLID)); }

// The getters below read numbers and flags through Numbers, and the name and the times through
// Read.
CZulServerOIDRepAccessor Numbers(const CZulServer& server) { return CZulServerOIDRepAccessor(&server.Rep()); }
CZulServerOIDRepReadAccessor Read(const CZulServer& server) { return CZulServerOIDRepReadAccessor(&server.Rep()); }

}  // namespace

// Both are constant-initialized, so static objects in other source files can use them whatever the
// order of initialization.
constinit const CZulServer CZulServer::NoServer;
constinit CZulServer CZulServer::LocalServer;

// The local server is ruled out before the lookup, and a LID for which no server is found gives
// false.
bool zul::HoldsLoggedChanges(LID lid) {
  if (lid == CZulServer::GetLocalLID()) return false;
  const CZulServer server = CZulServer::FindServer(lid);
  return !server.IsNull() && server.Rep().LogHoldsEntries();
}

bool zul::IsMarkedOffLine(const CZulServer& server) { return Numbers(server)->m_OffLine; }

CZulServer::CZulServer(CZulServerOIDRep* rep) : CZulOID(rep) {}

// The static_cast checks nothing itself, so the scope is tested first; a handle of another scope
// throws InvalidServer.
CZulServerOIDRep& CZulServer::Rep() const {
  if (!IsServerScope(GetScope())) throw CZulException(Error::InvalidServer);
  return static_cast<CZulServerOIDRep&>(GetOIDRep());
}

bool CZulServer::CanName(Scope scope) const { return IsServerScope(scope); }

CZulString CZulServer::GetDecoratedName() const { return IsNull() ? "S<0@0>" : CZulOID::GetDecoratedName(); }

CZulServer CZulServer::FindServer(LID lid) { return CZulServerTable::FindServer(lid); }
CZulOIDListT<CZulServer> CZulServer::FindServer(const CZulString& name) { return CZulServerTable::FindServer(name); }
CZulOIDListT<CZulServer> CZulServer::GetServers() { return CZulServerTable::GetServers(); }

// Tries the table of servers first and the general object lookup second. What the latter finds
// counts only if it has a server scope; otherwise the result is InvalidServer or NoServer, as the
// caller chose.
CZulServer CZulServer::FindServer(LID lid, DID did, bool throwIfMissing) {
  if (CZulServer listed = CZulServerTable::FindServer(OIDKey{lid, did}); !listed.IsNull()) return listed;
  if (const CZulOID loaded = CZulOID::FindOID(lid, did); IsServerScope(loaded.GetScope())) return CZulServer(loaded);
  if (throwIfMissing) throw CZulException(Error::InvalidServer);
  return NoServer;
}

// An unknown configured LID throws before anything is changed. LocalServer and localLID are set
// before the service starts, so that what StartService runs can already rely on them.
void CZulServer::AssignLocalServer() {
  const CZulServer server = FindServer(ConfiguredLID());
  if (server.IsNull()) throw CZulException(Error::InvalidLocalServerUse);
  LocalServer = server;
  localLID = server.GetServerLID();
  server.StartService();
}

LID CZulServer::GetLocalLID() {
  const LID lid = localLID;
  return lid != 0 ? lid : ConfiguredLID();
}

// A null handle stands for the configured local server. With `fetch` false the result can be 0,
// which means that the LID is not known yet.
LID CZulServer::GetServerLID(bool fetch) const {
  if (IsNull()) return ConfiguredLID();
  CZulServerOIDRep& rep = Rep();
  if (rep.GetServerLID() == 0 && fetch) {
    const CZulServerOIDRepWriteAccessor data(&rep);
    // Tested again because another thread may have fetched the LID since the first test.
    if (data->m_LID == 0) CZulServerGetLIDCmd(*this).Send(GetLocationID());
  }
  return rep.GetServerLID();
}

CZulString CZulServer::GetName() const { return Read(*this)->m_Name; }
CZulDateTime CZulServer::TypeLastChanged() const { return Read(*this)->m_TypeLastChanged; }
CZulDateTime CZulServer::GroupLastChanged() const { return Read(*this)->m_GroupLastChanged; }
CZulDateTime CZulServer::UserLastChanged() const { return Read(*this)->m_UserLastChanged; }
CZulDateTime CZulServer::TablesLastSynced() const { return Read(*this)->m_TablesLastSynced; }

DID CZulServer::GetCurrentDID() const { return Numbers(*this)->m_CurrentDID; }
DID CZulServer::GetMaxDID() const { return Numbers(*this)->m_MaxDID; }
uint32_t CZulServer::GetMaxDIDAllotment() const { return Numbers(*this)->m_MaxDIDAllotment; }
uint32_t CZulServer::GetRequestedDIDAllotment() const { return Numbers(*this)->m_RequestedDIDAllotment; }
uint32_t CZulServer::GetMaxBlobSize() const { return Numbers(*this)->m_MaxBlobSize; }
bool CZulServer::GetSyncEverything() const { return Numbers(*this)->m_SyncEverything; }
// True for the stored mark and also while the command log stands in for this server's LID.
// IsMarkedOffLine reads the mark alone.
bool CZulServer::OffLine() const {
  const CZulServerOIDRepAccessor numbers = Numbers(*this);
  return numbers->m_OffLine || CZulCommandLog::IsStandingIn(numbers->m_LID);
}
bool CZulServer::IsAtFinalDestination() const { return GetScope() == Scope::ODBCServer || OffLine(); }

// The stored default is a marker, not an interval: it is replaced by the registry's setting, and
// other values are returned as they are.
int CZulServer::GetSyncInterval() const {
  const int32_t seconds = Numbers(*this)->m_SyncInterval;
  return seconds == CZulServerRep::kDefaultSyncInterval ? CZulRegistry::Get(CZulRegistry::ServerSyncInterval) : seconds;
}

// The flag starts out true for ODBC servers and false for others, and is read only after the
// server info has been asked for.
bool CZulServer::AcceptsSubqueries() const {
  GetServerInfo();
  return Rep().m_AcceptsSubqueries;
}

void CZulServer::GetServerInfo() const {
  CZulServerOIDRep& rep = Rep();
  if (rep.m_InfoFetched) return;
  const CZulWriteLock lock(*this);
  // The second test catches a thread that fetched the info while this one waited for the lock.
  // Without a LID there is nobody to ask, and as the flag stays false, a later call tries again.
  if (rep.m_InfoFetched || rep.GetServerLID() == 0) return;
  CZulServerGetInfoCmd(*this).Send(rep.GetServerLID());
  // Set last, so that a command that throws leaves the info to be fetched by the next call.
  rep.m_InfoFetched = true;
}

CZulOID CZulServer::FindOID(DID did, Scope scope, bool mustExist) const {
  return Find(did, scope, /*alsoDeleted=*/false, mustExist);
}

CZulOID CZulServer::FindAnyOID(DID did, Scope scope, bool mustExist) const {
  return Find(did, scope, /*alsoDeleted=*/true, mustExist);
}

// Looks the DID up in the identifier map and then decides whether the entry may be handed out. A
// deleted object passes only with `alsoDeleted`, and is not verified. If nothing fits, `mustExist`
// chooses between an exception and NoOID.
CZulOID CZulServer::Find(DID did, Scope scope, bool alsoDeleted, bool mustExist) const {
  const IdentifierMap& identifiers = Rep().m_Identifiers;
  auto [oid, verified] = identifiers.Find(did);
  if (oid.IsDeleted()) {
    if (!alsoDeleted) oid = NoOID;
  } else if (scope == Scope::NoScope) {
    // The caller named no scope to verify against, so a mere placeholder without data counts as
    // not found.
    if (!oid.IsNull() && !oid.GetOIDRep().HasData()) oid = NoOID;
  } else if (!verified) {
    oid = NoOID;  // held, a placeholder of the wrong scope could not be replaced
    // The map is read again, since the first handle was given up and verification may have changed
    // the entry. DID 0 is never verified.
    if (did != 0 && Verify(GetServerLID(), did, scope)) oid = identifiers.Find(did).oid;
  }

  // Verified entries come here unchecked as to scope, so one of another scope is turned away at
  // this point.
  if (!oid.IsNull() && ScopeMatches(scope, oid.GetScope())) return oid;
  if (mustExist) ThrowInvalidObject();
  return NoOID;
}

// DID 0 identifies no object yet, so its representation is created without going through the
// identifier map.
CZulOID CZulServer::MakeOID(DID did, Scope scope, DID originalDID) const {
  const LID lid = GetServerLID();
  if (did == 0) return CZulOID(CZulOIDRep::CreateOIDRep(lid, did, scope, originalDID));
  return Rep().m_Identifiers.Make(lid, did, scope, originalDID);
}

void CZulServer::AddOID(const CZulOID& oid) const { Rep().m_Identifiers.Add(oid); }
void CZulServer::RemoveLastOID(DID did, const CZulOIDRep* rep) const { Rep().m_Identifiers.RemoveIfUnused(did, rep); }
void CZulServer::SetVerifiedOID(DID did, bool verified) const { Rep().m_Identifiers.SetVerified(did, verified); }
bool CZulServer::IsVerifiedOID(DID did) const { return Rep().m_Identifiers.Find(did).verified; }

bool CZulServer::ServerIsGoingDown() { return goingDown; }
void CZulServer::SetServerIsGoingDown() { goingDown = true; }
bool CZulServer::IsReady() const { return Rep().m_Ready; }

void CZulServer::SetReady() const {
  if (!CZulSession::IsServer()) return;
  // A log left from before the start still holds its changes. The clients that wait for the server must see so.
  const LID lid = GetServerLID(/*fetch=*/false);
  if (lid != 0 && lid != GetLocalLID() && CZulCommandLog::HoldsEntries(lid)) Rep().EntryLogged();
  // Set before the waiters are woken; one that still read false could go back to sleep.
  Rep().m_Ready = true;
  Rep().m_BecameReady.NotifyAll();
}

bool CZulServer::ObjectsValid() const { return Rep().m_ObjectsValid; }
void CZulServer::SetObjectsValid(bool valid) const { Rep().m_ObjectsValid = valid; }
// One counter serves all servers, since the users of two servers may meet in one access list.
int CZulServer::GetNextSID() const { return CZulGlobalData::NextSID(); }

// Only compares the pointer with null, so it can be asked in any process.
bool CZulServer::HasService() const { return Rep().m_Service != nullptr; }
void CZulServer::SetServicePtr(CZulServerService* service) const { Rep().m_Service = service; }

// The pointer is an address in the server program's memory and means nothing elsewhere, so other
// processes get null even where HasService is true.
CZulServerService* CZulServer::GetServicePtr() const {
  return CZulSession::IsServer() ? Rep().m_Service.load() : nullptr;
}

// ServerChanged is not among the codes that pass a disabled thread, so a change made meanwhile is
// not announced.
void CZulServer::NotifyChanged() const { CZulNotifyOIDData::NotifyEveryone(Notification::ServerChanged, *this); }
