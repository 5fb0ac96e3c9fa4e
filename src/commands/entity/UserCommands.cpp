/*
 * Carries out the commands that store, replace, fetch and delete users and change their proxies.
 * In a changing command, Prepare refuses bad input and settles the target, Execute writes the rows
 * in one transaction, Finish brings the cached tables into line and announces the change, and
 * Mirror sends the same command once more with SendLocal. The steps share m_Target and the members
 * carried, some of which one step sets for a later one. Deletion takes two commands: the first
 * cuts the user's links and takes it out of the user table, the second deletes its row.
 */
#include "commands/entity/UserCommands.h"

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>

#include "commands/login/UserLoginCommands.h"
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

// The timestamp is the command's, not the one the user has. Without a default server the record's
// field stays as constructed.
CZulODBCUserRecord RowOf(const CZulUser& user, const CZulDateTime& timestamp) {
  const CZulUserOIDRepReadAccessor data(user);
  CZulODBCUserRecord row;
  row.oid = {Scope::User, user.GetLocationID(), user.GetDataID()};
  row.name = data->m_Name;
  row.rights = data->m_Rights;
  row.contactDID = data->m_Contact.did;
  row.timestamp = timestamp;
  row.defaultACL = data->m_DefaultACL.Encode();
  if (const CZulServer& server = data->m_DefaultRemoteServer; !server.IsNull()) {
    row.defaultServer = {server.GetLocationID(), server.GetDataID()};
  }
  row.remoteLoginAllowed = data->m_RemoteLoginAllowed;
  return row;
}

// The order matters: the user goes first and the proxy second, as the loading code reads them
// back. The scopes are dropped.
CZulODBCMembershipRecord Pair(const RecordedOID& user, const RecordedOID& other) {
  return {{user.lid, user.did}, {other.lid, other.did}};
}

// Opens no transaction of its own. Both callers have one open, so that the user's row and its
// proxies are committed together.
void InsertProxies(CZulODBCConnection& database, const CZulUser& user) {
  const RecordedOID key = RecordedOID::Of(user);
  const auto insert = database.Borrow<CZulODBCUserAddProxyStatement>();
  for (const CZulUser& proxy : user.GetProxies()) insert.TryInsert(Pair(key, RecordedOID::Of(proxy)));
}

/// The user even after it has left the user table.
CZulUser Stored(const RecordedOID& user) { return CZulUser(CZulOID::MakeOID(user.lid, user.did, Scope::User)); }

// Compares the DID alone, so the administrator of any server is refused, not just that of this
// one.
void RefuseAdministrator(const RecordedOID& user) {
  if (user.did == kAdministratorDID) throw CZulException(Error::CannotDeleteAdministrator);
}

/// The other users of the server whose default list has an entry of `user`.
CZulOIDListT<CZulUser> ListingUsers(const RecordedOID& user) {
  CZulOIDListT<CZulUser> listing;
  for (const CZulUser& other : CZulUserTable::GetUsers(CZulServer::FindServer(user.lid))) {
    if (other.GetDataID() == user.did) continue;
    // Both kinds of entry are asked for. A list that only denies the user something gives 0 for
    // permit, and would be missed by the first test alone.
    if (other.GetDefaultACL().GetAccess(CZulUser(user.MakeOID()), /*permit=*/true) != 0 ||
        other.GetDefaultACL().GetAccess(CZulUser(user.MakeOID()), /*permit=*/false) != 0) {
      listing.push_back(other);
    }
  }
  return listing;
}

/// Also a user that comes with its DID may not take the name of another.
void RefuseNamesake(const CZulUser& user) {
  if (user.IsNull()) throw CZulException(Error::InvalidUser);
  const CZulUser namesake = CZulUserTable::FindByName(user.GetName(), user.GetLocationID());
  // Finding the user itself is no clash, so a replace that keeps the name passes. A new user still
  // without a DID differs from whoever is found.
  if (!namesake.IsNull() && namesake != user) throw CZulException(Error::InvalidUserName);
}

}  // namespace

