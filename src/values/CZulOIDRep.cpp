#include "values/CZulOIDRep.h"

#include <array>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/servers/CZulServer.h>

#include "foundation/ShortLock.h"
#include "foundation/Text.h"
#include "values/CZulOIDRepT.h"
#include "values/OIDAccessor.h"

using namespace zul;

namespace {

/// Changes only while the library loads.
constinit std::array<const OIDKind*, kScopeCount> kindsByScope{};

const char* LetterOf(Scope scope) {
  if (IsObjectScope(scope)) return "O";
  if (IsTypeScope(scope)) return "T";
  if (IsServerScope(scope)) return "S";
  if (scope == Scope::User) return "U";
  return scope == Scope::Group ? "G" : "";
}

}  // namespace

void zul::ThrowInvalidObject() { throw CZulException(Error::InvalidObject); }

OIDKind::OIDKind(std::initializer_list<Scope> scopes, const CZulClassInfo& classInfo, Factory create, Verifier verify)
    : m_ClassInfo(classInfo), m_Create(create), m_Verify(verify) {
  for (const Scope scope : scopes) kindsByScope.at(static_cast<size_t>(scope)) = this;
}

const OIDKind* OIDKind::Find(Scope scope) {
  const auto index = static_cast<size_t>(scope);
  return index < kindsByScope.size() ? kindsByScope[index] : nullptr;
}

CZulOIDRep* CZulOIDRep::CreateOIDRep(LID lid, DID did, Scope scope, DID originalDID) {
  const OIDKind* kind = OIDKind::Find(scope);
  if (!kind) return nullptr;
  CZulOIDRep* rep = kind->Create(lid, did, scope);
  if (originalDID != 0) rep->m_OriginalDID = originalDID;
  return rep;
}

CZulOIDRep::CZulOIDRep() = default;

CZulOIDRep::CZulOIDRep(LID lid, DID did, Scope scope) : m_LID(lid), m_DID(did), m_OriginalDID(did), m_Scope(scope) {}

CZulOIDRep::CZulOIDRep(const CZulServer& server, Scope scope, CZulRep* data) : CZulOIDRep() {
  CZulOIDRep::SetData(data);
  m_LID = server.GetServerLID();
  m_Scope = scope;
}

CZulOIDRep::CZulOIDRep(const CZulOIDRep& other) : CZulOIDRep(other.m_LID, 0, other.m_Scope) {
  const CZulOIDRepReadAccessor source(&other.Current());
  CZulOIDRep::SetData(source->Clone());
}

CZulOIDRep::~CZulOIDRep() {
  if (CZulRep* data = m_Data) data->RemoveReference();
  if (CZulOIDRep* successor = m_Successor) successor->RemoveReference();
}

void CZulOIDRep::GiveWayTo(CZulOIDRep& shared) {
  if (&shared == this) return;
  shared.AddReference();
  m_Successor = &shared;
}

CZulDateTime CZulOIDRep::GetLastModified(bool /*fetch*/) { return CachedTime(); }

CZulDateTime CZulOIDRep::CachedTime() const {
  const PackedTime time = m_LastModified;
  if (!time.known) return CZulDateTime::NoDate;
  return CZulDateTime(CivilTime{time.year, time.month, time.seconds, time.local, time.repeated});
}

void CZulOIDRep::SetLastModified(const CZulDateTime& time) {
  const CivilTime value = time.Value();
  m_LastModified = {.seconds = value.seconds,
                    .year = static_cast<int16_t>(value.year),
                    .month = static_cast<uint8_t>(value.month),
                    .known = !time.IsNull(),
                    .local = value.local,
                    .repeated = value.repeated};
}

CZulRepHandle CZulOIDRep::GetData() const {
  const ShortLock lock(&m_Data);
  return CZulRepHandle(m_Data.load(std::memory_order_acquire));
}

void CZulOIDRep::SetData(CZulRep* data) {
  if (data) data->AddReference();
  CZulRep* const old = [&] {
    const ShortLock lock(&m_Data);
    return m_Data.exchange(data);
  }();
  if (old) old->RemoveReference();
}

void CZulOIDRep::Load() {
  const CZulWriteLock lock(m_Mutex);
  if (HasData()) return;
  try {
    Fetch();
  } catch (...) {
    SetData(nullptr);
    throw;
  }
}

bool CZulOIDRep::IsValid() { return m_DID != 0 && !CZulOID::FindOID(m_LID, m_DID, m_Scope).IsNull(); }

void CZulOIDRep::Collapse() {
  const DID did = m_DID;
  if (did == 0) return;
  const CZulWriteLock lock(m_Mutex);
  SetData(nullptr);
  if (const CZulServer server = CZulServer::FindServer(m_LID); !server.IsNull()) server.SetVerifiedOID(did, false);
}

CZulString CZulOIDRep::GetDecoratedName() const {
  return Format("%s<%X@%X>", LetterOf(m_Scope), GetDataID(), GetLocationID());
}

void CZulOIDRep::RemoveReference() {
  // Read first: once this reference is gone, another thread may free the representation.
  const LID lid = m_LID;
  const DID deletedDID = m_DID == 0 ? m_OriginalDID.load() : 0;

  const int left = DropReference();
  if (left == 0) {
    delete this;
  } else if (left == 1 && deletedDID != 0) {
    try {
      if (const CZulServer server = CZulServer::FindServer(lid); !server.IsNull()) {
        server.RemoveLastOID(deletedDID, this);
      }
    } catch (const CZulException&) {
      // Destructors come here. A deleted identifier that stays in the map costs only its memory.
    }
  }
}

int CZulOIDRep::get_size() const {
  const CZulOIDRepReadAccessor data(Self(), /*fetch=*/false);
  return CZulSharedRep::get_size() + (data.GetDataRep() ? data->get_size() : 0);
}

void CZulOIDRep::Dump(CZulDump& dump) const {
  if (dump.IsVerbose()) dump << "CZulOID:  ";
  dump << "LID: " << GetLocationID() << "  DID: " << GetDataID();
}

void CZulOIDRep::SendTo(CZulStream& stream) const {
  CZulSharedRep::SendTo(stream);
  stream << CachedTime() << GetData();
}

void CZulOIDRep::ReceiveFrom(CZulStream& stream) {
  CZulSharedRep::ReceiveFrom(stream);
  CZulDateTime time = CZulDateTime::NoDate;
  stream >> time;
  const auto fits = [](const CZulStreamable& object, const void* self) {
    const auto* data = dynamic_cast<const CZulRep*>(&object);
    return data && static_cast<const CZulOIDRep*>(self)->CanCache(*data);
  };
  SetData(static_cast<CZulRep*>(stream.CreateObject(fits, this)));
  SetLastModified(time);
}
