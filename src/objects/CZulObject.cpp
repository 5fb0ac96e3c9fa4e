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
#include "objects/ObjectCopy.h"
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

CZulObject::CZulObject(const CZulObject& src, bool saveAsNew, bool onLocalServer, bool copyTimeBlocking)
    : CZulObject(src) {
  if (!saveAsNew || src.IsNull()) return;
  const LID source = src.GetLocationID();
  const LID target = onLocalServer ? CZulServer::GetLocalLID() : source;
  if (!CZulSystemUserScope::IsSystemUser() && !CZulSession::GetEffectiveUser(target).CanCreateObject()) {
    throw CZulSecurityException(Error::NoCreateAccess);
  }
  // A copy for the local server is one as any server's.
  if (target != source) {
    Rebind(CopyObjectToServer(src, CZulServer::LocalServer, /*stored=*/true));
  } else {
    const CZulObject copy(static_cast<CZulObjectOIDRep*>(src.GetObjectOIDRep().Clone()));
    copy.GetObjectOIDRep().SetTemporary(false);
    {
      const CZulObjectOIDRepWriteAccessor data(copy, /*fetch=*/false);
      data->m_LastModifier.Rebind(CZulSession::GetRealUser(target));
    }
    Rebind(copy);
    CZulObjectInsertCmd(copy, Locality::Local, CZulDateTime::NoDate).Send(target);
  }
  if (copyTimeBlocking) {
    CopyTimeBlocking(src, *this);
  } else {
    ForgetUninvitedBlockables(*this);
  }
}

CZulObject& CZulObject::operator=(const CZulObject& src) {
  if (IsNull() || src.IsNull() || IsTemporary() == src.IsTemporary()) {
    Rebind(src);
    return *this;
  }
  SetACL(src.GetACL());
  SetAttributes(src.GetAttributes(/*excludePrivate=*/false));
  // A stored object refers to stored blobs only.
  const CZulKeywordList keywords = src.GetKeywords(/*excludePrivate=*/false);
  SetKeywords(src.IsTemporary() ? WithStoredBlobs(*this, keywords) : keywords);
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
