#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulConnectionException.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/object/DeleteCommands.h"
#include "commands/object/FetchCommands.h"
#include "commands/object/InsertCommands.h"
#include "objects/CZulObjectRep.h"
#include "servers/CZulServerOIDRep.h"

using namespace zul;

namespace {

/// Every object scope that has no class of its own. Blockables claim theirs.
const OIDKind kObjects =
    OIDKind::Of<CZulObjectOIDRep>({Scope::Object, Scope::Invitation, Scope::Project}, &CZulObject::Verify);

CZulObjectRep& DataOf(const CZulOIDRep& rep) {
  const CZulRepHandle data = rep.GetData();
  if (!data.GetRep()) ThrowInvalidObject();
  return CheckedCast<CZulObjectRep>(*data.GetRep());
}

}  // namespace

namespace zul {

LID AnsweringServer(LID lid, DID did) {
  if (CZulConflictTable::HasConflict(lid, did)) return CZulServer::GetLocalLID();
  const CZulServer server = CZulServer::FindServer(lid);
  return !server.IsNull() && server.OffLine() ? CZulServer::GetLocalLID() : lid;
}

ObjectExistence AskWhetherObjectExists(LID lid, DID did) {
  const LID target = AnsweringServer(lid, did);
  const auto ask = [&](LID server) {
    const auto verify = CZulObjectVerifyCmd(lid, did).Send(server);
    return ObjectExistence{verify->Exists(), verify->LastModified()};
  };
  try {
    ObjectExistence answer = ask(target);
    // An object made here while its server was away is not there before the log has reached it.
    if (answer.exists || target == CZulServer::GetLocalLID() || !HoldsLoggedChanges(lid)) return answer;
    return ask(CZulServer::GetLocalLID());
  } catch (const CZulConnectionException&) {
    // The owner has just been found off line; our copy answers for it.
    if (target == CZulServer::GetLocalLID()) throw;
    return ask(CZulServer::GetLocalLID());
  }
}

CZulObject NewObjectOf(LID lid, DID did, Scope scope) {
  const OIDKind* kind = IsObjectScope(scope) ? OIDKind::Find(scope) : nullptr;
  if (!kind) throw CZulException(Error::InvalidObject);
  CZulObject object(CZulOID(kind->Create(lid, did, scope)));
  CZulObjectOIDRep& rep = object.GetObjectOIDRep();
  rep.SetData(rep.NewData());
  return object;
}

}  // namespace zul

CZulObjectOIDRep::CZulObjectOIDRep() = default;

CZulObjectOIDRep::CZulObjectOIDRep(const CZulObjectOIDRep& other) : CZulOIDRepT(other) {
  SetTemporary(other.IsTemporary());
  CZulObjectRep& data = DataOf(*this);
  const CZulUser user = CZulSession::GetEffectiveUser(GetLocationID());
  const CZulUser owner = data.m_ACL == CZulACL::NoACL ? CZulUser::Nobody : data.m_ACL.GetOwner();
  if (owner.IsNull() || user.IsNull() || owner.GetKey() != user.GetKey()) data.m_ACL.Rebind(user.GetDefaultACL());
}

CZulObjectOIDRep::~CZulObjectOIDRep() = default;

CZulObjectRep* CZulObjectOIDRep::NewData() const { return new CZulObjectRep; }

CZulObject CZulObjectOIDRep::Handle() const { return CZulObject(CZulOID(Self())); }

CZulDateTime CZulObjectOIDRep::GetLastModified(bool ask) {
  if (GetDataID() == 0) return CZulDateTime::NoDate;
  if (ask && CZulOIDRep::GetLastModified(false).IsNull() && !IsTemporary() &&
      !CZulServer::FindServer(GetLocationID()).IsNull()) {
    const ObjectExistence answer = AskWhetherObjectExists(GetLocationID(), GetDataID());
    if (answer.exists) SetLastModified(answer.lastModified);
  }
  return CZulOIDRep::GetLastModified(false);
}

bool CZulObjectOIDRep::IsValid() { return IsTemporary() || CZulOIDRep::IsValid(); }

void CZulObjectOIDRep::Collapse() {
  if (!IsTemporary()) CZulOIDRep::Collapse();
}

void CZulObjectOIDRep::Fetch() {
  // A temporary object has its data from the start; once that is gone there is nothing to fetch it from.
  if (IsTemporary() || GetDataID() == 0) throw CZulException(Error::InvalidObject);
  const CZulServer server = CZulServer::FindServer(GetLocationID());
  const DID did = GetDataID();
  if (server.IsNull() || server.IsVerifiedOID(did)) throw CZulException(Error::InvalidObject);
  try {
    CZulObjectFetchCmd(Handle(), /*returnData=*/false, /*noLocalRead=*/false).Send(CZulServer::GetLocalLID());
  } catch (const CZulException& failure) {
    if (failure.GetType() == Error::InvalidObject) server.SetVerifiedOID(did, true);
    throw;
  }
}

void CZulObjectOIDRep::Delete() {
  if (IsTemporary() || !IsValid()) throw CZulException(Error::InvalidObject);
  CZulObjectDeleteCmd(Handle()).Send(GetLocationID());
}

void CZulObjectOIDRep::Undelete() {
  if (!IsDeleted()) throw CZulException(Error::InvalidObject);
  if (CZulConflictTable::HasConflict(GetLocationID(), GetOriginalDataID())) {
    throw CZulException(Error::ConflictNotRecorded);
  }
  const CZulObject object = Handle();
  CZulObjectInsertCmd(object, Locality::Local, GetLastModified(true)).Send(GetLocationID());
}

int CZulObjectOIDRep::get_size() const { return CZulOIDRep::get_size(); }

const char* CZulObjectOIDRep::DumpTitle() const { return "CZulObject"; }

void CZulObjectOIDRep::Dump(CZulDump& dump) const {
  const auto header = [&] {
    dump << DumpTitle() << ":  OID: " << GetLocationID() << "," << GetDataID();
    if (IsTemporary()) dump << " (temporary).";
  };
  if (dump.IsMinimum()) {
    header();
    dump << endl;
    return;
  }
  if (dump.IsVerbose()) {
    header();
    dump << "   Class: ";
  }
  DumpClass(dump);
}

void CZulObjectOIDRep::DumpClass(CZulDump& dump) const { dump << "(unknown)"; }
