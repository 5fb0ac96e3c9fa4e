#include <cstring>
#include <limits>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "objects/BlobRequests.h"
#include "objects/MemoryBlobRep.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulMemoryBlob>::kClassInfo = Register("CZulListRep_CZulMemoryBlob");
template class CZulList<CZulMemoryBlob>;
template class CZulOIDReferenceT<CZulMemoryBlob>;

namespace {

const OIDKind kMemoryBlobs = OIDKind::Of<CZulMemoryBlobOIDRep>({Scope::MemoryBlob}, &CZulBlob::Verify);

/// A blob of `lid` that no other handle knows, with empty data.
CZulMemoryBlob NewMemoryBlob(LID lid, DID did) {
  auto* rep = new CZulMemoryBlobOIDRep(lid, did, Scope::MemoryBlob);
  CZulMemoryBlob blob(CZulOID(static_cast<CZulOIDRep*>(rep)));
  auto* data = new CZulMemoryBlobRep;
  data->m_Local = lid == CZulServer::GetLocalLID();
  rep->SetData(data);
  return blob;
}

/// A temporary blob takes new contents at once.
void TakeContents(CZulMemoryBlobRep& data, const CZulMemoryBlock& contents) {
  data.m_Contents = contents;
  data.m_Size = contents.GetSize();
  data.m_CRC = contents.GetCRC();
  data.m_Valid = true;
}

}  // namespace

CZulMemoryBlobOIDRep::CZulMemoryBlobOIDRep() = default;

CZulMemoryBlobOIDRep::~CZulMemoryBlobOIDRep() = default;

void CZulMemoryBlobOIDRep::Fetch() { FetchDescription(); }

bool CZulMemoryBlobOIDRep::ReadBlock(uint32_t offset, const void*& data, uint32_t& size) {
  const CZulMemoryBlobOIDRepWriteAccessor blob(this, /*fetch=*/false);
  const uint32_t length = blob->m_Contents.GetSize();
  if (offset >= length) return false;
  data = blob->m_Contents.GetData();
  size = length;
  return true;
}

bool CZulMemoryBlobOIDRep::WriteBlock(uint32_t offset, const void* data, uint32_t size) {
  if (size > std::numeric_limits<uint32_t>::max() - offset) return false;
  const CZulMemoryBlobOIDRepAccessor blob(this, /*fetch=*/false);
  CZulMemoryBlock& contents = blob->m_Contents;
  if (contents.GetSize() < offset + size) contents.SetSize(offset + size);
  contents.CopyTo(offset, data, size);
  return true;
}

void CZulMemoryBlobOIDRep::TrimContents() {
  const CZulMemoryBlobOIDRepAccessor blob(this);
  blob->m_Contents.SetSize(blob->m_Size);
}

void CZulMemoryBlobOIDRep::MarkContentsValid() {
  const CZulMemoryBlobOIDRepWriteAccessor blob(this, /*fetch=*/false);
  blob->m_Valid = true;
}

void CZulMemoryBlobOIDRep::Delete() { CZulMemoryBlob(CZulOID(this)).DeleteBlob(/*checkRights=*/true); }

void CZulMemoryBlobOIDRep::Undelete() { CZulMemoryBlob(CZulOID(this)).UndeleteBlob(/*checkRights=*/true); }

void CZulMemoryBlobOIDRep::DumpKind(CZulDump& dump, const CZulBlobRep& data) const {
  if (const auto* memory = dynamic_cast<const CZulMemoryBlobRep*>(&data))
    dump << "bValid : " << memory->m_Valid << endl;
}

CZulMemoryBlob::CZulMemoryBlob(CZulMemoryBlobOIDRep* rep) : CZulBlob(rep) {}

CZulMemoryBlob::CZulMemoryBlob(const CZulServer& server, const CZulACL& acl) {
  Rebind(NewMemoryBlob(server.GetServerLID(true), 0));
  SendBlobInsert(*this, acl, /*checkRights=*/true);
}

CZulMemoryBlob::~CZulMemoryBlob() = default;

CZulMemoryBlobOIDRep& CZulMemoryBlob::GetMemoryBlobOIDRep() const {
  return CheckedCast<CZulMemoryBlobOIDRep>(GetOIDRep());
}

bool CZulMemoryBlob::CanName(Scope scope) const { return scope == Scope::MemoryBlob; }

