/*
 * Finds, creates and deletes groups and keeps their membership in step with that of the users.
 * Lookups go through the group table, and changes are sent as commands to the group's server.
 * CacheMembership and UncacheMembership update both sides of the cached membership, the group's
 * list of users and the user's list of groups. Everyone is special throughout: its members are not
 * listed but are all users of its server, so adding and removing them does nothing and it cannot
 * be deleted.
 */
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulString.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>

#include "commands/entity/EntityCommands.h"
#include "commands/entity/GroupCommands.h"
#include "database/FirstRows.h"
#include "directory/CZulGroupRep.h"
#include "directory/CZulUserRep.h"
#include "directory/EntityTable.h"
#include "servers/ServerTables.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulGroup>::kClassInfo = Register("CZulListRep_CZulGroup");
template class CZulList<CZulGroup>;
template class CZulOIDListT<CZulGroup>;
template class CZulOIDReferenceT<CZulGroup>;

namespace {

// Verify is handed over as the check of whether a number still names an entity on its server.
const OIDKind kGroups = OIDKind::Of<CZulGroupOIDRep>({Scope::Group}, &CZulEntity::Verify);

CZulGroup HandleOn(CZulGroupOIDRep& rep) { return CZulGroup(CZulOID(&rep)); }

bool IsEveryone(const CZulGroup& group) { return group.GetDataID() == kEveryoneDID; }

}  // namespace

constinit const CZulGroup CZulGroup::NoGroup;

void CZulGroupOIDRep::Fetch() {
  // A deleted group is refused before any command goes out.
  if (IsDeleted()) throw CZulException(Error::InvalidGroup);
  CZulGroupFetchCmd(HandleOn(*this)).SendLocal();
}

void CZulGroupOIDRep::Delete() {
  const CZulGroup group = HandleOn(*this);
  if (IsEveryone(group)) throw CZulException(Error::CannotDeleteEveryone);
  // A group with DID 0 has not been stored, so there is nothing to delete on the server.
  if (IsDeleted() || GetDataID() == 0) throw CZulException(Error::InvalidGroup);
  // Has to come before the system user scope below, because it checks the rights of the real
  // caller.
  RevokeRights();
  // The caller, who may delete it, may have had that right from this very group.
  const CZulSystemUserScope systemUser;
  CZulGroupDeleteCmd(group).Send(GetLocationID());
}

void CZulGroupOIDRep::Undelete() { throw CZulException(Error::InvalidGroup); }

void CZulGroupOIDRep::Dump(CZulDump& dump) const {
  CZulEntityOIDRep::Dump(dump);
  if (dump.IsMinimum() || !HasData()) return;
  dump << brief << endl << indent << "User list: " << ListedUsers(CZulGroup(CZulOID(Self()))) << unindent << verbose;
}

// Returns a copy, so callers can walk it without holding the accessor while the list changes.
CZulDIDArrayRep zul::ListedUsers(const CZulGroup& group) { return CZulGroupOIDRepReadAccessor(group)->m_Users; }

// Records the membership on both sides. The SID is updated only if the user's list really changed,
// so repeating a known membership does not touch it.
void zul::CacheMembership(const CZulGroup& group, const CZulUser& user) {
  if (IsEveryone(group)) return;
  CZulGroupOIDRepWriteAccessor(group)->m_Users.Add(user.GetDataID());
  // The accessor lives only as long as the condition, so it is released before UpdateSID runs.
  if (CZulUserOIDRepWriteAccessor(user)->m_Groups.Add(group.GetDataID())) user.UpdateSID();
}

// The counterpart of CacheMembership: a user who was not listed as a member keeps the SID.
void zul::UncacheMembership(const CZulGroup& group, const CZulUser& user) {
  if (IsEveryone(group)) return;
  CZulGroupOIDRepWriteAccessor(group)->m_Users.Remove(user.GetDataID());
  if (CZulUserOIDRepWriteAccessor(user)->m_Groups.Remove(group.GetDataID())) user.UpdateSID();
}

CZulGroup::CZulGroup(const CZulServer& server, const CZulString& name, int32_t rights, const CZulContact& contact) {
  const LID lid = server.GetServerLID();
  // A name that already exists on the server gives a handle on that group; the rights and the
  // contact passed in are then ignored.
  if (const CZulGroup existing = CZulGroupTable::FindByName(name, lid); !existing.IsNull()) {
    Rebind(existing);
    return;
  }
  // Only the contact's DID is taken; its server is assumed to be that of the group.
  const OIDKey contactKey{lid, contact.IsNull() ? 0 : contact.GetDataID()};
  auto* rep = new CZulGroupOIDRep(server, Scope::Group, new CZulGroupRep(name, rights, contactKey));
  // The handle is bound before the command is sent, since the command is given this very group.
  Rebind(CZulOID(rep));
  CZulGroupInsertCmd(*this).Send(lid);
}