CZulUserInsertCmdRep::CZulUserInsertCmdRep(const CZulUser& user, const CZulDateTime& timestamp)
    : CZulCmdRepT(user, timestamp), m_User(user) {}

void CZulUserInsertCmdRep::Check() const { RequireAdministrator(Error::CannotCreateEntity); }

bool CZulUserInsertCmdRep::Prepare() {
  RefuseNamesake(m_User);
  // The contact is required only for a user of this server; one that comes from another server is
  // stored without this test.
  if (m_User.GetLocationID() == CZulServer::GetLocalLID())
    RequireContact(m_User.GetLocationID(), m_User.GetContact().GetDataID());
  // A DID that came with the user is kept. Otherwise the original one is used again if there is
  // one, and only then a new one assigned: DID 0 with original 1005 becomes 1005, DID 0 with
  // original 0 gets the next free number.
  if (m_User.GetDataID() == 0) {
    if (const DID original = m_User.GetOriginalDataID(); original != 0) {
      m_User.SetDataID(original);
    } else {
      m_User.AssignNextDID();
    }
  }
  // The target was taken when the DID could still be 0. It has to be taken again here, because
  // Reply sends its DID to the sender and Learn ignores a 0.
  m_Target = RecordedOID::Of(m_User);
  m_User.UpdateSID();
  return true;
}

void CZulUserInsertCmdRep::Execute(CZulODBCConnection& database) {
  Transaction transaction(database);
  database.Borrow<CZulODBCUserInsertStatement>().TryInsert(RowOf(m_User, m_Timestamp));
  InsertProxies(database, m_User);
  transaction.Commit();
}

void CZulUserInsertCmdRep::Finish() {
  CZulUserTable::AddUser(m_User);
  AnnounceInserted(m_User);
}

void CZulUserInsertCmdRep::Propagate() {
  if (IsOwn()) TakeContact(m_User, m_User.GetContact(), CZulContact());
}

// m_User has had its DID since Prepare, so the repeated command is not built from a user that
// still needs one, and it carries the same timestamp.
void CZulUserInsertCmdRep::Mirror() { CZulUserInsertCmd(m_User, m_Timestamp).SendLocal(); }

// Runs when a reply has been read. Without a user, or with DID 0, there is nothing to take over;
// otherwise the sender's user gets the DID and the timestamp that were stored.
void CZulUserInsertCmdRep::Learn() {
  if (m_User.IsNull() || m_Target.did == 0) return;
  m_User.SetDataID(m_Target.did);
  m_User.SetLastModified(m_Timestamp);
}

CZulLogEntry CZulUserInsertCmdRep::MakeLogEntry() const { return Recorded<CZulUserInsertCmdRep>(m_User); }

CZulUserReplaceCmdRep::CZulUserReplaceCmdRep(const CZulUser& user, const CZulDateTime& timestamp)
    : CZulCmdRepT(user, timestamp), m_User(user) {}

void CZulUserReplaceCmdRep::Check() const { RequireAdministrator(Error::CannotAlterEntity); }

bool CZulUserReplaceCmdRep::Prepare() {
  RefuseNamesake(m_User);
  return true;
}

// The row is updated, not written anew, so that the password stays.
void CZulUserReplaceCmdRep::Execute(CZulODBCConnection& database) {
  const CZulODBCUserRecord row = RowOf(m_User, m_Timestamp);
  Transaction transaction(database);
  const auto update = database.Borrow<CZulODBCUserReplaceStatement>();
  update.Execute(row.name, row.rights, row.contactDID, row.defaultACL, row.defaultServer, row.remoteLoginAllowed,
                 m_Timestamp, m_Target.lid, m_Target.did);
  // No row was changed, so the user is not stored yet and there is no password to keep: the whole
  // row is inserted.
  if (update.RowCount() == 0) database.Borrow<CZulODBCUserInsertStatement>().Execute(row);
  // Removing the old proxies first makes those no longer carried disappear. With A and B stored
  // and B and C carried, both old rows go, and then B and C are inserted.
  database.Borrow<CZulODBCUserRemoveUserProxiesStatement>().Execute(m_Target.lid, m_Target.did);
  InsertProxies(database, m_User);
  transaction.Commit();
}

