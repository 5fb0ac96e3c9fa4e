/*
 * Carries out the operations on user handles: finding, creating and deleting users, reading their
 * cached data, and working out what their groups add to rights and access checks. Creation,
 * deletion and proxy changes go out as commands to the user's server, while reads go through
 * accessors on the cached CZulUserRep. What is known about a user but not stored, such as the
 * session count, the verified flag, the SID and the remembered access lists, sits on
 * CZulUserOIDRep, guarded by atomics or by m_ACLMutex. A change to a user's group list must also
 * retire the SID, through UpdateSID or SetData.
 */
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulString.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulSession.h>

#include "commands/entity/GroupCommands.h"
#include "commands/entity/UserCommands.h"
#include "database/FirstRows.h"
#include "directory/AccessRules.h"
#include "directory/CZulGroupRep.h"
#include "directory/CZulUserRep.h"
#include "directory/EntityContacts.h"
#include "directory/EntityTable.h"
#include "servers/CZulGlobalData.h"
#include "servers/ServerTables.h"
#include "values/OIDTemplates.h"

using namespace zul;

// This specialization has to stand before the instantiations below, since C++ does not allow a
// member to be specialized after something has already instantiated it.
template <>
const CZulClassInfo CZulListRep<CZulUser>::kClassInfo = Register("CZulListRep_CZulUser");
template class CZulList<CZulUser>;
template class CZulOIDListT<CZulUser>;
template class CZulOIDReferenceT<CZulUser>;

namespace {

/// All but TakeOwnership and AdministrateEntities.
constexpr int32_t kMadeUserRights =
    CZulEntity::kAllRights & ~(CZulEntity::TakeOwnership | CZulEntity::AdministrateEntities);

const OIDKind kUsers = OIDKind::Of<CZulUserOIDRep>({Scope::User}, &CZulEntity::Verify);

CZulUser HandleOn(CZulUserOIDRep& rep) { return CZulUser(CZulOID(&rep)); }

/// The groups that the table knows of those that `user` lists, and then Everyone.
CZulOIDListT<CZulGroup> KnownGroups(const CZulUser& user) {
  CZulOIDListT<CZulGroup> groups;
  const LID lid = user.GetLocationID();
  for (const DID did : ListedGroups(user)) {
    // Everyone is skipped here and appended after the loop, so it comes out whether or not the
    // user lists it, and always last. A user who lists 12, Everyone and 15, where the table does
    // not know 15, yields 12 and Everyone.
    if (did == kEveryoneDID) continue;
    if (const CZulGroup group = CZulGroupTable::FindByOID(lid, did); !group.IsNull()) groups.push_back(group);
  }
  groups.push_back(CZulGroup(lid, kEveryoneDID));
  return groups;
}

/// The same by DID, without a handle for each: a decision worked out anew needs no more.
std::vector<DID> KnownGroupDIDs(const CZulUser& user) {
  std::vector<DID> dids;
  const LID lid = user.GetLocationID();
  for (const DID did : ListedGroups(user)) {
    if (did != kEveryoneDID && !CZulGroupTable::FindByOID(lid, did).IsNull()) dids.push_back(did);
  }
  // Must select the same groups as KnownGroups, or a check by masks would differ from a check by
  // CheckUserGroups.
  dids.push_back(kEveryoneDID);
  return dids;
}

/// The new user's default list, which is its own.
CZulACL OwnDefaultACL(const CZulUser& user, const CZulACL& given) {
  // NoACL means that the caller gave no list, so the user starts with a new one of its own. A
  // given list keeps its entries and changes owner.
  if (given == CZulACL::NoACL) return CZulACL(user, nullptr, /*intern=*/false);
  CZulACL acl = given;
  acl.SetOwner(user);
  return acl;
}

/// A new user, with its DID, so that its default list can name it.
CZulUser NewUser(CZulUserRep* data, const CZulServer& server) {
  // The handle takes over `data`, but the callers go on filling it through their raw pointer until
  // Insert sends the user.
  CZulUser user(CZulOID(new CZulUserOIDRep(server, Scope::User, data)));
  user.AssignNextDID();
  return user;
}

/// A user whom the server refuses is left without a DID.
void Insert(const CZulUser& user) {
  try {
    CZulUserInsertCmd(user).Send(user.GetLocationID());
  } catch (...) {
    // The DID was assigned before the server agreed. Resetting it to 0 keeps a refused user from
    // passing for a stored one, and the failure still reaches the caller.
    user.SetDataID(0);
    throw;
  }
}

}  // namespace

