/*
 * Holds a blob's description and decides who may read it and when it may be dropped. An ordinary
 * blob can be collapsed and its description fetched again; a temporary one could not be restored,
 * so it counts as valid and is left alone by Collapse. Reading takes two permissions, the user's
 * own and the access list's.
 */
#include "objects/BlobRep.h"

#include <zul/directory/CZulEntity.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/servers/CZulSession.h>

#include "objects/BlobRequests.h"

using namespace zul;

CZulBlobRep::CZulBlobRep() = default;

// A field added to the class has to be added here too, or copies lose it.
CZulBlobRep::CZulBlobRep(const CZulBlobRep& other)
    : CZulRepT(other),
      m_ACL(other.m_ACL),
      m_Size(other.m_Size),
      m_CRC(other.m_CRC),
      m_LastModifier(other.m_LastModifier),
      m_Local(other.m_Local),
      m_Temporary(other.m_Temporary) {}

CZulBlobRep::~CZulBlobRep() = default;

int CZulBlobRep::get_size() const { return CZulDataRep::get_size() + m_ACL.get_size(); }

void zul::CheckBlobRead(LID lid, const CZulACL& acl) {
  const CZulUser user = CZulSession::GetEffectiveUser(lid);
  if (!user.CanReadObject() || !acl.CanRead(user)) throw CZulSecurityException(Error::NoReadAccess);
}

// The handle holds on to the data while the flag is read. Without data, or with data of another
// type, the answer is false.
bool CZulBlobOIDRep::IsTemporary() const {
  const CZulRepHandle data = GetData();
  const auto* blob = dynamic_cast<const CZulBlobRep*>(data.GetRep());
  return blob && blob->m_Temporary;
}

bool CZulBlobOIDRep::IsValid() { return IsTemporary() || CZulOIDRep::IsValid(); }

void CZulBlobOIDRep::Collapse() {
  if (!IsTemporary()) CZulOIDRep::Collapse();
}

// The user's own right is tested before the accessor is made, so a user refused there causes no
// fetch. The list can be tested only once the data is there.
uint32_t CZulBlobOIDRep::GetSize() {
  if (!CZulSession::GetEffectiveUser(GetLocationID()).CanReadObject()) {
    throw CZulSecurityException(Error::NoReadAccess);
  }
  const CZulBlobOIDRepReadAccessor blob(this);
  CheckRead(*blob);
  return blob->m_Size;
}

void CZulBlobOIDRep::FetchDescription() {
  // A temporary blob has its description from the start; once that is gone there is nothing to fetch it from.
  if (GetDataID() == 0) throw CZulException(Error::InvalidObject);
  SendBlobFetch(CZulBlob(CZulOID(this)));
}

void CZulBlobOIDRep::CheckRead(const CZulBlobRep& data) const { CheckBlobRead(GetLocationID(), data.m_ACL); }

void CZulBlobOIDRep::Dump(CZulDump& dump) const {
  CZulOIDRep::Dump(dump);
  // A dump asks no server.
  const CZulBlobOIDRepAccessor blob(Self(), /*fetch=*/false);
  // Without loaded data the dump ends after the base class's part.
  if (!blob.GetDataRep()) return;
  dump << "Size           :" << blob->m_Size << endl;
  dump << "CRC            :" << blob->m_CRC << endl;
  dump << "LastModifier   :" << blob->m_LastModifier << endl;
  dump << "Local          :" << uint32_t{blob->m_Local} << endl;
  dump << "Temporary      :" << blob->m_Temporary << endl;
  DumpKind(dump, *blob);
}

// Adds nothing here; Dump calls it last, with data it has already found present.
void CZulBlobOIDRep::DumpKind(CZulDump& /*dump*/, const CZulBlobRep& /*data*/) const {}
