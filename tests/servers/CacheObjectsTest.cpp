#include <algorithm>
#include <string>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/directory/CZulUser.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/values/CZulDIDMap.h>

#include "calendar/EventRepeatSpecRep.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "types/CZulTypeTable.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using CachedObjects = ServerTest;

struct TypeDIDs {
  LID lid = 0;
  DID shade = 0;
  DID hue = 0;
  DID crew = 0;
};

TypeDIDs MakeTypes() {
  return {CZulServer::LocalServer.GetServerLID(), LocalType("Shade", Scope::StringType).GetDataID(),
          LocalType("Hue", Scope::IntegerType).GetDataID(), LocalType("Crew", Scope::AttributeType).GetDataID()};
}

std::vector<DID> DIDs(const CZulList<DID>& list) { return {list.begin(), list.end()}; }
std::vector<DID> DIDs(const CZulDIDMap& map) { return DIDs(map.GetDIDs()); }

/// Each as "type=value", in order.
std::vector<std::string> Described(const CZulKeywordList& keywords) {
  std::vector<std::string> described;
  for (const CZulKeyword& keyword : keywords) {
    described.push_back(keyword.GetType().GetName().ToUtf8() + "=" + keyword.GetSortString().ToUtf8());
  }
  std::ranges::sort(described);
  return described;
}

/// What the server cached when it started.
void ReadCached(TypeDIDs types) {
  const AsAdministrator administrator;
  const CZulServer server = CZulServer::LocalServer;
  EXPECT_TRUE(server.ObjectsValid());

  EXPECT_EQ(DIDs(server.GetObjectDIDs(Scope::NoScope)), std::vector<DID>({5010, 5009})) << "by scope";
  EXPECT_EQ(DIDs(server.GetObjectDIDs(Scope::Project)), std::vector<DID>({5009}));
  const CZulObject contact(CZulOID::FindOID(types.lid, 5010, Scope::Object, /*mustExist=*/true));
  EXPECT_EQ(Described(contact.GetKeywords(/*excludePrivate=*/false)),
            std::vector<std::string>({"Shade=teal", "_Company=Fjord", "_Last_Name=Berg"}));
  const CZulAttributeList attributes = contact.GetAttributes(/*excludePrivate=*/false);
  ASSERT_EQ(attributes.size(), 1);
  EXPECT_EQ(attributes[0].GetType().GetName(), CZulString("Crew"));

  EXPECT_EQ(DIDs(CZulTypeTable::FindByOID(types.lid, types.shade).GetDIDs(server)), std::vector<DID>({5010}));
  EXPECT_EQ(DIDs(CZulTypeTable::FindByOID(types.lid, types.hue).GetDIDs(server)), std::vector<DID>({5010}));
  const CZulType timeRange =
      CZulTypeTable::FindByOID(types.lid, CZulKeyword::GetKeywordDIDFromID(Predefined::Time_Range));
  EXPECT_EQ(DIDs(timeRange.GetEventDIDsInDateRange(Between("2027-03-01 00:00", "2027-03-02 00:00"))),
            std::vector<DID>({5009}));
}

/// Another run replaces each object's data, and files it under what it has now.
void CacheAgainAndRead(TypeDIDs types) {
  const AsAdministrator administrator;
  const CZulServer server = CZulServer::LocalServer;
  server.CacheObjects();
  const CZulObject object(CZulOID::FindOID(types.lid, 5010, Scope::Object, /*mustExist=*/true));
  EXPECT_EQ(Described(object.GetKeywords(/*excludePrivate=*/false)),
            std::vector<std::string>({"_Company=Fjord", "_Last_Name=Berg"}));
  EXPECT_EQ(object.GetAttributes(/*excludePrivate=*/false).size(), 1);
  EXPECT_TRUE(DIDs(CZulTypeTable::FindByOID(types.lid, types.shade).GetDIDs(server)).empty());
}

/// Without a user only the system user lists what is cached.
void ListObjects() {
  const CZulServer server = CZulServer::LocalServer;
  EXPECT_TRUE(server.GetObjects(Scope::NoScope, /*checkRead=*/true).empty());
  const AsAdministrator administrator;
  EXPECT_EQ(server.GetObjects(Scope::NoScope, /*checkRead=*/true).size(), 2);
  // One whose data has been dropped is still there; the list loads it again.
  CZulOID::FindOID(server.GetServerLID(), 5009, Scope::Project, /*mustExist=*/true).Collapse();
  EXPECT_EQ(server.GetObjects(Scope::NoScope, /*checkRead=*/true).size(), 2);
  CZulList<DID> dids;
  CZulList<CZulDateTime> times;
  server.GetObjectDIDsAndTimes(dids, times, Scope::Project);
  EXPECT_EQ(DIDs(dids), std::vector<DID>({5009}));
  EXPECT_EQ(times.size(), 1);
  EXPECT_EQ(times[0], AtGMT("2027-01-05 10:00:00"));
}