// With constinit it is initialized at compile time, so initializers of other static objects can
// already use it.
constinit const CZulUser CZulUser::Nobody;

// The reference does not keep the object alive, so the caller must hold a handle for as long as it
// uses the result.
CZulUserOIDRep& CZulUserOIDRep::Of(const CZulUser& user) {
  if (user.IsNull()) throw CZulException(Error::InvalidUser);
  return CheckedCast<CZulUserOIDRep>(user.GetOIDRep());
}

// Joins the user's own rights with those of its known groups by OR, so a group can add a right but
// not take one away. Own rights 0b001 and a group's 0b100 give 0b101. The final mask drops bits
// outside kAllRights.
int32_t CZulUserOIDRep::GetEffectiveRights() {
  const CZulUser user = HandleOn(*this);
  int32_t rights = CZulEntityOIDRep::GetEffectiveRights();
  for (const CZulGroup& group : KnownGroups(user)) rights |= group.GetRights();
  return rights & CZulEntity::kAllRights;
}

void CZulUserOIDRep::SetData(CZulRep* data) {
  CZulOIDRep::SetData(data);
  // Retired after the new data is in place. In the reverse order, a GetSID in between could give
  // out a fresh number that still stood for the old groups.
  m_SID.store(kNoSID);
}

void CZulUserOIDRep::Fetch() {
  if (IsDeleted()) throw CZulException(Error::InvalidUser);
  CZulUserFetchCmd(HandleOn(*this)).SendLocal();
}

// The refusals come before anything is changed or sent. They cover the administrator, a missing
// effective user, a user already deleted or never stored, and the deleter itself.
void CZulUserOIDRep::Delete() {
  const CZulUser user = HandleOn(*this);
  if (GetDataID() == kAdministratorDID) throw CZulException(Error::CannotDeleteAdministrator);
  const CZulUser deleter = CZulSession::GetEffectiveUser(GetLocationID());
  if (deleter.IsNull() || IsDeleted() || GetDataID() == 0) throw CZulException(Error::InvalidUser);
  // Whoever deletes takes over what the user owned, so nobody can delete themselves.
  if (deleter == user) throw CZulSecurityException(Error::CannotDeleteEntity);
  RevokeRights();
  // Preparation runs while the user still exists and carries the DID of the deleter, who takes
  // over. If it throws, the delete command is not sent.
  CZulUserPrepareForDeleteCmd(user, deleter.GetDataID()).Send(GetLocationID());
  CZulUserDeleteCmd(user).Send(GetLocationID());
}

void CZulUserOIDRep::Undelete() { throw CZulException(Error::InvalidUser); }

int CZulUserOIDRep::get_size() const {
  int size = CZulOIDRep::get_size();
  // Other threads may add lists through AddACL meanwhile, so the walk needs the lock.
  const CZulReadLock lock(m_ACLMutex);
  for (const CZulACL& acl : m_ACLs) size += acl.get_size();
  return size;
}

void CZulUserOIDRep::Dump(CZulDump& dump) const {
  CZulEntityOIDRep::Dump(dump);
  if (dump.IsMinimum() || !HasData()) return;
  // Dumping must not cause a fetch, so a user without cached data has already returned above with
  // the entity part alone.
  const CZulUserOIDRepReadAccessor data(Self(), /*fetch=*/false);
  dump << brief << "Default ACL: " << data->m_DefaultACL << " Default Remote Server: " << data->m_DefaultRemoteServer
       << endl
       << indent << "Group list: " << data->m_Groups << unindent << verbose;
}

void CZulUserOIDRep::ReleaseACLs() {
  const CZulWriteLock lock(m_ACLMutex);
  m_ACLs.clear();
}

CZulDIDArrayRep zul::ListedGroups(const CZulUser& user) { return CZulUserOIDRepReadAccessor(user)->m_Groups; }

CZulACL zul::StoredDefaultACL(const CZulUser& user, const CZulString& name, std::string_view text, bool intern) {
  try {
    return CZulACL::MakeACL(user, text, intern);
  } catch (const CZulException& failure) {
    // Damaged text is the one failure that is absorbed. Others are passed on, since an empty list
    // would hide their cause.
    if (failure.GetType() != Error::StreamRead) throw;
    CZulManagerClientDump() << brief << "The stored default access list of the user " << name.View() << " (DID "
                            << user.GetDataID() << ") is damaged and is read as an empty list." << endl;
    return CZulACL::MakeACL(user, {}, intern);
  }
}

