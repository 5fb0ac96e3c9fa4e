#include "commands/server/CacheObjectsCommand.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulDIDMap.h>

#include "calendar/EventRepeatSpecRep.h"
#include "commands/object/FetchCommands.h"
#include "commands/object/ObjectWriters.h"
#include "commands/repeat/RepeatRows.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/ServerStatements.h"
#include "directory/EntityTable.h"
#include "objects/CZulObjectRep.h"
#include "types/CZulTypeTable.h"
#include "types/KeywordKinds.h"
#include "types/ValueRows.h"

using namespace zul;

namespace {

/// What the rows hold of one object, read before anything of it is installed.
struct ObjectRows {
  CZulObject object;
  CZulACL acl;
  StoredKey lastModifier{};
  CZulDateTime timestamp = CZulDateTime::NoDate;
  CZulDateTime conflictTime = CZulDateTime::NoDate;
  std::array<CZulKeyword, kNativeSlotCount> natives;
  CZulKeywordList keywords{};
  CZulAttributeList attributes{};
  CZulKeywordList dangling{};
  /// Types that have the object although they name no value of it.
  std::vector<CZulType> bare{};
};

/// What the rows hold of one repeat specification: its own row, and then the events whose values name it.
struct RepeatRows {
  CZulEventRepeatSpec spec;
  std::unique_ptr<CZulEventRepeatSpecRep> data;
  CZulDateTime timestamp = CZulDateTime::NoDate;
};

/// One run for one server: the objects first, then the repeat specifications, then the values of the objects. Only
/// then is each object's data installed, whole, under its lock, so that nobody sees an object without its values, and
/// then each specification's, with the events whose values name it, so that nobody sees a series without its events.
///
/// An object whose data is loaded already may have changes that were queued after the rows were read: it is read
/// again alone, under its lock, once the queue has written what it holds.
class CacheFill {
 public:
  CacheFill(CZulODBCConnection& database, const CZulServer& server)
      : m_Database(database), m_Server(server), m_LID(server.GetServerLID(/*fetch=*/false)) {}

