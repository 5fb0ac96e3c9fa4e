/*
 * Gives users and groups their common properties: name, rights and contact. Getters read the
 * cached data through an accessor, while setters change nothing here and send a command to the
 * entity's own server. Most getters answer a null handle with an empty value. Effective rights
 * pass through a virtual method of the representation, so a kind of entity can add to its own
 * rights.
 */
#include <zul/directory/CZulEntity.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulSession.h>

#include "commands/entity/EntityCommands.h"
#include "directory/CZulEntityRep.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulEntity>::kClassInfo = Register("CZulListRep_CZulEntity");
template class CZulList<CZulEntity>;
template class CZulOIDListT<CZulEntity>;
template class CZulOIDReferenceT<CZulEntity>;

// The base answer is the entity's own rights, cut to the known bits; derived kinds may override
// it.
int32_t CZulEntityOIDRep::GetEffectiveRights() {
  return CZulEntityOIDRepReadAccessor(this)->m_Rights & CZulEntity::kAllRights;
}

void CZulEntityOIDRep::Dump(CZulDump& dump) const {
  if (dump.IsMinimum() || !HasData()) return CZulOIDRep::Dump(dump);
  // Dumping must not cause a fetch, so only data that is already present is shown.
  const CZulEntityOIDRepReadAccessor data(Self(), /*fetch=*/false);
  if (dump.IsVerbose()) {
    dump << (GetScope() == Scope::Group ? "CZulGroup: " : GetScope() == Scope::User ? "CZulUser: " : "CZulEntity: ");
  }
  dump << brief << "[Name]: " << data->m_Name << " [Rights]: " << data->m_Rights
       << " [Contact LID]: " << data->m_Contact.lid << " [Contact DID]: " << data->m_Contact.did;
}

// The permission is checked for the effective user on the entity's server, and a refusal throws
// before any command is sent.
void CZulEntityOIDRep::RevokeRights() {
  const CZulEntity entity{CZulOID(this)};
  if (!CZulSession::GetEffectiveUser(GetLocationID()).CanAdministrateEntities())
    throw CZulSecurityException(Error::CannotDeleteEntity);
  CZulEntitySetRightsCmd(entity, 0).Send(GetLocationID());
}

bool CZulEntity::Verify(LID lid, DID did) { return CZulEntityVerifyCmd(lid, did).Send(lid)->Exists(); }

CZulString CZulEntity::GetName() const {
  if (IsNull()) return {};
  return CZulEntityOIDRepReadAccessor(*this)->m_Name;
}

void CZulEntity::SetName(const CZulString& name) const {
  CZulEntitySetNameCmd(*this, CutEntityName(name)).Send(GetLocationID());
}

CZulContact CZulEntity::GetContact() const {
  if (IsNull()) return {};
  // The key is copied out, so the accessor is gone before the contact is looked up.
  const OIDKey contact = CZulEntityOIDRepReadAccessor(*this)->m_Contact;
  if (contact.did == 0) return {};
  return CZulContact(CZulOID::MakeOID(contact.lid, contact.did, Scope::Contact));
}

void CZulEntity::SetContact(const CZulContact& contact) const {
  // Only the DID is sent, so a contact of another server would be taken for whichever one has that
  // number here.
  if (!contact.IsNull() && contact.GetLocationID() != GetLocationID()) throw CZulException(Error::ContactOnOtherServer);
  // A contact that has not been stored has no DID, which would take the entity's contact away.
  if (!contact.IsNull() && contact.GetDataID() == 0) throw CZulException(Error::InvalidObject);
  CZulEntitySetContactCmd(*this, contact.IsNull() ? 0 : contact.GetDataID()).Send(GetLocationID());
}

int32_t CZulEntity::GetRights() const {
  if (IsNull()) return 0;
  return CZulEntityOIDRepReadAccessor(*this)->m_Rights;
}

void CZulEntity::SetRights(int32_t rights) const { CZulEntitySetRightsCmd(*this, rights).Send(GetLocationID()); }

int32_t CZulEntity::GetEffectiveRights() const {
  // Asked before the null test, so the system user has all rights even through a null handle.
  if (CZulSystemUserScope::IsSystemUser()) return kAllRights;
  if (IsNull()) return 0;
  return dynamic_cast<CZulEntityOIDRep&>(GetOIDRep()).GetEffectiveRights();
}

// Null handles come first, then the order is by server and decorated name. Two handles on one
// representation are equal without building any names.
bool CZulEntity::operator<(const CZulEntity& other) const {
  if (IsNull() || other.IsNull()) return IsNull() && !other.IsNull();
  if (&GetOIDRep() == &other.GetOIDRep()) return false;
  if (GetLocationID() != other.GetLocationID()) return GetLocationID() < other.GetLocationID();
  return GetDecoratedName() < other.GetDecoratedName();
}

bool CZulEntity::CanName(Scope scope) const { return IsEntityScope(scope); }