// Binds to the existing user if the server already has one of that name, and then ignores the
// remaining arguments. Otherwise it builds the data, assigns a DID, completes the default list and
// inserts the user, in that order, because the list names its owner by that DID.
CZulUser::CZulUser(const CZulServer& server, const CZulString& name, int32_t rights, const CZulContact& contact,
                   const CZulServer& defaultRemoteServer, const CZulACL& defaultACL) {
  const LID lid = server.GetServerLID();
  if (const CZulUser existing = CZulUserTable::FindByName(name, lid); !existing.IsNull()) {
    Rebind(existing);
    return;
  }
  auto* data = new CZulUserRep(name, rights, OIDKey{lid, contact.IsNull() ? 0 : contact.GetDataID()});
  data->m_DefaultRemoteServer.Rebind(defaultRemoteServer);
  const CZulUser user = NewUser(data, server);
  data->m_DefaultACL = OwnDefaultACL(user, defaultACL);
  Insert(user);
  Rebind(user);
  // A default remote server takes precedence over `contact`: the home contact is then that of the
  // session's real user there, and if there is no such user, none is set. SetHomeContact does
  // nothing for a user without a contact.
  if (!defaultRemoteServer.IsNull()) {
    const CZulUser remote = CZulSession::GetRealUser(defaultRemoteServer);
    if (!remote.IsNull()) SetHomeContact(remote.GetContact());
  } else if (!contact.IsNull()) {
    SetHomeContact(contact);
  }
}

// Unlike the constructor, this raises InvalidUserName for a name already in use unless
// `orExisting` is set. The new user gets kMadeUserRights, may log in remotely, and has a default
// list that lets everyone read and the user do everything.
CZulUser CZulUser::MakeUser(const CZulServer& server, const CZulString& name, bool orExisting) {
  const LID lid = server.GetServerLID();
  if (CZulUser existing = CZulUserTable::FindByName(name, lid); !existing.IsNull()) {
    if (orExisting) return existing;
    throw CZulException(Error::InvalidUserName);
  }
  auto* data = new CZulUserRep(name, kMadeUserRights, OIDKey{lid, 0});
  data->m_RemoteLoginAllowed = true;
  CZulUser user = NewUser(data, server);
  CZulACL acl(user, nullptr, /*intern=*/false);
  acl.PermitRead(CZulGroup::Everyone(server));
  acl.SetAccess(user, /*permit=*/true, CZulACE::kAllAccess);
  data->m_DefaultACL = acl;
  Insert(user);
  // The contact is made after the insert, so a refused user leaves no contact behind, and the
  // contact's access list can name a stored owner.
  user.SetContact(NewContactFor(user, server, name));
  return user;
}

CZulUser CZulUser::Administrator(const CZulServer& server) {
  return CZulUser(server.GetServerLID(), kAdministratorDID);
}

CZulUser CZulUser::FindUser(LID lid, DID did) { return CZulUserTable::FindByOID(lid, did); }

CZulUser CZulUser::FindUser(const CZulString& name, const CZulServer& server) {
  if (server.IsNull()) return Nobody;
  // The lookup below searches the cached table, so the server's tables have to be copied first.
  CopyTablesOf(server);
  return CZulUserTable::FindByName(name, server.GetServerLID(/*fetch=*/false));
}

CZulUser CZulUser::FindUser(const CZulContact& contact) {
  // Without this check, a null contact could match a user who has no contact.
  if (contact.IsNull()) return Nobody;
  for (const CZulUser& user : GetUsers()) {
    if (user.GetContact() == contact) return user;
  }
  return Nobody;
}

CZulOIDListT<CZulUser> CZulUser::FindUser(const CZulString& name) {
  return CZulOIDListT<CZulUser>{FindUser(name, CZulServer::LocalServer)};
}

CZulOIDListT<CZulUser> CZulUser::GetUsers() { return CZulUserTable::GetUsers(); }

CZulOIDListT<CZulUser> CZulUser::GetUsers(const CZulServer& server) {
  CopyTablesOf(server);
  return CZulUserTable::GetUsers(server);
}

// The result includes Everyone even where the user does not list it. Nobody has no groups at all.
CZulOIDListT<CZulGroup> CZulUser::GetGroups() const {
  if (IsNull()) return {};
  return KnownGroups(*this);
}

