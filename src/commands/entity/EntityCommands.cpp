#include "commands/entity/EntityCommands.h"

#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulSession.h>

#include "database/FirstRows.h"
#include "directory/CZulEntityRep.h"
#include "directory/EntityContacts.h"
#include "directory/EntityLogEntries.h"
#include "directory/EntityTable.h"

using namespace zul;

namespace {

/// Another entity of the same kind and server that has the name.
CZulEntity Namesake(const CZulEntity& entity, const CZulString& name) {
  if (entity.GetScope() == Scope::Group) return CZulGroupTable::FindByName(name, entity.GetLocationID());
  return CZulUserTable::FindByName(name, entity.GetLocationID());
}

}  // namespace

void CZulEntitySetNameCmdRep::Check() const { RequireAdministrator(Error::CannotChangePrivileges); }

bool CZulEntitySetNameCmdRep::Prepare() {
  m_Value = CutEntityName(m_Value);
  const CZulEntity entity = Entity();
  if (entity.GetName() == m_Value) return false;
  if (const CZulEntity other = Namesake(entity, m_Value); !other.IsNull() && other != entity) {
    throw CZulException(entity.GetScope() == Scope::Group ? Error::InvalidGroupName : Error::InvalidUserName);
  }
  return true;
}

void CZulEntitySetNameCmdRep::Finish() {
  const CZulEntity entity = Entity();
  CZulEntityOIDRepWriteAccessor(entity)->m_Name = m_Value;
  if (entity.GetScope() == Scope::Group) {
    CZulGroupTable::Update(CZulGroup(entity));
  } else {
    CZulUserTable::Update(CZulUser(entity));
  }
  AnnounceChanged(entity);
}

void CZulEntitySetRightsCmdRep::Check() const { RequireAdministrator(Error::CannotChangePrivileges); }

bool CZulEntitySetRightsCmdRep::Prepare() { return Entity().GetRights() != m_Value; }

void CZulEntitySetRightsCmdRep::Finish() {
  const CZulEntity entity = Entity();
  CZulEntityOIDRepWriteAccessor(entity)->m_Rights = m_Value;
  if (entity.GetScope() == Scope::Group) {
    CZulGroup(entity).UpdateSIDs();
  } else {
    CZulUser(entity).UpdateSID();
  }
  AnnounceChanged(entity);
}

// Taking a contact opens it to the entity and everyone, so a user who is no administrator may take only a contact
// that he may change himself.
void CZulEntitySetContactCmdRep::Check() const {
  RequireSelfOrAdministrator(Error::CannotChangePrivileges);
  if (m_Value == 0 || CZulSession::GetEffectiveUser(m_Target.lid).CanAdministrateEntities()) return;
  if (!CZulObject::FindObject(m_Target.lid, m_Value, /*mustExist=*/true).CanModify()) {
    throw CZulSecurityException(Error::NoModifyAccess);
  }
}

bool CZulEntitySetContactCmdRep::Prepare() {
  m_OldContact = CZulEntityOIDRepReadAccessor(Entity())->m_Contact.did;
  if (m_OldContact == m_Value) return false;
  RequireContact(m_Target.lid, m_Value);
  return true;
}

void CZulEntitySetContactCmdRep::Finish() {
  const CZulEntity entity = Entity();
  CZulEntityOIDRepWriteAccessor(entity)->m_Contact = OIDKey{entity.GetLocationID(), m_Value};
  AnnounceChanged(entity);
}

void CZulEntitySetContactCmdRep::Propagate() {
  if (!IsOwn()) return;
  const auto contact = [&](DID did) {
    return did == 0 ? CZulContact() : CZulContact(CZulOID::MakeOID(m_Target.lid, did, Scope::Contact));
  };
  TakeContact(Entity(), contact(m_Value), contact(m_OldContact));
}

void CZulEntitySetTimestampCmdRep::Execute(CZulODBCConnection& database) {
  Store<CZulODBCEntitySetTimestampStatement>(database);
}

void CZulEntitySetTimestampCmdRep::Finish() { Entity().SetLastModified(m_Timestamp); }

void CZulEntitySetTimestampCmdRep::Mirror() { CZulEntitySetTimestampCmd(Entity(), m_Timestamp).SendLocal(); }

void CZulEntityVerifyCmdRep::Execute(CZulODBCConnection& database) {
  Answer(database.Borrow<CZulODBCEntityVerifyStatement>().Fetch(m_LID, m_DID));
}

bool CZulEntityVerifyCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool direct) {
  if (!done || !direct) return done;
  const CZulServer server = CZulServer::FindServer(m_LID);
  if (server.IsNull()) return done;
  if (m_Exists) {
    CZulOID::MakeOID(m_LID, m_DID, m_Scope).SetLastModified(m_LastModified);
  } else {
    server.RemoveOID(m_DID);
  }
  return done;
}

CZulEntityDeleteLocalCmdRep::CZulEntityDeleteLocalCmdRep(const CZulEntity& entity)
    : m_LID(entity.GetLocationID()), m_DID(entity.GetDataID()) {}

// It needs the same right as any deletion.
bool CZulEntityDeleteLocalCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  if (m_DID == kAdministratorDID) throw CZulException(Error::CannotDeleteAdministrator);
  if (m_DID == kEveryoneDID) throw CZulException(Error::CannotDeleteEveryone);
  if (!CZulSession::GetEffectiveUser(m_LID).CanAdministrateEntities())
    throw CZulSecurityException(Error::CannotDeleteEntity);
  return true;
}

void CZulEntityDeleteLocalCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCEntityDeleteLocalStatement>().Execute(m_LID, m_DID);
}
