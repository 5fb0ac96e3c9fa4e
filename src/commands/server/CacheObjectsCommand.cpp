#include "commands/server/CacheObjectsCommand.h"

#include <array>
#include <optional>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulDIDMap.h>

#include "commands/object/FetchCommands.h"
#include "commands/object/ObjectWriters.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/ServerStatements.h"
#include "directory/EntityTable.h"
#include "objects/CZulObjectRep.h"
#include "types/CZulTypeTable.h"
#include "types/ValueRows.h"

using namespace zul;

namespace {

/// One run for one server: the objects first, then the repeat specifications, then the values of the objects that it
/// has cached.
class CacheFill {
 public:
  CacheFill(CZulODBCConnection& database, const CZulServer& server)
      : m_Database(database), m_Server(server), m_LID(server.GetServerLID(/*fetch=*/false)) {}

  void Run() {
    m_Database.Borrow<CZulODBCServerCacheObjectsStatement>().ForEachRow(
        m_LID, [this](const CZulODBCObjectRecord& row) { Guarded([&] { CacheObject(row); }); });
    m_Database.Borrow<CZulODBCServerCacheRepeatsStatement>().ForEachRow(
        m_LID, [this](const CZulODBCRepeatRecord& row) { Guarded([&] { m_Server.AddEventRepeatSpec(row.key.did); }); });
    m_Database.Borrow<CZulODBCServerCacheValuesStatement>().ForEachRow(
        m_LID, [this](const CZulODBCValueRecord& row) { Guarded([&] { CacheValue(row); }); });
    m_Current.reset();
  }

 private:
  /// A row that cannot be cached is left out alone. Once the server is going down the rows are only read.
  static void Guarded(auto cache) {
    if (CZulServer::ServerIsGoingDown()) return;
    try {
      cache();
    } catch (const CZulException&) {
      // What was done for the row stays; the next row follows.
    }
  }

  void CacheObject(const CZulODBCObjectRecord& row) {
    if (!IsObjectScope(row.oid.scope)) return;
    const CZulUser owner = CZulUserTable::FindByOID(m_LID, row.ownerDID);
    if (owner.IsNull()) return;
    const CZulObject object(CZulOID::MakeOID(m_LID, row.oid.did, row.oid.scope));
    // The DID may be taken by a thing of another kind.
    if (object.GetScope() != row.oid.scope) return;
    const CZulACL acl = CZulACL::MakeACL(owner, row.acl, /*intern=*/true);
    m_Server.AddObject(object);

    CZulObjectOIDRepWriteAccessor access(object, /*fetch=*/false);
    if (const CZulObjectRep* old = access.GetDataRep()) {
      // A change that reached the cached copy after the row was read stays.
      if (object.GetLastModified(/*fetch=*/false) > row.timestamp) return;
      UnfileObjectData(object, *old);
    }
    CZulObjectRep* data = access.SetDataRep(static_cast<CZulObjectOIDRep&>(object.GetOIDRep()).NewData());
    object.SetLastModified(row.timestamp);
    data->m_ACL = acl;
    if (row.lastModifier.did != 0) data->m_LastModifier.Rebind(CZulUser(row.lastModifier.lid, row.lastModifier.did));
    data->m_ConflictTime = row.conflictTime;
    const std::array<CZulKeyword, kNativeSlotCount> natives = NativeKeywordsOf(row);
    for (size_t position = 0; position < natives.size(); ++position) {
      const CZulKeyword& keyword = natives[position];
      if (keyword.IsNull()) continue;
      data->SetNative(static_cast<NativeSlot>(position), keyword);
      FileValue(object, keyword);
    }
    m_Cached.AddDID(row.oid.did);
  }

  void CacheValue(const CZulODBCValueRecord& row) {
    if (!m_Cached.FindDID(row.record.did)) return;
    const CZulType type = CZulTypeTable::FindByOID(row.column.lid, row.column.did);
    if (type.IsNull() || IsNativeType(type)) return;
    CZulObjectRep& data = DataOf(row.record.did);
    const CZulKeyword keyword = ReadValueRow(m_Database, row, type);
    if (!keyword.IsNull() && !IsDangling(keyword)) {
      if (row.column.scope == Scope::AttributeType) {
        data.m_Attributes.push_back(CZulAttribute(keyword));
      } else {
        data.m_Keywords.push_back(keyword);
      }
      FileValue(m_CurrentObject, keyword);
    } else {
      type.AddObject(m_CurrentObject.GetKey());
    }
  }

  /// The values of one object follow each other, so its lock is taken once for all of them.
  CZulObjectRep& DataOf(DID did) {
    if (!m_Current || m_CurrentObject.GetDataID() != did) {
      m_Current.reset();
      m_CurrentObject.Rebind(m_Server.FindOID(did, /*mustExist=*/false));
      m_Current.emplace(m_CurrentObject, /*fetch=*/false);
    }
    return **m_Current;
  }

  CZulODBCConnection& m_Database;
  const CZulServer m_Server;
  const LID m_LID;
  /// The objects whose data this run has made.
  CZulDIDMap m_Cached;
  CZulObject m_CurrentObject;
  std::optional<CZulObjectOIDRepWriteAccessor> m_Current;
};

}  // namespace

CZulServerCacheObjectsCmdRep::CZulServerCacheObjectsCmdRep(const CZulServer& server)
    : m_ServerLID(server.GetServerLID()) {}

bool CZulServerCacheObjectsCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulServer server = CZulServer::FindServer(m_ServerLID);
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  // What the objects refer to must be known before the database is ours.
  server.LoadRemoteTables(/*force=*/false);
  return true;
}

void CZulServerCacheObjectsCmdRep::Execute(CZulODBCConnection& database) {
  const CZulServer server = CZulServer::FindServer(m_ServerLID);
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  const CZulSystemUserScope systemUser;
  CacheFill(database, server).Run();
}

bool CZulServerCacheObjectsCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool /*direct*/) {
  if (!done) return false;
  const CZulServer server = CZulServer::FindServer(m_ServerLID);
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  server.SetObjectsValid();
  CZulNotifyOIDData::NotifyEveryone(Notification::ServerSynced, server);
  return true;
}
