#include "commands/entity/GroupCommands.h"

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/servers/CZulServer.h>

#include "database/FirstRows.h"
#include "database/statements/EntityStatements.h"
#include "directory/CZulGroupRep.h"
#include "directory/CZulUserRep.h"
#include "directory/EntityContacts.h"
#include "directory/EntityLogEntries.h"
#include "directory/EntityTable.h"
#include "servers/CZulBlobTable.h"
#include "types/CZulTypeTable.h"

using namespace zul;

namespace {

CZulODBCEntityRecord RowOf(const CZulGroup& group, const CZulDateTime& timestamp) {
  const CZulGroupOIDRepReadAccessor data(group);
  CZulODBCEntityRecord row;
  row.oid = {Scope::Group, group.GetLocationID(), group.GetDataID()};
  row.name = data->m_Name;
  row.rights = data->m_Rights;
  row.contactDID = data->m_Contact.did;
  row.timestamp = timestamp;
  return row;
}

CZulODBCMembershipRecord Membership(const RecordedOID& group, DID user) {
  return {{group.lid, group.did}, {group.lid, user}};
}

void InsertRows(CZulODBCConnection& database, const CZulGroup& group, const CZulDateTime& timestamp) {
  database.Borrow<CZulODBCGroupInsertStatement>().TryInsert(RowOf(group, timestamp));
  const RecordedOID key = RecordedOID::Of(group);
  const auto insert = database.Borrow<CZulODBCGroupAddUserStatement>();
  for (const DID user : ListedUsers(group)) insert.TryInsert(Membership(key, user));
}

/// Also a group that comes with its DID may not take the name of another.
void RefuseNamesake(const CZulGroup& group) {
  if (group.IsNull()) throw CZulException(Error::InvalidGroup);
  const CZulGroup namesake = CZulGroupTable::FindByName(group.GetName(), group.GetLocationID());
  if (!namesake.IsNull() && namesake != group) throw CZulException(Error::InvalidGroupName);
}

}  // namespace

CZulGroupInsertCmdRep::CZulGroupInsertCmdRep(const CZulGroup& group, const CZulDateTime& timestamp)
    : CZulCmdRepT(group, timestamp), m_Group(group) {}

void CZulGroupInsertCmdRep::Check() const { RequireAdministrator(Error::CannotCreateEntity); }

bool CZulGroupInsertCmdRep::Prepare() {
  RefuseNamesake(m_Group);
  if (m_Group.GetLocationID() == CZulServer::GetLocalLID())
    RequireContact(m_Group.GetLocationID(), m_Group.GetContact().GetDataID());
  if (m_Group.GetDataID() == 0) {
    if (const DID original = m_Group.GetOriginalDataID(); original != 0) {
      m_Group.SetDataID(original);
    } else {
      m_Group.AssignNextDID();
    }
  }
  m_Target = RecordedOID::Of(m_Group);
  return true;
}

void CZulGroupInsertCmdRep::Execute(CZulODBCConnection& database) {
  Transaction transaction(database);
  InsertRows(database, m_Group, m_Timestamp);
  transaction.Commit();
}

void CZulGroupInsertCmdRep::Finish() {
  CZulGroupTable::AddGroup(m_Group);
  AnnounceInserted(m_Group);
}

void CZulGroupInsertCmdRep::Propagate() {
  if (IsOwn()) TakeContact(m_Group, m_Group.GetContact(), CZulContact());
}

void CZulGroupInsertCmdRep::Mirror() { CZulGroupInsertCmd(m_Group, m_Timestamp).SendLocal(); }

void CZulGroupInsertCmdRep::Learn() {
  if (m_Group.IsNull() || m_Target.did == 0) return;
  m_Group.SetDataID(m_Target.did);
  m_Group.SetLastModified(m_Timestamp);
}

CZulLogEntry CZulGroupInsertCmdRep::MakeLogEntry() const { return Recorded<CZulGroupInsertCmdRep>(m_Group); }

CZulGroupReplaceCmdRep::CZulGroupReplaceCmdRep(const CZulGroup& group, const CZulDateTime& timestamp)
    : CZulCmdRepT(group, timestamp), m_Group(group) {}

void CZulGroupReplaceCmdRep::Check() const { RequireAdministrator(Error::CannotAlterEntity); }

bool CZulGroupReplaceCmdRep::Prepare() {
  RefuseNamesake(m_Group);
  return true;
}

void CZulGroupReplaceCmdRep::Execute(CZulODBCConnection& database) {
  Transaction transaction(database);
  database.Borrow<CZulODBCGroupRemoveUsersStatement>().Execute(m_Target.lid, m_Target.did);
  database.Borrow<CZulODBCGroupDeleteStatement>().Execute(m_Target.lid, m_Target.did);
  InsertRows(database, m_Group, m_Timestamp);
  transaction.Commit();
}

void CZulGroupReplaceCmdRep::Finish() {
  CZulGroupTable::Update(m_Group);
  AnnounceChanged(m_Group);
}

void CZulGroupReplaceCmdRep::Mirror() { CZulGroupReplaceCmd(m_Group, m_Timestamp).SendLocal(); }

CZulGroupFetchCmdRep::CZulGroupFetchCmdRep(const CZulGroup& group) : m_Group(group) {}