// A copy is walked, so that a group that cannot be left does not stop the others.
void CZulUser::RemoveFromGroups() const {
  if (IsNull()) throw CZulException(Error::InvalidUser);
  for (const DID did : ListedGroups(*this)) {
    // Everyone and groups the table does not know cannot be left through RemoveUser, so their DIDs
    // are just struck from the cached list. The temporary write accessor is gone before UpdateSID
    // runs, which is called only if something was removed.
    const CZulGroup group = did == kEveryoneDID ? CZulGroup::NoGroup : CZulGroupTable::FindByOID(GetLocationID(), did);
    if (group.IsNull()) {
      if (CZulUserOIDRepWriteAccessor(*this)->m_Groups.Remove(did)) UpdateSID();
    } else {
      group.RemoveUser(*this);
    }
  }
}

CZulOIDListT<CZulUser> CZulUser::GetProxies() const {
  CZulOIDListT<CZulUser> proxies;
  if (IsNull()) return proxies;
  // The accessor lives until the return, so the set cannot change during the walk. The caller gets
  // a list of its own.
  const CZulUserOIDRepReadAccessor data(*this);
  for (const CZulUser& proxy : data->m_Proxies) proxies.push_back(proxy);
  return proxies;
}

void CZulUser::AddProxy(const CZulUser& proxy) const {
  if (IsNull() || proxy.IsNull()) throw CZulException(Error::InvalidUser);
  // Both users must belong to the same server, as the command goes to that one server. The cached
  // set is not touched here.
  if (proxy.GetLocationID() != GetLocationID()) throw CZulSecurityException(Error::ForeignSecurity);
  CZulUserAddProxyCmd(*this, proxy).Send(GetLocationID());
}

void CZulUser::RemoveProxy(const CZulUser& proxy) const {
  if (IsNull() || proxy.IsNull()) throw CZulException(Error::InvalidUser);
  if (proxy.GetLocationID() != GetLocationID()) throw CZulSecurityException(Error::ForeignSecurity);
  CZulUserRemoveProxyCmd(*this, proxy).Send(GetLocationID());
}

// Tells whether `other` may act as this user, not the reverse. The equality test comes first, so a
// user can always act as itself, and Nobody as Nobody.
bool CZulUser::CanProxy(const CZulUser& other) const {
  if (other == *this) return true;
  if (IsNull() || other.IsNull()) return false;
  return CZulUserOIDRepReadAccessor(*this)->m_Proxies.Contains(other);
}

// Answers the reverse of GetProxies by asking the other users of the server. If A lists B as a
// proxy, the result for B is B followed by A. Its cost grows with the number of users.
CZulOIDListT<CZulUser> CZulUser::GetProxiableUsers() const {
  CZulOIDListT<CZulUser> users;
  if (IsNull()) return users;
  users.push_back(*this);
  for (const CZulUser& user : GetUsers(CZulServer::FindServer(GetLocationID()))) {
    if (user != *this && user.CanProxy(*this)) users.push_back(user);
  }
  return users;
}

// The stored list may lack its owner; the copy has it, and the stored one stays as it is.
CZulContact CZulUser::GetHomeContact() const {
  const CZulContact contact = GetContact();
  if (contact.IsNull()) return {};
  const CZulContact home = contact.GetHomeContact();
  // A contact without a home contact stands in for it.
  return home.IsNull() ? contact : home;
}

void CZulUser::SetHomeContact(const CZulContact& home) const {
  if (const CZulContact contact = GetContact(); !contact.IsNull()) contact.SetHomeContact(home);
}

CZulACL CZulUser::GetDefaultACL() const {
  if (IsNull()) return CZulACL::NoACL;
  CZulACL acl = CZulUserOIDRepReadAccessor(*this)->m_DefaultACL;
  // The owner may be missing in stored data, and new objects need a list that names the right one.
  if (acl.GetOwner() != *this) acl.SetOwner(*this);
  return acl;
}

CZulServer CZulUser::GetDefaultRemoteServer() const {
  if (IsNull()) return CZulServer::NoServer;
  const CZulServer server = CZulUserOIDRepReadAccessor(*this)->m_DefaultRemoteServer;
  // A default server that has since been deleted reads as none.
  return server.IsNull() || server.IsDeleted() ? CZulServer::NoServer : server;
}

bool CZulUser::GetRemoteLoginAllowed() const {
  if (IsNull()) return false;
  return CZulUserOIDRepReadAccessor(*this)->m_RemoteLoginAllowed;
}