CZulGroup CZulGroup::Everyone(const CZulServer& server) { return CZulGroup(server.GetServerLID(), kEveryoneDID); }

CZulGroup CZulGroup::FindGroup(LID lid, DID did) { return CZulGroupTable::FindByOID(lid, did); }

CZulGroup CZulGroup::FindGroup(const CZulString& name, const CZulServer& server) {
  if (server.IsNull()) return NoGroup;
  // The tables of the server are copied before the search, which looks only at what is in the
  // table. The LID is then asked for without another fetch.
  CopyTablesOf(server);
  return CZulGroupTable::FindByName(name, server.GetServerLID(/*fetch=*/false));
}

CZulGroup CZulGroup::FindGroup(const CZulContact& contact) {
  if (contact.IsNull()) return NoGroup;
  // Walks all groups of the contact's server and returns the first match, so further groups with
  // the same contact are not seen.
  for (const CZulGroup& group : GetGroups(contact.GetServer())) {
    if (group.GetContact() == contact) return group;
  }
  return NoGroup;
}

CZulOIDListT<CZulGroup> CZulGroup::FindGroup(const CZulString& name) {
  return CZulOIDListT<CZulGroup>{FindGroup(name, CZulServer::LocalServer)};
}

CZulOIDListT<CZulGroup> CZulGroup::GetGroups() { return CZulGroupTable::GetGroups(); }

CZulOIDListT<CZulGroup> CZulGroup::GetGroups(const CZulServer& server) {
  CopyTablesOf(server);
  return CZulGroupTable::GetGroups(server);
}

// Users without a contact are left out, so the result can be shorter than the list of users.
CZulObjectListT<CZulContact> CZulGroup::GetUserContacts() const {
  CZulObjectListT<CZulContact> contacts;
  for (const CZulUser& user : GetUsers()) {
    if (const CZulContact contact = user.GetContact(); !contact.IsNull()) contacts.push_back(contact);
  }
  return contacts;
}

CZulOIDListT<CZulUser> CZulGroup::GetUsers() const {
  // Everyone keeps no list of its own, as CacheMembership skips it, so the users of the whole
  // server are returned.
  if (IsEveryone(*this)) return CZulUser::GetUsers(CZulServer::FindServer(GetLocationID()));
  CZulOIDListT<CZulUser> users;
  for (const DID did : ListedUsers(*this)) {
    // A listed DID that no longer leads to a user is skipped but stays in the list.
    if (const CZulUser user = CZulUserTable::FindByOID(GetLocationID(), did); !user.IsNull()) users.push_back(user);
  }
  return users;
}

void CZulGroup::AddUser(const CZulUser& user) const {
  if (IsEveryone(*this)) return;
  CZulGroupAddUserCmd(*this, user).Send(GetLocationID());
}

void CZulGroup::RemoveUser(const CZulUser& user) const {
  if (IsEveryone(*this)) return;
  CZulGroupRemoveUserCmd(*this, user).Send(GetLocationID());
}

// A copy is walked, so that a member who cannot be removed does not stop the others.
void CZulGroup::RemoveFromUsers() const {
  if (IsEveryone(*this)) return;
  for (const DID did : ListedUsers(*this)) {
    const CZulUser user = CZulUserTable::FindByOID(GetLocationID(), did);
    if (user.IsNull()) {
      // There is no user left to send a command about, so the stale number is only taken out of
      // the cached list.
      CZulGroupOIDRepWriteAccessor(*this)->m_Users.Remove(did);
    } else {
      RemoveUser(user);
    }
  }
}

void CZulGroup::UpdateSIDs() const {
  // For Everyone this reaches every user of the server, by way of GetUsers.
  for (const CZulUser& user : GetUsers()) user.UpdateSID();
}

void CZulGroup::NotifyChanged() const { CZulNotifyOIDData::NotifyEveryone(Notification::GroupChanged, *this); }

CZulString CZulGroup::GetDecoratedName() const { return IsNull() ? "G<NoGroup>" : CZulOID::GetDecoratedName(); }

bool CZulGroup::CanName(Scope scope) const { return scope == Scope::Group; }
