/*
 * Implements the blob handle, which reads its description through accessors on the shared
 * representation. A change of protection goes one of two ways: a temporary blob's list is rebound
 * in place, while for any other blob a request is sent. Rights are judged for the effective user
 * at the blob's location.
 */
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/objects/CZulBlob.h>
#include <zul/servers/CZulSession.h>

#include "objects/BlobRep.h"
#include "objects/BlobRequests.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulBlob>::kClassInfo = Register("CZulListRep_CZulBlob");
template class CZulList<CZulBlob>;
template class CZulOIDListT<CZulBlob>;
template class CZulOIDReferenceT<CZulBlob>;

const CZulBlob CZulBlob::NoBlob;

CZulBlob::CZulBlob(CZulBlobOIDRep* rep) : CZulOID(rep) {}

CZulBlob::~CZulBlob() = default;

CZulBlobOIDRep& CZulBlob::GetBlobOIDRep() const { return CheckedCast<CZulBlobOIDRep>(GetOIDRep()); }

bool CZulBlob::CanName(Scope scope) const { return IsBlobScope(scope); }

// Blobs with different IDs still count as equal when their CRCs match. The IDs are compared first,
// which spares reading the descriptions; a blob with data ID 0 can be equal only by the handle
// comparison.
bool CZulBlob::operator==(const CZulBlob& other) const {
  if (CZulHandle::operator==(other)) return true;
  if (IsNull() || other.IsNull() || GetDataID() == 0 || other.GetDataID() == 0) return false;
  if (GetLocationID() == other.GetLocationID() && GetDataID() == other.GetDataID()) return true;
  return GetCRC() == other.GetCRC();
}

uint32_t CZulBlob::GetSize() const { return GetBlobOIDRep().GetSize(); }

uint32_t CZulBlob::GetCRC() const { return CZulBlobOIDRepReadAccessor(*this)->m_CRC; }

CZulUser CZulBlob::GetLastModifier() const {
  DID modifier = 0;
  {
    // The inner block ends the accessor before the user is looked up.
    const CZulBlobOIDRepReadAccessor blob(*this);
    CheckBlobRead(GetLocationID(), blob->m_ACL);
    modifier = blob->m_LastModifier;
  }
  return CZulUser(CZulOID::FindOID(GetLocationID(), modifier, Scope::User, /*mustExist=*/false));
}

CZulACL CZulBlob::GetACL() const { return CZulBlobOIDRepReadAccessor(*this)->m_ACL; }

bool CZulBlob::IsTemporary() const { return !IsNull() && CZulBlobOIDRepReadAccessor(*this)->m_Temporary; }

// Without an effective user nothing happens, and NoACL asks for that user's default list. The
// current owner is put in before the comparison, so a list that differs only in its owner changes
// nothing.
void CZulBlob::SetACL(const CZulACL& acl) const {
  const CZulUser user = CZulSession::GetEffectiveUser(GetLocationID());
  if (user.IsNull()) return;
  CZulACL wanted = acl == CZulACL::NoACL ? user.GetDefaultACL() : acl;
  const CZulBlobOIDRepWriteAccessor blob(*this);
  // Only taking ownership moves the owner.
  wanted.SetOwner(blob->m_ACL.GetOwner());
  if (blob->m_ACL == wanted) return;
  if (blob->m_Temporary) {
    blob->m_ACL.Rebind(wanted);
    return;
  }
  SendBlobSetACL(*this, wanted, /*modifier=*/0, GetLocationID());
}

// A user who may take ownership is still refused without the right to protect objects, or when the
// list neither lets them modify access nor already names them as owner.
void CZulBlob::TakeOwnership() const {
  const CZulUser user = CZulSession::GetEffectiveUser(GetLocationID());
  const CZulBlobOIDRepWriteAccessor blob(*this);
  const CZulACL& current = blob->m_ACL;
  if (!user.CanTakeOwnership() && !current.CanTakeOwnership(user)) {
    throw CZulSecurityException(Error::CannotTakeOwnership);
  }
  const bool owns = current != CZulACL::NoACL && current.GetOwner() == user;
  if (!user.CanProtectObject() || (!current.CanModifyAccess(user) && !owns)) {
    throw CZulSecurityException(Error::CannotChangePermissions);
  }
  CZulACL owned = current;
  owned.SetOwner(user);
  if (blob->m_Temporary) {
    blob->m_ACL.Rebind(owned);
    return;
  }
  SendBlobSetOwner(*this, owned, /*modifier=*/0, GetLocationID());
}

bool CZulBlob::Verify(LID lid, DID did) { return SendBlobVerify(lid, did); }