TEST_F(CachedObjects, AreFilledFromTheRowsWithTheirNativeAndOtherValuesAndIndexed) {
  const TypeDIDs types = InClient(MakeTypes);
  const std::string lid = std::to_string(types.lid);
  // 5010 is a plain object, 5009 a project on the 1st of March, and 5011 has an owner that its server does not know.
  Query(
      "insert into ZULObjects (OID_Type, OID_LID, OID_DID, Owner_DID, ACL, xTimestamp, Local, _Last_Name, "
      "_Company, _Time_Range_Start, _Time_Range_Finish, _Event_Type) values "
      "(1, " +
      lid +
      ", 5010, 37, '', '2027-01-05 10:00:00.000', 1, 'Berg', 'Fjord', null, null, null), "
      "(26, " +
      lid +
      ", 5009, 37, '', '2027-01-05 10:00:00.000', 1, null, null, '2027-03-01 09:00:00.000', "
      "'2027-03-01 10:00:00.000', 3), "
      "(1, " +
      lid + ", 5011, 999, '', '2027-01-05 10:00:00.000', 1, 'Nobody', null, null, null, null)");
  const std::string shade = lid + ", " + std::to_string(types.shade);
  // Beside the shade and the crew, 5010 has a row of the native company, which the row of the object holds, and one of
  // a kind that is no kind of value.
  Query(
      "insert into ZULValues (Record_LID, Record_DID, Column_LID, Column_DID, SequenceNumber, Column_Type, "
      "StringValue, NumberValue, Local) values "
      "(" +
      lid + ", 5010, " + shade +
      ", 0, 3, 'teal', 0, 1), "
      "(" +
      lid + ", 5010, " + lid + ", " + std::to_string(types.crew) +
      ", 0, 2, null, null, 1), "
      "(" +
      lid + ", 5010, " + lid +
      ", 6, 0, 3, 'Other', 0, 1), "
      "(" +
      lid + ", 5010, " + lid + ", " + std::to_string(types.hue) +
      ", 0, 40, null, 5, 1), "
      "(" +
      lid + ", 5011, " + shade + ", 0, 3, 'grey', 0, 1)");

  RestartServer();
  InClient(ReadCached, types);
  InClient(ListObjects);

  Query("delete from ZULValues where StringValue = 'teal'");
  InClient(CacheAgainAndRead, types);
}

CZulUser Ben() {
  const CZulSystemUserScope systemUser;
  return CZulUser(CZulServer::LocalServer, "Ben", 0, CZulContact(), CZulServer::NoServer, CZulACL::NoACL);
}

/// The administrator's object that Ben may read, and one of Ben's.
std::vector<DID> ShareWithBenAndForgetHim() {
  const AsAdministrator administrator;
  const CZulUser ben = Ben();
  const CZulObject shared(CZulServer::LocalServer, CZulACL::NoACL);
  CZulACL acl = shared.GetACL();
  acl.PermitRead(ben);
  shared.SetACL(acl);
  const CZulObject his(CZulServer::LocalServer, CZulACL::NoACL);
  his.SetOwner(ben);
  EXPECT_NE(shared.GetACL().GetAccess(ben, /*permit=*/true), 0);

  CZulServer::LocalServer.RemoveFromACLs(ben, CZulUser(CZulServer::LocalServer.GetServerLID(), kAdministratorDID));
  EXPECT_EQ(shared.GetACL().GetAccess(ben, /*permit=*/true), 0);
  EXPECT_EQ(his.GetACL().GetOwner().GetDataID(), kAdministratorDID);
  return {shared.GetDataID(), his.GetDataID()};
}

TEST_F(CachedObjects, LoseAForgottenUsersEntriesAndWhatHeOwnedPassesOn) {
  const std::vector<DID> dids = InClient(ShareWithBenAndForgetHim);
  RestartServer();
  EXPECT_EQ(Query("select Owner_DID from ZULObjects where OID_DID = " + std::to_string(dids[1])), Rows({"37"}));
  EXPECT_EQ(InClient(
                [](DID shared) {
                  const AsAdministrator administrator;
                  return static_cast<int>(CZulObject::FindObject(CZulServer::GetLocalLID(), shared, /*mustExist=*/true)
                                              .GetACL()
                                              .GetAccess(Ben(), /*permit=*/true));
                },
                dids[0]),
            0);
}

/// A weekly series of three events, described; its DID, then its events' DIDs.
std::vector<DID> StoreThreeTuesdays() {
  const AsAdministrator administrator;
  std::vector<DID> dids;
  CZulEventList events;
  for (const char* day : {"2031-03-04", "2031-03-11", "2031-03-18"}) {
    const CZulEvent event(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
    event.SetDateTime(Between(std::string(day) + " 09:00", std::string(day) + " 10:00"));
    events.push_back(event);
  }
  const CZulSimpleEventRepeatSpec spec(events[0], 3);
  spec.RepeatWeekly();
  spec.SetDescription("Stand-up");
  spec.AddEvents(events);
  dids.push_back(spec.GetDataID());
  for (const CZulEvent& event : events) dids.push_back(event.GetDataID());
  return dids;
}

/// The description and the events' DIDs of the specification as the heap holds it, without asking the database.
std::vector<std::string> HeldSeries(DID did) {
  const AsAdministrator administrator;
  const CZulEventRepeatOIDRepReadAccessor held(CZulEventRepeatSpec(CZulServer::GetLocalLID(), did), /*fetch=*/false);
  if (held.GetDataRep() == nullptr) return {"not loaded"};
  std::vector<std::string> series{held->m_Description.ToUtf8()};
  for (const CZulEvent& event : held->m_Events.m_List) series.push_back(std::to_string(event.GetDataID()));
  return series;
}

TEST_F(CachedObjects, HoldEachSeriesWithItsRulesAndItsEvents) {
  const std::vector<DID> stored = InClient(StoreThreeTuesdays);
  RestartServer();
  EXPECT_EQ(InClient(HeldSeries, stored[0]),
            std::vector<std::string>(
                {"Stand-up", std::to_string(stored[1]), std::to_string(stored[2]), std::to_string(stored[3])}));
  EXPECT_EQ(InClient(
                [](DID did) {
                  const AsAdministrator administrator;
                  return CZulEventRepeatSpec(CZulServer::GetLocalLID(), did).GetEventCount();
                },
                stored[0]),
            3);
}

}  // namespace
}  // namespace zul::test