void CZulUserReplaceCmdRep::Finish() {
  CZulUserTable::Update(m_User);
  m_User.UpdateSID();
  AnnounceChanged(m_User);
}

void CZulUserReplaceCmdRep::Mirror() { CZulUserReplaceCmd(m_User, m_Timestamp).SendLocal(); }

CZulUserFetchCmdRep::CZulUserFetchCmdRep(const CZulUser& user) : m_User(user) {}

void CZulUserFetchCmdRep::Execute(CZulODBCConnection& database) {
  const LID lid = m_User.GetLocationID();
  const DID did = m_User.GetDataID();
  const auto row = database.Borrow<CZulODBCUserFetchStatement>().Fetch(lid, did);
  // A row of another scope under these numbers counts as no user. The exception comes before the
  // user's data is touched, so a failed fetch leaves that as it was.
  if (!row || row->oid.scope != Scope::User) throw CZulException(Error::InvalidUser);
  auto* data = new CZulUserRep(row->name, row->rights, OIDKey{lid, row->contactDID});
  // This command is itself what gathers the data, so the accessor is told not to fetch. The new
  // data is attached first and filled in afterwards through `data`.
  CZulUserOIDRepWriteAccessor access(m_User, /*fetch=*/false);
  access.SetDataRep(data);
  data->m_DefaultACL = StoredDefaultACL(m_User, data->m_Name, row->defaultACL, /*intern=*/true);
  if (row->defaultServer.lid != 0) {
    data->m_DefaultRemoteServer.Rebind(
        CZulServer::FindServer(row->defaultServer.lid, row->defaultServer.did, /*throwIfMissing=*/false));
  }
  data->m_RemoteLoginAllowed = row->remoteLoginAllowed;
  // Groups are kept by DID alone, proxies by LID and DID.
  database.Borrow<CZulODBCUserGetGroupsStatement>().ForEachRow(
      lid, did, [data](const StoredKey& group) { data->m_Groups.Add(group.did); });
  database.Borrow<CZulODBCUserGetProxiesStatement>().ForEachRow(
      lid, did, [data](const StoredKey& proxy) { data->m_Proxies.Add(CZulUser(proxy.lid, proxy.did)); });
  m_User.SetLastModified(row->timestamp);
}

CZulUserPrepareForDeleteCmdRep::CZulUserPrepareForDeleteCmdRep(const CZulUser& user, DID successor,
                                                               const CZulDateTime& timestamp)
    : CZulCmdRepT(user, timestamp), m_Successor(successor) {
  // The scope matters because ListingUsers makes an OID from the target to look for it in the
  // default lists. Prepare sets it again.
  m_Target.scope = Scope::User;
}

void CZulUserPrepareForDeleteCmdRep::Check() const { RequireAdministrator(Error::CannotDeleteEntity); }

bool CZulUserPrepareForDeleteCmdRep::Prepare() {
  m_Target.scope = Scope::User;
  RefuseAdministrator(m_Target);
  User();
  // The successor is given by its DID only and looked up on the user's own server, so nothing can
  // pass to a user of another one.
  if (CZulUserTable::FindByOID(m_Target.lid, m_Successor).IsNull()) throw CZulException(Error::InvalidUser);
  // The user would otherwise inherit from itself, and its entries would go on naming it after the
  // deletion.
  if (m_Successor == m_Target.did) throw CZulSecurityException(Error::CannotDeleteEntity);
  return true;
}

