#include "commands/server/TableSyncCommands.h"

#include <chrono>
#include <unordered_set>
#include <utility>
#include <vector>

#include <zul/directory/CZulACE.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulSession.h>

#include "commands/entity/GroupCommands.h"
#include "commands/entity/UserCommands.h"
#include "commands/server/CZulServerCmdRep.h"
#include "commands/server/LimitCommands.h"
#include "commands/type/TypeCommands.h"
#include "database/FirstRows.h"
#include "directory/CZulGroupRep.h"
#include "directory/CZulUserRep.h"
#include "directory/EntityTable.h"
#include "servers/CZulCommandLog.h"
#include "servers/SessionStore.h"
#include "types/CZulTypeTable.h"

using namespace zul;

namespace {

using DIDSet = std::unordered_set<DID>;

DIDSet SetOf(const CZulList<DID>& dids) { return {dids.begin(), dids.end()}; }

/// The DIDs of `left` that `right` lacks, in the order of `left`.
CZulList<DID> Minus(const CZulList<DID>& left, const DIDSet& right) {
  CZulList<DID> rest;
  for (const DID did : left) {
    if (!right.contains(did)) rest.push_back(did);
  }
  return rest;
}

/// In whole seconds, and including the second of the mark: a change made in the second in which the last answer was
/// given may have come after it.
bool ChangedSince(const CZulDateTime& time, const CZulDateTime& mark) {
  if (mark.IsNull()) return true;
  if (time.IsNull()) return false;
  return static_cast<std::chrono::sys_seconds>(time) >= static_cast<std::chrono::sys_seconds>(mark);
}

/// What the owner has of one kind, compared with the copy's DIDs. What the copy lacks comes whole, whatever its stamp:
/// one that comes back from its deletion keeps the stamp that it had.
template <class Item>
void Compare(const CZulOIDListT<Item>& own, const CZulDateTime& mark, const CZulList<DID>& copied,
             CZulOIDListT<Item>& changed, CZulList<DID>& deleted, CZulList<DID>& added) {
  const DIDSet held = SetOf(copied);
  CZulList<DID> all;
  for (const Item& item : own) {
    const DID did = item.GetDataID();
    all.push_back(did);
    if (!held.contains(did) || ChangedSince(item.GetLastModified(/*fetch=*/true), mark)) changed.push_back(item);
  }
  deleted = Minus(copied, SetOf(all));
  added = Minus(all, held);
}

/// Runs one item's commands. A failure ends that item only, and is remembered.
template <class Step>
void Attempt(bool& allApplied, Step step) {
  try {
    step();
  } catch (const CZulException&) {
    allApplied = false;
  }
}

/// Takes one table of the answer from the server `lid`: deletes the rows that are gone, unless `keepMissing`, then
/// inserts the new ones and replaces the others. Only the answering server's own things are taken; anything else it
/// sends is ignored.
template <class Table, class DeleteCmd, class InsertCmd, class ReplaceCmd, class Item>
void ApplyTable(LID lid, const CZulList<DID>& deleted, const CZulList<DID>& added, const CZulOIDListT<Item>& items,
                bool keepMissing, bool& allApplied) {
  for (const DID did : keepMissing ? CZulList<DID>() : deleted) {
    const Item item = Table::FindByOID(lid, did);
    if (!item.IsNull()) Attempt(allApplied, [&] { DeleteCmd(item).SendLocal(); });
  }
  const DIDSet newItems = SetOf(added);
  for (const Item& item : items) {
    if (item.IsNull() || item.GetLocationID() != lid) continue;
    Attempt(allApplied, [&] {
      if (newItems.contains(item.GetDataID())) {
        InsertCmd(item, item.GetLastModified(/*fetch=*/true)).SendLocal();
      } else {
        ReplaceCmd(item, item.GetLastModified(/*fetch=*/true)).SendLocal();
      }
    });
  }
}

/// A user's own list of groups follows the lists of members of the groups that came, and of those that are gone.
void FollowMembers(LID lid, const CZulOIDListT<CZulGroup>& changed, const CZulList<DID>& deleted) {
  std::vector<std::pair<DID, DIDSet>> members;
  for (const CZulGroup& group : changed) {
    if (group.IsNull() || group.GetLocationID() != lid || group.GetDataID() == kEveryoneDID) continue;
    const CZulGroupOIDRepReadAccessor data(group);
    members.emplace_back(group.GetDataID(), DIDSet(data->m_Users.begin(), data->m_Users.end()));
  }
  for (const DID did : deleted) members.emplace_back(did, DIDSet{});
  if (members.empty()) return;
  for (const CZulUser& user : CZulUserTable::GetUsers(ServerOf(lid))) {
    bool moved = false;
    {
      const CZulUserOIDRepWriteAccessor data(user);
      for (const auto& [group, users] : members) {
        moved = (users.contains(user.GetDataID()) ? data->m_Groups.Add(group) : data->m_Groups.Remove(group)) || moved;
      }
    }
    if (moved) user.UpdateSID();
  }
}

/// A user made for a proxy has no rights, only the bit that asks for the password again.
constexpr int32_t kProxyUserRights = 0x1000;

/// Acts as `user` on the local server while it lives, and then as before.
class ActingAs {
 public:
  explicit ActingAs(const CZulUser& user) : m_LID(CZulServer::GetLocalLID()), m_Before(SessionStore::GetUsers(m_LID)) {
    CZulSession::SetUser(user, user);
  }
  ~ActingAs() {
    if (m_Before.AreComplete()) {
      SessionStore::SetUsers(m_LID, m_Before);
    } else {
      CZulSession::RemoveServer(m_LID);
    }
  }
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;

