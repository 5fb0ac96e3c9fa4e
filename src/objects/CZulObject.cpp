#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulString.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "commands/object/InsertCommands.h"
#include "objects/ObjectLocal.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulObject>::kClassInfo = Register("CZulListRep_CZulObject");
template class CZulList<CZulObject>;
template class CZulOIDListT<CZulObject>;
template class CZulOIDReferenceT<CZulObject>;
template class CZulStreamedCopyT<CZulObject>;

constinit const CZulObject CZulObject::NoObject;

namespace {

CZulACL DefaultACLOf(LID lid) { return CZulSession::GetEffectiveUser(lid).GetDefaultACL(); }

/// NoACL stands for the effective user's default list.
CZulACL ListOrDefault(const CZulACL& acl, LID lid) { return acl == CZulACL::NoACL ? DefaultACLOf(lid) : acl; }

/// What a value of `type` becomes on the local server; NoType when it cannot go there.
CZulType LocalTypeFor(const CZulType& type, LID source) {
  if (type.IsNull()) return CZulType::NoType;
  const LID lid = type.GetLocationID();
  if (lid == CZulServer::GetLocalLID()) return type;
  if (lid != source || type.IsPrivate()) return CZulType::NoType;
  return type.MapTypeToServer(CZulServer::LocalServer);
}

/// A copy of `keyword` whose type, and whose value when that names a type, are those of the local server.
CZulKeyword LocalKeywordFor(const CZulKeyword& keyword, LID source) {
  const CZulType type = LocalTypeFor(keyword.GetType(), source);
  if (type.IsNull()) return CZulKeyword::NoKeyword;
  CZulKeyword copy = keyword;
  if (type != keyword.GetType()) copy.SetType(type);
  if (type.GetScope() == Scope::OIDType) {
    CZulOIDKeyword reference(copy);
    const CZulOID value = reference.GetValue();
    if (IsTypeScope(value.GetScope())) {
      const CZulType mapped = LocalTypeFor(CZulType(value), source);
      if (mapped.IsNull()) return CZulKeyword::NoKeyword;
      reference = mapped;
      return reference;
    }
  }
  return copy;
}

/// Moves the data of a copy to the local server: its types mapped there, and what cannot be mapped left out.
void MoveToLocalServer(CZulObjectRep& data, LID source) {
  CZulAttributeList attributes;
  for (const CZulAttribute& attribute : data.m_Attributes) {
    if (attribute.GetType().GetDataID() == CZulKeyword::GetKeywordDIDFromID(Predefined::User_Contact)) continue;
    if (const CZulType type = LocalTypeFor(attribute.GetType(), source); !type.IsNull()) {
      const CZulAttribute local(type);
      if (!attributes.contains(local)) attributes.push_back(local);
    }
  }
  CZulKeywordList keywords = AllKeywords(data);
  data.ClearKeywords();
  data.m_Attributes.Rebind(attributes);
  for (const CZulKeyword& keyword : keywords) {
    if (const CZulKeyword local = LocalKeywordFor(keyword, source); !local.IsNull()) {
      if (const std::optional<NativeSlot> slot = NativeSlotOf(local.GetType())) {
        data.SetNative(*slot, local);
      } else {
        data.m_Keywords.push_back(local);
      }
    }
  }
}

}  // namespace

CZulObject::CZulObject(CZulObjectOIDRep* rep) : CZulOID(rep) {}

CZulObject::~CZulObject() = default;

CZulObject::CZulObject(const CZulServer& server, const CZulACL& acl) : CZulObject(Scope::Object, server, acl) {}

CZulObject::CZulObject(Scope scope, const CZulServer& server, const CZulACL& acl) {
  const LID lid = server.GetServerLID(true);
  const CZulObject object = NewObjectOf(lid, 0, scope);
  CZulObjectOIDRepAccessor(object, /*fetch=*/false)->m_ACL.Rebind(ListOrDefault(acl, lid));
  Rebind(object);
  CZulObjectInsertCmd(object, Locality::Local, CZulDateTime::NoDate).Send(lid);
}