// The rows of all that refers to the user go together.
void CZulUserPrepareForDeleteCmdRep::Execute(CZulODBCConnection& database) {
  const CZulUser gone = User();
  Transaction transaction(database);
  // The statement takes two keys and both are the user that leaves: target (5, 1001) gives (5,
  // 1001) and (5, 1001).
  database.Borrow<CZulODBCUserRemoveProxiesStatement>().Execute(Pair(m_Target, m_Target));
  database.Borrow<CZulODBCUserRemoveFromGroupsStatement>().Execute(m_Target.lid, m_Target.did);
  const auto store = database.Borrow<CZulODBCUserSetDefaultACLStatement>();
  // ListingUsers reads the cached default lists, so this must come before Finish takes the user
  // out of them. The changed rows get this command's timestamp.
  for (const CZulUser& other : ListingUsers(m_Target)) {
    CZulACL acl = other.GetDefaultACL();
    acl.RemoveACE(m_Target.did);
    store.Execute(acl.Encode(), m_Timestamp, other.GetLocationID(), other.GetDataID());
  }
  transaction.Commit();
}

// The others who lose the user as their proxy, or from their default list, are told too.
void CZulUserPrepareForDeleteCmdRep::Finish() {
  const CZulUser gone = User();
  for (const CZulGroup& group : gone.GetGroups()) UncacheMembership(group, gone);
  CZulUserTable::RemoveUser(gone);
  AnnounceChanged(gone);
  // Collected before the proxies are gone through, so that a user who loses both a proxy and a
  // default entry is told once: the loop over the proxies skips it and the last loop announces it.
  const CZulOIDListT<CZulUser> listing = CZulUserTable::RemoveFromAllDefaultACLs(gone);
  for (const CZulUser& other : CZulUserTable::RemoveProxyFromAllUsers(gone)) {
    if (!listing.contains(other)) CZulNotifyOIDData::NotifyEveryone(Notification::UserChanged, other);
  }
  for (const CZulUser& other : listing) AnnounceChanged(other);
}

// What the user owned passes to the successor.
void CZulUserPrepareForDeleteCmdRep::Propagate() {
  if (!IsOwn()) return;
  // Finish has taken the user out of the user table, so it is reached through its OID instead of a
  // lookup there.
  const CZulUser gone = Stored(m_Target);
  const CZulUser successor(m_Target.lid, m_Successor);
  CZulTypeTable::RemoveFromACLs(gone, successor);
  CZulBlobTable::RemoveFromACLs(gone, successor);
  if (const CZulServer server = CZulServer::FindServer(m_Target.lid); !server.IsNull()) {
    server.RemoveFromACLs(gone, successor);
  }
}

void CZulUserPrepareForDeleteCmdRep::Mirror() {
  CZulUserPrepareForDeleteCmd(User(), m_Successor, m_Timestamp).SendLocal();
}

// The successor's DID is the value recorded, as RecordValue in the header says.
CZulLogEntry CZulUserPrepareForDeleteCmdRep::MakeLogEntry() const {
  return Recorded<CZulUserPrepareForDeleteCmdRep>(m_Successor);
}

void CZulUserDeleteCmdRep::Check() const { RequireAdministrator(Error::CannotDeleteEntity); }

bool CZulUserDeleteCmdRep::Prepare() {
  m_Target.scope = Scope::User;
  RefuseAdministrator(m_Target);
  // The preparing command has already removed the user from the user table, so a lookup there
  // would miss it. False is returned if no such user is known by its OID either.
  return !Stored(m_Target).IsNull();
}

void CZulUserDeleteCmdRep::Execute(CZulODBCConnection& database) {
  Transaction transaction(database);
  database.Borrow<CZulODBCUserDeleteStatement>().Execute(m_Target.lid, m_Target.did);
  // Proxies and memberships went when the user was prepared. Removing them again along with the
  // row catches links stored since then.
  database.Borrow<CZulODBCUserRemoveProxiesStatement>().Execute(Pair(m_Target, m_Target));
  database.Borrow<CZulODBCUserRemoveFromGroupsStatement>().Execute(m_Target.lid, m_Target.did);
  transaction.Commit();
}

void CZulUserDeleteCmdRep::Finish() {
  const CZulUser gone = Stored(m_Target);
  // Read first, while the user still has its DID and data. Propagate needs it later, so Finish has
  // to run before it.
  m_Contact = CZulUserOIDRepReadAccessor(gone)->m_Contact.did;
  CZulUserTable::RemoveUser(gone);
  gone.SetDataID(0);
  CZulUserOIDRep::Of(gone).ReleaseACLs();
  AnnounceDeleted(gone);
}

