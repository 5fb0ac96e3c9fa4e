/*
 * Reads a whole table in passes and joins the results in memory. LoadUsers and LoadGroups first
 * turn each identified row into a Pending entry under its LID and DID, then go through the link
 * rows and add them to the entries found by key. Install comes last: it hands the gathered data to
 * the entities, enters them in their table and appends a reference to each accepted one to the
 * command's m_Loaded. Until Install runs, the new data is reached through the pending entries
 * alone.
 */
#include "commands/entity/TableLoadCommands.h"

#include <type_traits>
#include <unordered_map>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/values/CZulOIDListT.h>

#include "database/CZulODBCConnection.h"
#include "database/statements/EntityStatements.h"
#include "database/statements/TableStatements.h"
#include "directory/CZulGroupRep.h"
#include "directory/CZulUserRep.h"
#include "directory/EntityTable.h"

using namespace zul;

namespace {

// The text ends in a blank because the name is streamed straight after it.
template <class Entity>
constexpr const char* kKind = std::is_same_v<Entity, CZulUser> ? "user " : "group ";

/// A row without its LID or DID names nothing that could be found, and is left out.
template <class Entity>
bool IsIdentified(const OIDKey& key, const CZulString& name) {
  // One zero is enough to refuse a row: LID 5 with DID 0 is logged and left out like 0 with 0.
  if (key.lid != 0 && key.did != 0) return true;
  CZulManagerClientDump() << brief << "The " << kKind<Entity> << name.View() << " (LID " << key.lid << ", DID "
                          << key.did << ") has no identifier and is left out." << endl;
  return false;
}

/// An entity whose new data is being gathered.
template <class Entity, class Data>
struct Pending {
  Entity entity;
  // Refers to the same object as `data`, which keeps its concrete type so that the link passes can
  // fill in its fields.
  CZulRepHandle handle;
  Data* data;
  CZulDateTime timestamp;
};

template <class Entity, class Data>
using PendingMap = std::unordered_map<OIDKey, Pending<Entity, Data>>;

/// Installs the gathered data, then lists each entity, in the order of the rows.
template <class Entity, class Data>
void Install(const std::vector<OIDKey>& order, PendingMap<Entity, Data>& pending, SharedVector<RecordedOID>& loaded) {
  // Two loops, so that no entity is listed while a later one still has its old data. Update
  // refuses a name that another entity has, and names may have moved between rows since the last
  // load.
  for (const OIDKey& key : order) {
    Pending<Entity, Data>& entry = pending.at(key);
    WriteAccessor<Data>(entry.entity, /*fetch=*/false).SetDataRep(entry.data);
    entry.entity.SetLastModified(entry.timestamp);
  }
  for (const OIDKey& key : order) {
    const Entity& entity = pending.at(key).entity;
    // A refused entity keeps the data set above, but is missing from `loaded` and so from the
    // reply.
    if (!EntityTable<Entity>::Update(entity)) {
      CZulManagerClientDump() << brief << "The " << kKind<Entity> << entity.GetName().View() << " (DID " << key.did
                              << ") has the name of another of its server and is left out." << endl;
      continue;
    }
    loaded.push_back(RecordedOID::Of(entity));
  }
}

void LoadUsers(CZulODBCConnection& database, SharedVector<RecordedOID>& loaded) {
  using Entry = Pending<CZulUser, CZulUserRep>;
  PendingMap<CZulUser, CZulUserRep> pending;
  std::vector<OIDKey> order;
  database.Borrow<CZulODBCUserTableLoadAllStatement>().ForEachRow([&](const CZulODBCUserRecord& row) {
    const OIDKey key{row.oid.lid, row.oid.did};
    if (!IsIdentified<CZulUser>(key, row.name)) return;
    const CZulUser user(key.lid, key.did);
    auto* data = new CZulUserRep(row.name, row.rights, OIDKey{key.lid, row.contactDID});
    Entry& entry = pending.insert_or_assign(key, Entry{user, CZulRepHandle(data), data, row.timestamp}).first->second;
    entry.data->m_DefaultACL = StoredDefaultACL(user, entry.data->m_Name, row.defaultACL, /*intern=*/false);
    // LID 0 stands for no default server. A server that cannot be found does not make the load
    // fail.
    if (row.defaultServer.lid != 0) {
      entry.data->m_DefaultRemoteServer.Rebind(
          CZulServer::FindServer(row.defaultServer.lid, row.defaultServer.did, /*throwIfMissing=*/false));
    }
    entry.data->m_RemoteLoginAllowed = row.remoteLoginAllowed;
    order.push_back(key);
  });
  database.Borrow<CZulODBCMembershipLoadAllStatement>().ForEachRow([&](const CZulODBCMembershipRecord& row) {
    // In a membership row the group comes first and the user second. Rows of a user that was left
    // out find no entry and are skipped.
    if (const auto user = pending.find(OIDKey{row.second.lid, row.second.did}); user != pending.end()) {
      // m_Groups holds bare DIDs, so a group of another server would pass for one of the user's
      // own: group (5, 1001) with user (7, 1002) is skipped, as 5 is not 7.
      if (row.first.lid == row.second.lid) user->second.data->m_Groups.Append(row.first.did);
    }
  });
  database.Borrow<CZulODBCProxyLoadAllStatement>().ForEachRow([&](const CZulODBCMembershipRecord& row) {
    // Here the user comes first and its proxy second. The proxy is kept with its LID, so the
    // servers need not be compared.
    if (const auto user = pending.find(OIDKey{row.first.lid, row.first.did}); user != pending.end()) {
      user->second.data->m_Proxies.Add(CZulUser(row.second.lid, row.second.did));
    }
  });
  Install(order, pending, loaded);
}

void LoadGroups(CZulODBCConnection& database, SharedVector<RecordedOID>& loaded) {
  using Entry = Pending<CZulGroup, CZulGroupRep>;
  PendingMap<CZulGroup, CZulGroupRep> pending;
  std::vector<OIDKey> order;
  database.Borrow<CZulODBCGroupTableLoadAllStatement>().ForEachRow([&](const CZulODBCEntityRecord& row) {
    const OIDKey key{row.oid.lid, row.oid.did};
    if (!IsIdentified<CZulGroup>(key, row.name)) return;
    auto* data = new CZulGroupRep(row.name, row.rights, OIDKey{key.lid, row.contactDID});
    pending.insert_or_assign(key, Entry{CZulGroup(key.lid, key.did), CZulRepHandle(data), data, row.timestamp});
    order.push_back(key);
  });
  database.Borrow<CZulODBCMembershipLoadAllStatement>().ForEachRow([&](const CZulODBCMembershipRecord& row) {
    // The same rows as for users, read from the other side: the group is the key and the user's
    // DID is appended, again only within one server.
    if (const auto group = pending.find(OIDKey{row.first.lid, row.first.did}); group != pending.end()) {
      if (row.first.lid == row.second.lid) group->second.data->m_Users.Append(row.second.did);
    }
  });
  Install(order, pending, loaded);
}

}  // namespace

template <bool kUsers>
void CZulTableLoadCmdRepT<kUsers>::Execute(CZulODBCConnection& database) {
  if constexpr (kUsers) {
    LoadUsers(database, m_Loaded);
  } else {
    LoadGroups(database, m_Loaded);
  }
}

// The references are made into user handles for the list. In the group instance the body is empty.
template <bool kUsers>
void CZulTableLoadCmdRepT<kUsers>::DumpFields(CZulDump& dump) const {
  if constexpr (kUsers) {
    CZulOIDListT<CZulUser> users;
    for (const RecordedOID& user : m_Loaded) users.push_back(CZulUser(user.MakeOID()));
    dump << "UserList: " << users << endl;
  }
}

// The header declares both instances extern, so their members have to be instantiated here, where
// the definitions are.
template class CZulTableLoadCmdRepT<true>;
template class CZulTableLoadCmdRepT<false>;
