#include "servers/CZulServerTable.h"

#include <atomic>

#include <zul/servers/CZulConnection.h>

#include "commands/server/DIDCommands.h"
#include "commands/server/RecordCommands.h"
#include "foundation/SharedObject.h"
#include "servers/CZulServerOIDRep.h"

using namespace zul;

namespace {

/// The servers again, for searches without a lock. Entries are only ever added, at the front, so a reader can meet none
/// that is being freed; one that is removed just ceases to be listed.
class Index {
 public:
  Index() = default;
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;
  ~Index() {
    for (Entry* entry = m_First; entry;) delete std::exchange(entry, entry->next);
  }

  /// The oldest of those that match.
  const CZulServer& Find(auto matches) const {
    const Entry* found = nullptr;
    for (const Entry* entry = m_First; entry; entry = entry->next) {
      if (entry->listed && matches(entry->rep)) found = entry;
    }
    return found ? found->server : CZulServer::NoServer;
  }

  /// These two need the table's write lock.
  void Add(const CZulServer& server) { m_First = new Entry{{}, server, server.Rep(), m_First}; }
  void Remove(const CZulServer& server) {
    for (Entry* entry = m_First; entry; entry = entry->next) {
      if (entry->server == server) entry->listed = false;
    }
  }

 private:
  struct Entry : InSharedHeap {
    const CZulServer server;
    const CZulServerOIDRep& rep;
    Entry* const next;
    std::atomic<bool> listed = true;
  };

  std::atomic<Entry*> m_First = nullptr;
};

struct Table {
  CZulOIDListT<CZulServer> servers;
  Index index;
};

constinit SharedObject<Table> table{"ZUL_SERVER_TABLE"};

}  // namespace

void CZulServerTable::LoadFromDatabase() { CZulServer::CreateBootConnection().Execute(CZulServerTableLoadCmd()); }

void CZulServerTable::SaveDIDs() {
  if (CZulServer::LocalServer.IsNull()) return;
  const CZulOIDListT<CZulServer> servers = GetServers();
  for (const CZulServer& server : servers) {
    try {
      CZulServerSetDIDsCmd(server).SendLocal();
    } catch (const CZulException&) {
      // Its row goes on saying that the block is used up.
    }
  }
}

void CZulServerTable::Destroy() { table.Close(); }

void CZulServerTable::Add(const CZulServer& server) {
  const CZulWriteLock lock(table.Mutex());
  table->index.Add(server);
  table->servers.push_back(server);
}

void CZulServerTable::Remove(const CZulServer& server) {
  const CZulWriteLock lock(table.Mutex());
  table->index.Remove(server);
  table->servers.remove(server);
}

CZulServer CZulServerTable::FindServer(LID lid) { return FindListed(lid); }

const CZulServer& CZulServerTable::FindListed(LID lid) {
  if (lid == 0) return CZulServer::NoServer;
  return table->index.Find([lid](const CZulServerOIDRep& server) { return server.GetServerLID() == lid; });
}

CZulServer CZulServerTable::FindServer(OIDKey record) {
  return table->index.Find([record](const CZulServerOIDRep& server) {
    return OIDKey{server.GetLocationID(), server.GetDataID()} == record;
  });
}

// These two wait for each server's own lock, so they work on a copy and leave the table's free.

CZulOIDListT<CZulServer> CZulServerTable::FindServer(const CZulString& name) {
  CZulOIDListT<CZulServer> found;
  const CZulOIDListT<CZulServer> servers = GetServers();
  for (const CZulServer& server : servers) {
    if (server.GetName() == name) found.push_back(server);
  }
  return found;
}

int CZulServerTable::get_size() {
  int size = 0;
  const CZulOIDListT<CZulServer> servers = GetServers();
  for (const CZulServer& server : servers) size += server.get_size();
  return size;
}

CZulOIDListT<CZulServer> CZulServerTable::GetServers() {
  const CZulReadLock lock(table.Mutex());
  return table->servers;
}