CZulMemoryBlock CZulMemoryBlob::GetData() const {
  CZulMemoryBlobOIDRepWriteAccessor blob(*this);
  CheckBlobRead(GetLocationID(), blob->m_ACL);
  if (!blob->m_Valid && !blob->m_Temporary) {
    SendMemoryBlobFetch(*this);
    // The fetch may have cached another description meanwhile.
    blob.Load(/*fetch=*/true);
  }
  return blob->m_Contents;
}

void CZulMemoryBlob::SetData(const CZulMemoryBlock& data) const { SetData(data.GetData(), data.GetSize()); }

void CZulMemoryBlob::SetData(const void* data, uint32_t size) const {
  if (IsNull()) throw CZulException(Error::InvalidObject);
  const CZulServer server = GetServer();
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  if (size > server.GetMaxBlobSize()) throw CZulException(Error::BlobTooLarge);
  const CZulMemoryBlock contents(data, size);
  const CZulMemoryBlobOIDRepWriteAccessor blob(*this);
  if (blob->m_Temporary) {
    TakeContents(*blob, contents);
    return;
  }
  // Equal sizes and checksums do not make equal bytes.
  if (blob->m_Valid && blob->m_Contents.View() == contents.View()) return;
  SendMemoryBlobSave(*this, contents, CZulACL::NoACL, /*checkRights=*/true);
}

void CZulMemoryBlob::DeleteBlob(bool checkRights) const {
  if (IsNull() || IsTemporary() || !IsValid()) throw CZulException(Error::InvalidObject);
  const CZulWriteLock lock(*this);
  {
    // The contents stay here, so that undeleting can store them again.
    const CZulMemoryBlobOIDRepAccessor blob(*this);
    if (!blob->m_Valid) SendMemoryBlobFetch(*this);
  }
  SendBlobDelete(*this, checkRights);
}

void CZulMemoryBlob::UndeleteBlob(bool checkRights) const {
  if (IsNull() || !IsDeleted()) throw CZulException(Error::InvalidObject);
  const CZulWriteLock lock(*this);
  CZulACL acl;
  CZulMemoryBlock contents;
  {
    const CZulMemoryBlobOIDRepAccessor blob(*this, /*fetch=*/false);
    acl = blob->m_ACL;
    contents = blob->m_Contents;
  }
  SendBlobInsert(*this, acl, checkRights);
  // The contents are the blob's own again, which asks no right of anyone; the system user says so to another server,
  // which checks the rights of every save that comes from elsewhere.
  const CZulSystemUserScope systemUser;
  SendMemoryBlobSave(*this, contents, CZulACL::NoACL, /*checkRights=*/false);
}

CZulMemoryBlob& CZulMemoryBlob::operator=(const CZulMemoryBlob& other) {
  if (IsNull() || other.IsNull() || IsTemporary() == other.IsTemporary()) {
    Rebind(other);
    return *this;
  }
  SetData(other.GetData());
  SetACL(other.GetACL());
  return *this;
}

CZulTempMemoryBlob::CZulTempMemoryBlob(const CZulMemoryBlob& other) : CZulMemoryBlob(other) {
  if (other.IsNull() || other.IsTemporary()) return;
  const CZulMemoryBlock contents = other.GetData();
  const CZulMemoryBlob copy = NewMemoryBlob(other.GetLocationID(), other.GetDataID());
  {
    const CZulMemoryBlobOIDRepReadAccessor source(other);
    const CZulMemoryBlobOIDRepAccessor data(copy, /*fetch=*/false);
    data->m_ACL = source->m_ACL;
    data->m_LastModifier = source->m_LastModifier;
    data->m_Local = source->m_Local;
    data->m_Temporary = true;
    TakeContents(*data, contents);
  }
  copy.SetLastModified(other.GetLastModified(/*fetch=*/false));
  Rebind(copy);
}

CZulTempMemoryBlob::CZulTempMemoryBlob(const CZulServer& server, const CZulACL& acl) {
  const LID lid = server.GetServerLID(true);
  const CZulUser user = CZulSession::GetEffectiveUser(lid);
  if (user.IsNull()) throw CZulException(Error::InvalidUser);
  const CZulMemoryBlob blob = NewMemoryBlob(lid, 0);
  {
    const CZulMemoryBlobOIDRepAccessor data(blob, /*fetch=*/false);
    data->m_ACL = acl == CZulACL::NoACL ? user.GetDefaultACL() : acl;
    data->m_LastModifier = user.GetDataID();
    data->m_Temporary = true;
    data->m_Valid = true;
  }
  Rebind(blob);
}

CZulTempMemoryBlob::~CZulTempMemoryBlob() = default;