CZulObject::CZulObject(const CZulObject& src, bool saveAsNew, bool onLocalServer, bool /*copyTimeBlocking*/)
    : CZulObject(src) {
  if (!saveAsNew || src.IsNull()) return;
  const LID source = src.GetLocationID();
  const LID target = onLocalServer ? CZulServer::GetLocalLID() : source;
  if (!CZulSystemUserScope::IsSystemUser() && !CZulSession::GetEffectiveUser(target).CanCreateObject()) {
    throw CZulSecurityException(Error::NoCreateAccess);
  }
  const CZulObject copy(static_cast<CZulObjectOIDRep*>(src.GetObjectOIDRep().Clone()));
  copy.GetObjectOIDRep().SetTemporary(false);
  {
    const CZulObjectOIDRepWriteAccessor data(copy, /*fetch=*/false);
    if (target != source) {
      copy.SetLocationID(target);
      MoveToLocalServer(*data, source);
      data->m_ACL.Rebind(DefaultACLOf(target));
    }
    data->m_LastModifier.Rebind(CZulSession::GetRealUser(target));
  }
  Rebind(copy);
  CZulObjectInsertCmd(copy, Locality::Local, CZulDateTime::NoDate).Send(target);
}

CZulObject& CZulObject::operator=(const CZulObject& src) {
  if (IsNull() || src.IsNull() || IsTemporary() == src.IsTemporary()) {
    Rebind(src);
    return *this;
  }
  SetACL(src.GetACL());
  SetAttributes(src.GetAttributes(/*excludePrivate=*/false));
  SetKeywords(src.GetKeywords(/*excludePrivate=*/false));
  return *this;
}

CZulObject CZulObject::FindObject(LID lid, DID did, bool mustExist) {
  const CZulOID oid = CZulOID::FindOID(lid, did, Scope::Object, false);
  if (!oid.IsNull() && oid.IsObject()) return CZulObject(oid);
  if (mustExist) throw CZulException(Error::InvalidObject);
  return NoObject;
}

bool CZulObject::Verify(LID lid, DID did) { return AskWhetherObjectExists(lid, did).exists; }

CZulObjectOIDRep& CZulObject::GetObjectOIDRep() const { return CheckedCast<CZulObjectOIDRep>(GetOIDRep()); }

bool CZulObject::IsTemporary() const {
  if (IsNull()) return false;
  const auto* rep = dynamic_cast<const CZulObjectOIDRep*>(&GetOIDRep());
  return rep && rep->IsTemporary();
}

CZulACL CZulObject::GetACL() const { return CZulObjectOIDRepReadAccessor(*this)->m_ACL; }

CZulDateTime CZulObject::GetConflictTime() const { return CZulObjectOIDRepReadAccessor(*this)->m_ConflictTime; }

CZulUser CZulObject::GetLastModifier() const {
  const CZulObjectOIDRepReadAccessor data(*this);
  if (!CanReadObject(*this, *data)) throw CZulSecurityException(Error::NoReadAccess);
  return data->m_LastModifier;
}

void CZulObject::NotifyChanged() const { CZulNotifyOIDData::NotifyEveryone(Notification::ObjectChanged, *this); }

CZulString CZulObject::GetDecoratedName() const { return IsNull() ? "O<NoObject>" : CZulOID::GetDecoratedName(); }

bool CZulObject::CanName(Scope scope) const { return IsObjectScope(scope); }

namespace zul {

void MakeTemporaryCopy(CZulObject& object, bool force) {
  if (object.IsNull() || (object.IsTemporary() && !force)) return;
  const CZulObject src = object;
  const CZulDateTime lastModified = src.GetLastModified(true);
  const CZulObject copy = NewObjectOf(src.GetLocationID(), src.GetDataID(), src.GetScope());
  CZulObjectOIDRep& rep = copy.GetObjectOIDRep();
  rep.SetTemporary(true);
  rep.SetLastModified(lastModified);
  {
    const CZulObjectOIDRepReadAccessor source(src);
    rep.SetData(source->Clone());
  }
  object.Rebind(copy);
}

void MakeNewTemporary(CZulObject& object, CZulOID::Scope scope, const CZulServer& server, const CZulACL& acl) {
  const LID lid = server.GetServerLID(true);
  const CZulObject temporary = NewObjectOf(lid, 0, scope);
  temporary.GetObjectOIDRep().SetTemporary(true);
  {
    const CZulObjectOIDRepAccessor data(temporary, /*fetch=*/false);
    data->m_ACL.Rebind(ListOrDefault(acl, lid));
    data->m_Attributes.push_back(CZulAttribute(CZulKeyword::Unfiled, server));
  }
  object.Rebind(temporary);
}

}  // namespace zul