// A user counts as verified once marked so, or while a session refers to it and it is not set to
// prompt.
bool CZulUser::IsVerified() const {
  if (IsNull()) return false;
  const CZulUserOIDRep& rep = CZulUserOIDRep::Of(*this);
  if (rep.m_Verified.load()) return true;
  return rep.m_SessionReferences.load() != 0 && !GetPromptForVerification();
}

void CZulUser::AddSessionRef() const {
  if (!IsNull()) ++CZulUserOIDRep::Of(*this).m_SessionReferences;
}

// Each call must match an earlier AddSessionRef. The count is unsigned, so one call too many would
// wrap it to 4294967295 and make the user look in use. When the last session goes, the
// verification lapses with it.
void CZulUser::RemoveSessionRef() const {
  if (IsNull()) return;
  CZulUserOIDRep& rep = CZulUserOIDRep::Of(*this);
  if (--rep.m_SessionReferences == 0) rep.m_Verified.store(false);
}

void CZulUser::NotifyChanged() const { CZulNotifyOIDData::NotifyEveryone(Notification::UserChanged, *this); }

CZulString CZulUser::GetDecoratedName() const { return IsNull() ? "U<Nobody>" : CZulOID::GetDecoratedName(); }

int CZulUser::GetSID() const {
  if (IsNull()) return CZulUserOIDRep::kNoSID;
  CZulUserOIDRep& rep = CZulUserOIDRep::Of(*this);
  int32_t sid = rep.m_SID.load(std::memory_order_acquire);
  if (sid == CZulUserOIDRep::kNoSID) {
    int32_t fresh = CZulGlobalData::NextSID();
    // Several threads may find no SID at once, but one exchange wins. If one stores 7 while
    // another has drawn 8, the failed exchange loads 7 into `sid`, both return 7, and 8 goes
    // unused.
    sid = rep.m_SID.compare_exchange_strong(sid, fresh) ? fresh : sid;
  }
  return sid;
}

// Draws the next number at once, whereas SetData resets to kNoSID and leaves the drawing to
// GetSID.
void CZulUser::UpdateSID() const {
  if (!IsNull()) CZulUserOIDRep::Of(*this).m_SID.store(CZulGlobalData::NextSID(), std::memory_order_release);
}

// A denial by one group ends the search and outweighs permissions found before it. Groups
// answering Permitted, nothing, Denied give Denied. The incoming `state` is returned where no
// group decides.
CZulACE::AccessState CZulUser::CheckUserGroups(CZulACE::AccessState state, CZulACE::AccessType type,
                                               const CZulACL* acl) const {
  if (IsNull() || !acl) return state;
  for (const CZulGroup& group : KnownGroups(*this)) {
    const CZulACE::AccessState found = acl->CheckEntityIterator(group, type);
    if (found == CZulACE::Denied) return found;
    if (found == CZulACE::Permitted) state = found;
  }
  return state;
}

void CZulUser::CacheUserGroupsPermissions(uint8_t& permit, uint8_t& deny, const CZulACL& acl) const {
  if (IsNull()) return;
  // The user is passed as 0, so the masks are gathered for the groups, with Everyone among them.
  GatherMasks(acl, /*user=*/0, KnownGroupDIDs(*this), permit, deny);
}

// Returns the remembered list that matches `acl`, not the argument itself, or NoACL if there is
// none.
CZulACL CZulUser::FindACL(const CZulACL& acl) const {
  if (IsNull()) return CZulACL::NoACL;
  const CZulUserOIDRep& rep = CZulUserOIDRep::Of(*this);
  const CZulReadLock lock(rep.m_ACLMutex);
  const auto found = rep.m_ACLs.find(acl);
  return found == rep.m_ACLs.end() ? CZulACL::NoACL : *found;
}

void CZulUser::AddACL(const CZulACL& acl) const {
  if (IsNull()) return;
  CZulUserOIDRep& rep = CZulUserOIDRep::Of(*this);
  const CZulWriteLock lock(rep.m_ACLMutex);
  rep.m_ACLs.insert(acl);
}

bool CZulUser::RemoveFromDefaultACL(const CZulUser& other) const {
  if (IsNull()) return false;
  return CZulUserOIDRepWriteAccessor(*this)->m_DefaultACL.RemoveACE(other.GetDataID());
}

// Changes the cached set alone, whereas RemoveProxy sends a command to the server.
bool CZulUser::RemoveProxyInternal(const CZulUser& proxy) const {
  if (IsNull()) return false;
  return CZulUserOIDRepWriteAccessor(*this)->m_Proxies.Remove(proxy);
}

bool CZulUser::CanName(Scope scope) const { return scope == Scope::User; }