  void Run() {
    m_Database.Borrow<CZulODBCServerCacheObjectsStatement>().ForEachRow(
        m_LID, [this](const CZulODBCObjectRecord& row) { Guarded([&] { ReadObject(row); }); });
    m_Database.Borrow<CZulODBCServerCacheRepeatsStatement>().ForEachRow(
        m_LID, [this](const CZulODBCRepeatRecord& row) { Guarded([&] { ReadRepeat(row); }); });
    m_Database.Borrow<CZulODBCServerCacheValuesStatement>().ForEachRow(
        m_LID, [this](const CZulODBCValueRecord& row) { Guarded([&] { ReadValue(row); }); });
    for (ObjectRows& rows : m_Objects) Guarded([&] { Install(rows); });
    for (RepeatRows& rows : m_Repeats) Guarded([&] { Install(rows); });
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

  void ReadObject(const CZulODBCObjectRecord& row) {
    if (!IsObjectScope(row.oid.scope)) return;
    // Nobody owns what the system user made; such a copy is cached and indexed like any other.
    const CZulUser owner = row.ownerDID == 0 ? CZulUser::Nobody : CZulUserTable::FindByOID(m_LID, row.ownerDID);
    if (owner.IsNull() && row.ownerDID != 0) return;
    const CZulObject object(CZulOID::MakeOID(m_LID, row.oid.did, row.oid.scope));
    // The DID may be taken by a thing of another kind.
    if (object.GetScope() != row.oid.scope) return;
    m_Server.AddObject(object);
    m_Objects.push_back(ObjectRows{.object = object,
                                   .acl = CZulACL::MakeACL(owner, row.acl, /*intern=*/true),
                                   .lastModifier = row.lastModifier,
                                   .timestamp = row.timestamp,
                                   .conflictTime = row.conflictTime,
                                   .natives = NativeKeywordsOf(row)});
    m_Positions.emplace(row.oid.did, m_Objects.size() - 1);
  }

  /// A kind that this build does not know leaves the DID registered, without data. Our copies of another server's
  /// events may be some of a series only.
  void ReadRepeat(const CZulODBCRepeatRecord& row) {
    m_Server.AddEventRepeatSpec(row.key.did);
    const CZulEventRepeatSpec spec(CZulOID::MakeOID(m_LID, row.key.did, Scope::EventRepeat));
    auto data = std::unique_ptr<CZulEventRepeatSpecRep>(RepeatDataOf(row));
    data->m_EventsOfCopies = m_LID != CZulServer::GetLocalLID();
    m_Repeats.push_back(RepeatRows{.spec = spec, .data = std::move(data), .timestamp = row.timestamp});
    m_RepeatPositions.emplace(row.key.did, m_Repeats.size() - 1);
  }

  /// An event of the run joins the series of this server that its "_Repeat" value names.
  void JoinSeries(const CZulObject& event, const CZulKeyword& keyword) {
    if (event.GetScope() != Scope::Event || FamilyOf(keyword.Rep().GetKind()) != Scope::OIDType) return;
    const CZulOID& spec = ValueOf<Scope::OIDType>(keyword.Rep());
    if (spec.IsNull() || spec.GetLocationID() != m_LID) return;
    const auto position = m_RepeatPositions.find(spec.GetDataID());
    if (position == m_RepeatPositions.end()) return;
    CZulEventList& events = m_Repeats[position->second].data->m_Events.m_List;
    const CZulEvent member(event);
    if (!events.contains(member)) events.push_back(member);
  }

  void ReadValue(const CZulODBCValueRecord& row) {
    const auto position = m_Positions.find(row.record.did);
    if (position == m_Positions.end()) return;
    const CZulType type = CZulTypeTable::FindByOID(row.column.lid, row.column.did);
    if (type.IsNull() || IsNativeType(type)) return;
    ObjectRows& rows = m_Objects[position->second];
    const CZulKeyword keyword = ReadValueRow(m_Database, row, type);
    if (!keyword.IsNull() && !IsDangling(keyword)) {
      if (row.column.scope == Scope::AttributeType) {
        rows.attributes.push_back(CZulAttribute(keyword));
      } else {
        rows.keywords.push_back(keyword);
        if (type.GetDataID() == m_RepeatTypeDID) JoinSeries(rows.object, keyword);
      }
    } else {
      if (!keyword.IsNull()) rows.dangling.push_back(keyword);
      rows.bare.push_back(type);
    }
  }

  void Install(const ObjectRows& rows) {
    const CZulObject& object = rows.object;
    CZulObjectOIDRepWriteAccessor access(object, /*fetch=*/false);
    if (access.GetDataRep()) {
      access.Unlock();
      CZulObjectFetchCmd(object, /*returnData=*/false, /*noLocalRead=*/false).RunOn(m_Database);
      return;
    }
    CZulObjectRep* data = access.SetDataRep(static_cast<CZulObjectOIDRep&>(object.GetOIDRep()).NewData());
    object.SetLastModified(rows.timestamp);
    data->m_ACL = rows.acl;
    if (rows.lastModifier.did != 0) {
      data->m_LastModifier.Rebind(CZulUser(rows.lastModifier.lid, rows.lastModifier.did));
    }
    data->m_ConflictTime = rows.conflictTime;
    for (size_t position = 0; position < rows.natives.size(); ++position) {
      const CZulKeyword& keyword = rows.natives[position];
      if (keyword.IsNull()) continue;
      data->SetNative(static_cast<NativeSlot>(position), keyword);
      FileValue(object, keyword);
    }
    for (const CZulAttribute& attribute : rows.attributes) {
      data->m_Attributes.push_back(attribute);
      FileValue(object, attribute);
    }
    for (const CZulKeyword& keyword : rows.keywords) {
      data->m_Keywords.push_back(keyword);
      FileValue(object, keyword);
    }
    for (const CZulKeyword& keyword : rows.dangling) data->m_Dangling.push_back(keyword);
    for (const CZulType& type : rows.bare) type.AddObject(object.GetKey());
  }

  /// Data loaded meanwhile stays: every change of it was made there, and its events join and leave it there.
  void Install(RepeatRows& rows) {
    CZulEventRepeatOIDRepWriteAccessor access(rows.spec, /*fetch=*/false);
    if (access.GetDataRep()) return;
    access.SetDataRep(rows.data.release());
    rows.spec.SetLastModified(rows.timestamp);
  }

  CZulODBCConnection& m_Database;
  const CZulServer m_Server;
  const LID m_LID;
  std::vector<ObjectRows> m_Objects;
  std::unordered_map<DID, size_t> m_Positions;
  std::vector<RepeatRows> m_Repeats;
  std::unordered_map<DID, size_t> m_RepeatPositions;
  const DID m_RepeatTypeDID = CZulKeyword::GetKeywordDIDFromID(Predefined::Repeat);
};

}  // namespace

CZulServerCacheObjectsCmdRep::CZulServerCacheObjectsCmdRep(const CZulServer& server, bool tablesHere)
    : m_ServerLID(server.GetServerLID()), m_TablesHere(tablesHere) {}

bool CZulServerCacheObjectsCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulServer server = CZulServer::FindServer(m_ServerLID);
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  // What the objects refer to must be known before the database is ours.
  if (!m_TablesHere) server.LoadRemoteTables(/*force=*/false);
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