void CZulUserDeleteCmdRep::Propagate() {
  // DID 0 means that the user had no contact. The contact is addressed by the user's own LID,
  // since only its DID was kept.
  if (IsOwn() && m_Contact != 0) ReleaseContact(CZulContact(CZulOID::MakeOID(m_Target.lid, m_Contact, Scope::Contact)));
}

void CZulUserDeleteCmdRep::Mirror() { CZulUserDeleteCmd(Stored(m_Target)).SendLocal(); }

CZulLogEntry CZulUserDeleteCmdRep::MakeLogEntry() const { return Recorded<CZulUserDeleteCmdRep>(); }

template <bool kAdd>
CZulUserProxyCmdRepT<kAdd>::CZulUserProxyCmdRepT(const CZulUser& user, const CZulUser& proxy,
                                                 const CZulDateTime& timestamp)
    : CZulCmdRepT<CZulUserProxyCmdRepT<kAdd>, CZulEntityCmdRep>(user, timestamp), m_Proxy(RecordedOID::Of(proxy)) {}

template <bool kAdd>
void CZulUserProxyCmdRepT<kAdd>::Check() const {
  // Users may change their own proxies, but even an administrator cannot name a proxy from another
  // server.
  this->RequireSelfOrAdministrator(Error::CannotChangeProxies);
  if (m_Proxy.lid != this->m_Target.lid) throw CZulSecurityException(Error::ForeignSecurity);
}

template <bool kAdd>
bool CZulUserProxyCmdRepT<kAdd>::Prepare() {
  const CZulUser user = this->User();
  const CZulUser proxy = CZulUserTable::FindByOID(m_Proxy.lid, m_Proxy.did);
  if (proxy.IsNull()) throw CZulException(Error::InvalidUser);
  // True only if something would change. An add passes when the proxy is not in the list yet, a
  // removal when it is; adding one that is there gives true != true, which is false.
  return user.GetProxies().contains(proxy) != kAdd;
}

template <bool kAdd>
void CZulUserProxyCmdRepT<kAdd>::Execute(CZulODBCConnection& database) {
  Transaction transaction(database);
  const CZulODBCMembershipRecord row = Pair(this->m_Target, m_Proxy);
  if constexpr (kAdd) {
    database.Borrow<CZulODBCUserAddProxyStatement>().TryInsert(row);
  } else {
    database.Borrow<CZulODBCUserRemoveProxyStatement>().Execute(row);
  }
  // Stored within the same transaction, so that the link and the user's timestamp cannot differ.
  // The `template` keyword is needed because the base class depends on `kAdd`.
  this->template Store<CZulODBCEntitySetTimestampStatement>(database);
  transaction.Commit();
}

template <bool kAdd>
void CZulUserProxyCmdRepT<kAdd>::Finish() {
  const CZulUser user = this->User();
  const CZulUser proxy(m_Proxy.MakeOID());
  // Only the cached list is changed here; the row was written in Execute.
  if constexpr (kAdd) {
    CZulUserOIDRepWriteAccessor(user)->m_Proxies.Add(proxy);
  } else {
    user.RemoveProxyInternal(proxy);
  }
  this->AnnounceChanged(user);
}

template <bool kAdd>
void CZulUserProxyCmdRepT<kAdd>::Mirror() {
  // Inside the template the bare class name means the current instance, so an add is repeated as
  // an add and a removal as a removal.
  CZulCmdT<CZulUserProxyCmdRepT>(this->User(), CZulUser(m_Proxy.MakeOID()), this->m_Timestamp).SendLocal();
}

template <bool kAdd>
CZulLogEntry CZulUserProxyCmdRepT<kAdd>::MakeLogEntry() const {
  return this->template Recorded<CZulUserProxyCmdRepT>(m_Proxy);
}

// Both instances are declared extern in the header, and code that uses them links against the
// definitions made here.
template class CZulUserProxyCmdRepT<true>;
template class CZulUserProxyCmdRepT<false>;