 private:
  LID m_LID;
  SessionUsers m_Before;
};

/// A user of ours for `proxied`, a user of `server`, at home in its contact there, whom `proxy` may act as.
void MakeLocalUserFor(const CZulUser& proxied, const CZulServer& server, const CZulUser& proxy) {
  const CZulServer& local = CZulServer::LocalServer;
  const CZulUser user(local, proxied.GetName(), kProxyUserRights, CZulContact(), server, CZulACL::NoACL);
  CZulACL acl = proxy.GetDefaultACL();
  acl.SetAccess(CZulGroup::Everyone(local), /*permit=*/true, CZulACE::Read);
  user.SetDefaultACL(acl);
  const CZulTempContact draft(local, CZulACL::NoACL);
  const CZulContact remote(proxied.GetContact(), /*saveAsNew=*/false);
  draft.SetFirstName(remote.GetFirstName());
  draft.SetLastName(remote.GetLastName());
  draft.SetMiddleName(remote.GetMiddleName());
  const ActingAs acting(user);
  const CZulContact contact(draft, /*saveAsNew=*/true);
  user.SetContact(contact);
  contact.SetHomeContact(remote);
  user.AddProxy(proxy);
}

/// For each user of the server as whom the machine's last real user may act there, and who has no namesake here, a
/// user of ours as whom that user may act here.
void MakeLocalProxies(LID lid) {
  const CZulServer server = ServerOf(lid);
  const CZulString name = CZulRegistry::Get(CZulRegistry::LastRealUserName);
  const CZulUser proxy = CZulUser::FindUser(name, CZulServer::LocalServer);
  const CZulUser remote = CZulUser::FindUser(name, server);
  if (proxy == CZulUser::Nobody || remote == CZulUser::Nobody) return;
  for (const CZulUser& proxied : remote.GetProxiableUsers()) {
    if (CZulUser::FindUser(proxied.GetName(), CZulServer::LocalServer) != CZulUser::Nobody) continue;
    const CZulSystemUserScope systemUser;
    MakeLocalUserFor(proxied, server, proxy);
  }
}

}  // namespace

CZulServerLoadTablesCmdRep::CZulServerLoadTablesCmdRep(const CZulServer& server)
    : m_ServerLID(server.GetServerLID(/*fetch=*/true)),
      m_UserDIDs(CZulUserTable::GetUserDIDs(server)),
      m_GroupDIDs(CZulGroupTable::GetGroupDIDs(server)),
      m_TypeDIDs(CZulTypeTable::GetTypeDIDs(server)),
      m_LastSynced(server.TablesLastSynced()) {}

bool CZulServerLoadTablesCmdRep::BeforeExecute(bool firstHop, bool direct) {
  if (!(firstHop && direct)) return true;
  CZulGroupTable::LoadGroups();
  CZulUserTable::LoadUsers();
  CZulTypeTable::LoadTypes();
  return false;
}