void CZulGroupFetchCmdRep::Execute(CZulODBCConnection& database) {
  const LID lid = m_Group.GetLocationID();
  const DID did = m_Group.GetDataID();
  const auto row = database.Borrow<CZulODBCGroupFetchStatement>().Fetch(lid, did);
  if (!row || row->oid.scope != Scope::Group) throw CZulException(Error::InvalidGroup);
  auto* data = new CZulGroupRep(row->name, row->rights, OIDKey{lid, row->contactDID});
  database.Borrow<CZulODBCGroupGetUsersStatement>().ForEachRow(
      lid, did, [data](const StoredKey& user) { data->m_Users.Add(user.did); });
  CZulGroupOIDRepWriteAccessor(m_Group, /*fetch=*/false).SetDataRep(data);
  m_Group.SetLastModified(row->timestamp);
}

void CZulGroupDeleteCmdRep::Check() const { RequireAdministrator(Error::CannotDeleteEntity); }

bool CZulGroupDeleteCmdRep::Prepare() {
  if (m_Target.did == kEveryoneDID) throw CZulException(Error::CannotDeleteEveryone);
  Group();
  return true;
}

void CZulGroupDeleteCmdRep::Execute(CZulODBCConnection& database) {
  Transaction transaction(database);
  database.Borrow<CZulODBCGroupRemoveUsersStatement>().Execute(m_Target.lid, m_Target.did);
  database.Borrow<CZulODBCGroupDeleteStatement>().Execute(m_Target.lid, m_Target.did);
  transaction.Commit();
}

void CZulGroupDeleteCmdRep::Finish() {
  const CZulGroup group = Group();
  CZulGroupTable::RemoveGroup(group);
  for (const DID did : ListedUsers(group)) {
    if (const CZulUser user = CZulUserTable::FindByOID(m_Target.lid, did); !user.IsNull()) {
      UncacheMembership(group, user);
    }
  }
  CZulGroupOIDRepWriteAccessor(group)->m_Users.Clear();
}

// The group keeps its DID until it has left the access lists of the types and objects.
void CZulGroupDeleteCmdRep::Propagate() {
  const CZulGroup group(CZulOID::MakeOID(m_Target.lid, m_Target.did, Scope::Group));
  if (IsOwn()) {
    CZulTypeTable::RemoveFromACLs(group, CZulUser::Nobody);
    CZulBlobTable::RemoveFromACLs(group, CZulUser::Nobody);
    if (const CZulServer server = CZulServer::FindServer(m_Target.lid); !server.IsNull()) {
      server.RemoveFromACLs(group, CZulUser::Nobody);
    }
    ReleaseContact(group.GetContact());
  }
  group.SetDataID(0);
  AnnounceDeleted(group);
}

void CZulGroupDeleteCmdRep::Mirror() { CZulGroupDeleteCmd(Group()).SendLocal(); }

CZulLogEntry CZulGroupDeleteCmdRep::MakeLogEntry() const { return Recorded<CZulGroupDeleteCmdRep>(); }

template <bool kAdd>
CZulGroupMemberCmdRepT<kAdd>::CZulGroupMemberCmdRepT(const CZulGroup& group, const CZulUser& user)
    : CZulCmdRepT<CZulGroupMemberCmdRepT<kAdd>, CZulEntityCmdRep>(group), m_User(RecordedOID::Of(user)) {}

template <bool kAdd>
void CZulGroupMemberCmdRepT<kAdd>::Check() const {
  this->RequireAdministrator(kAdd ? Error::CannotAddToGroup : Error::CannotRemoveFromGroup);
  if (m_User.lid != this->m_Target.lid) throw CZulSecurityException(Error::ForeignSecurity);
}

template <bool kAdd>
bool CZulGroupMemberCmdRepT<kAdd>::Prepare() {
  const CZulGroup group = this->Group();
  if (CZulUserTable::FindByOID(m_User.lid, m_User.did).IsNull()) throw CZulException(Error::InvalidUser);
  if (group.GetDataID() == kEveryoneDID) return false;
  return ListedUsers(group).Contains(m_User.did) != kAdd;
}

template <bool kAdd>
void CZulGroupMemberCmdRepT<kAdd>::Execute(CZulODBCConnection& database) {
  Transaction transaction(database);
  const CZulODBCMembershipRecord row = Membership(this->m_Target, m_User.did);
  if constexpr (kAdd) {
    database.Borrow<CZulODBCGroupAddUserStatement>().TryInsert(row);
  } else {
    database.Borrow<CZulODBCGroupRemoveUserStatement>().Execute(row);
  }
  this->template Store<CZulODBCEntitySetTimestampStatement>(database);
  transaction.Commit();
}

template <bool kAdd>
void CZulGroupMemberCmdRepT<kAdd>::Finish() {
  const CZulGroup group = this->Group();
  const CZulUser user = CZulUserTable::FindByOID(m_User.lid, m_User.did);
  if constexpr (kAdd) {
    CacheMembership(group, user);
  } else {
    UncacheMembership(group, user);
  }
  this->AnnounceChanged(group);
}

template <bool kAdd>
void CZulGroupMemberCmdRepT<kAdd>::Mirror() {
  CZulCmdT<CZulGroupMemberCmdRepT>(this->Group(), CZulUser(m_User.MakeOID())).SendLocal();
}

template <bool kAdd>
CZulLogEntry CZulGroupMemberCmdRepT<kAdd>::MakeLogEntry() const {
  return this->template Recorded<CZulGroupMemberCmdRepT>(m_User);
}

template class CZulGroupMemberCmdRepT<true>;
template class CZulGroupMemberCmdRepT<false>;