void CZulServerLoadTablesCmdRep::Execute() {
  const CZulServer& own = CZulServer::LocalServer;
  // A server answers only for its own tables, also when the request was meant for one that it stands in for.
  if (own.IsNull() || m_ServerLID != own.GetServerLID()) throw CZulException(Error::InvalidServer);
  // Taken before anything is read, so that a change made meanwhile is sent again next time.
  const CZulDateTime answered;

  CZulGroupTable::LoadGroups();
  CZulUserTable::LoadUsers();
  CZulTypeTable::LoadTypes();
  if (ChangedSince(own.GroupLastChanged(), m_LastSynced)) {
    Compare(CZulGroupTable::GetGroups(own), m_LastSynced, m_GroupDIDs, m_Groups, m_DeletedGroupDIDs, m_NewGroupDIDs);
  }
  if (ChangedSince(own.UserLastChanged(), m_LastSynced)) {
    Compare(CZulUserTable::GetUsers(own), m_LastSynced, m_UserDIDs, m_Users, m_DeletedUserDIDs, m_NewUserDIDs);
  }
  Compare(CZulTypeTable::GetTypes(own), m_LastSynced, m_TypeDIDs, m_Types, m_DeletedTypeDIDs, m_NewTypeDIDs);
  m_ServerName = own.GetName();
  m_MaxBlobSize = own.GetMaxBlobSize();
  m_LastSynced = answered;
}

bool CZulServerLoadTablesCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (firstHop && !direct) {
    const CZulServer server = ServerOf(m_ServerLID);
    // An answer with nothing in it leaves the mark where it was, so that a run in which nothing changed writes
    // nothing: the next answer compares with the older mark and finds the same.
    if (Apply() && !IsEmpty()) server.TablesSynced(m_LastSynced);
    const CZulSystemUserScope systemUser;
    if (!m_ServerName.empty()) server.SetName(m_ServerName);
    try {
      CZulServerSetMaxBlobSizeCmd(server, m_MaxBlobSize).SendLocal();
    } catch (const CZulException&) {
      // The limit is only advice for what we send.
    }
  }
  return true;
}

bool CZulServerLoadTablesCmdRep::IsEmpty() const {
  return m_Users.empty() && m_Groups.empty() && m_Types.empty() && m_DeletedUserDIDs.empty() &&
         m_DeletedGroupDIDs.empty() && m_DeletedTypeDIDs.empty() && m_NewUserDIDs.empty() && m_NewGroupDIDs.empty() &&
         m_NewTypeDIDs.empty();
}

bool CZulServerLoadTablesCmdRep::Apply() const {
  const CZulSystemUserScope systemUser;
  bool allApplied = true;
  // A type that the server lacks may be one that was made here while it was away, whose insert the log still holds:
  // it stays until the log has reached the server, or our copies would lose their values of it. The answer after the
  // replay decides.
  ApplyTable<CZulTypeTable, CZulTypeDeleteLocalCmd, CZulTypeInsertCmd, CZulTypeReplaceCmd>(
      m_ServerLID, m_DeletedTypeDIDs, m_NewTypeDIDs, m_Types, CZulCommandLog::HoldsEntries(m_ServerLID), allApplied);
  // A user's row goes with its memberships and proxies.
  ApplyTable<CZulUserTable, CZulUserDeleteCmd, CZulUserInsertCmd, CZulUserReplaceCmd>(
      m_ServerLID, m_DeletedUserDIDs, m_NewUserDIDs, m_Users, /*keepMissing=*/false, allApplied);
  // Unlike the tables, which go on past a failure, this ends the answer.
  MakeLocalProxies(m_ServerLID);
  ApplyTable<CZulGroupTable, CZulGroupDeleteCmd, CZulGroupInsertCmd, CZulGroupReplaceCmd>(
      m_ServerLID, m_DeletedGroupDIDs, m_NewGroupDIDs, m_Groups, /*keepMissing=*/false, allApplied);
  Attempt(allApplied, [&] { FollowMembers(m_ServerLID, m_Groups, m_DeletedGroupDIDs); });
  return allApplied;
}
