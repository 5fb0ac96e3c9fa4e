#include <set>
#include <string>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulType.h>

#include "support/PeerServers.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using QueryTypes = PeerServerTest;

constexpr const char* kColumns =
    "\nOID_Type,\nOID_LID,\nOID_DID,\nOwner_DID,\nACL,\nLastModifierLID,\nLastModifierDID,\nZULObjects.xTimestamp,"
    "\nConflictTime,\n_Last_Name,\n_First_Name,\n_Middle_Name,\n_Time_Range_Start,\n_Time_Range_Finish,\n_Company,"
    "\n_Email,\n_Work_Phone,\n_Home_Phone,\n_Home_City,\n_Home_Country,\n_Home_State,\n_Home_Zip,\n_Work_City,"
    "\n_Work_Country,\n_Work_State,\n_Work_Zip,\n_Due_Date,\n_Title,\n_Completion,\n_Priority,\n_Event_Type";

void MakeShades() {
  LocalType("Shade", Scope::StringType);
  LocalType("Hue", Scope::IntegerType);
}

LID Introduce(std::string name, uint16_t port) {
  const CZulSystemUserScope systemUser;
  return CZulTCPIPServer(name.c_str(), kLoopback, port).GetServerLID();
}

CZulType TypeNamed(LID lid, const char* name) {
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString(name)) return type;
  }
  return CZulType::NoType;
}

/// Their DIDs.
struct Shades {
  DID shade = 0;
  DID hue = 0;
  DID colour = 0;
};

/// On A: B's shade and hue become query types of B, and A's own colour too, each twice.
Shades ChooseShades(LID lid) {
  const CZulSystemUserScope systemUser;
  const CZulServer bergen = Server(lid);
  EXPECT_EQ(bergen.GetRemoteQuery(), CZulString());
  const CZulType shade = TypeNamed(lid, "Shade");
  const CZulType hue = TypeNamed(lid, "Hue");
  const CZulType colour = LocalType("Colour", Scope::StringType);
  EXPECT_TRUE(bergen.AddQueryType(shade, /*updateNow=*/false));
  EXPECT_FALSE(bergen.AddQueryType(shade, /*updateNow=*/false));
  EXPECT_TRUE(bergen.AddQueryType(hue, /*updateNow=*/false));
  EXPECT_TRUE(bergen.AddQueryType(colour, /*updateNow=*/false));
  // Adds nothing, so it asks for no run, which would race with the rows that the test writes next.
  bergen.AddQueryTypes({shade, hue, colour});
  EXPECT_EQ(bergen.GetQueryTypes().size(), 3u);
  return {shade.GetDataID(), hue.GetDataID(), colour.GetDataID()};
}

std::string RemoteQuery(LID lid) { return Server(lid).GetRemoteQuery().ToUtf8(); }

void SyncEverything(LID lid) {
  const CZulSystemUserScope systemUser;
  Server(lid).SetSyncEverything(true, /*updateNow=*/false);
}

TEST_F(QueryTypes, SelectTheServersObjectsWithTheirValuesOrWithLocalOnesOrAll) {
  m_B.InClient(MakeShades);
  const LID b = m_A.InClient(Introduce, std::string("B"), m_B.Port());
  const Shades dids = m_A.InClient(ChooseShades, b);

  // On A's copy of B: 10 has a shade, 11 nothing, 12 a colour of A's, 13 is an invitation; 14 is A's.
  const std::string bl = std::to_string(b);
  const std::string al = std::to_string(m_A.Lid());
  m_A.Query("insert into ZULObjects (OID_Type, OID_LID, OID_DID, Local) values (1, " + bl + ", 10, 0), (1, " + bl +
            ", 11, 0), (1, " + bl + ", 12, 0), (24, " + bl + ", 13, 0), (1, " + al + ", 14, 1)");
  m_A.Query(
      "insert into ZULValues (Record_LID, Record_DID, Column_LID, Column_DID, SequenceNumber, Column_Type, Local) "
      "values (" +
      bl + ", 10, " + bl + ", " + std::to_string(dids.shade) + ", 0, 3, 0), (" + bl + ", 12, " + al + ", " +
      std::to_string(dids.colour) + ", 0, 3, 1)");

  const std::string query = m_A.InClient(RemoteQuery, b);
  EXPECT_EQ(query, std::string("select distinct ") + kColumns +
                       " \nfrom ZULObjects\nleft outer join ZULValues on (\n    ZULObjects.OID_LID = "
                       "ZULValues.Record_LID and\n    ZULObjects.OID_DID = ZULValues.Record_DID)\nwhere OID_LID = " +
                       bl + " and ((OID_Type = 24) or (\n        (ZULValues.Column_LID = " + bl +
                       " and ZULValues.Column_DID = " + std::to_string(dids.shade) +
                       ") or\n        (ZULValues.Column_LID = " + bl + " and ZULValues.Column_DID = " +
                       std::to_string(dids.hue) + ")\n    ))\n or (OID_LID = " + bl + " and OID_DID in (12))");
  EXPECT_EQ(m_A.Query("select distinct OID_DID from (" + query + ") as selection order by 1"),
            Rows({"10", "12", "13"}));

  m_A.InClient(SyncEverything, b);
  const std::string all = m_A.InClient(RemoteQuery, b);
  EXPECT_EQ(all, std::string("select ") + kColumns + " \nfrom ZULObjects where OID_LID = " + bl);
  EXPECT_EQ(m_A.Query("select OID_DID from (" + all + ") as selection order by 1"), Rows({"10", "11", "12", "13"}));
}

TEST_F(QueryTypes, OfAThirdServerCannotBeSelected) {
  m_B.InClient(MakeShades);
  m_C.InClient(MakeShades);
  const LID b = m_A.InClient(Introduce, std::string("B"), m_B.Port());
  const LID c = m_A.InClient(Introduce, std::string("C"), m_C.Port());
  const std::optional<Error> error = m_A.InClient(
      [](LID remote, LID third) {
        const CZulSystemUserScope systemUser;
        Server(remote).AddQueryType(TypeNamed(third, "Shade"), /*updateNow=*/false);
        return ErrorOf([&] { Server(remote).GetRemoteQuery(); });
      },
      b, c);
  EXPECT_EQ(error, Error::QueryUnrecognizedType);
}

TEST_F(QueryTypes, ClearedStayClearedWithoutSyncingEverythingAfterARestart) {
  m_B.InClient(MakeShades);
  const LID b = m_A.InClient(Introduce, std::string("B"), m_B.Port());
  m_A.InClient(ChooseShades, b);
  m_A.InClient(SyncEverything, b);
  m_A.InClient(
      [](LID remote) {
        const CZulSystemUserScope systemUser;
        Server(remote).ClearQueryTypes();
        EXPECT_TRUE(Server(remote).GetQueryTypes().empty());
        EXPECT_FALSE(Server(remote).GetSyncEverything());
      },
      b);
  m_A.Stop();
  m_A.Start();
  m_A.InClient(
      [](LID remote) {
        EXPECT_TRUE(Server(remote).GetQueryTypeDIDs().empty());
        EXPECT_FALSE(Server(remote).GetSyncEverything());
        EXPECT_EQ(Server(remote).GetRemoteQuery(), CZulString());
      },
      b);
}

TEST_F(QueryTypes, RemovingTheLastStopsSyncingEverythingAndSurvivesARestart) {
  m_B.InClient(MakeShades);
  const LID b = m_A.InClient(Introduce, std::string("B"), m_B.Port());
  m_A.InClient([](LID remote) { EXPECT_FALSE(TypeNamed(remote, "Hue").IsNull()); }, b);
  // A removal asks for a run, which would make the user-contact attribute a query type; with B away none is made.
  m_B.Stop();
  m_A.InClient([](LID remote) { MarkOffLine(remote, /*offLine=*/true); }, b);
  m_A.InClient(
      [](LID remote) {
        const CZulSystemUserScope systemUser;
        const CZulServer bergen = Server(remote);
        bergen.AddQueryType(TypeNamed(remote, "Shade"), /*updateNow=*/false);
        bergen.AddQueryType(TypeNamed(remote, "Hue"), /*updateNow=*/false);
        bergen.SetSyncEverything(true, /*updateNow=*/false);
        bergen.RemoveQueryType(TypeNamed(remote, "Shade"));
        EXPECT_TRUE(bergen.GetSyncEverything());
        bergen.RemoveQueryType(TypeNamed(remote, "Hue"));
        EXPECT_FALSE(bergen.GetSyncEverything());
        bergen.AddQueryType(TypeNamed(remote, "Hue"), /*updateNow=*/false);
      },
      b);
  m_A.Stop();
  m_A.Start();
  const std::string names = m_A.InClient(
      [](LID remote) {
        std::string listed;
        for (const CZulType& type : Server(remote).GetQueryTypes()) listed += type.GetName().ToUtf8() + " ";
        return listed;
      },
      b);
  EXPECT_EQ(names, "Hue ");
}

TEST_F(QueryTypes, ClearedTakeTheConflictsOfTheCopiesThatGoWithThem) {
  const DID did = m_B.InClient([] {
    const CZulSystemUserScope systemUser;
    return CZulObject(CZulServer::LocalServer, CZulACL::NoACL).GetDataID();
  });
  const LID b = m_A.InClient(Introduce, std::string("B"), m_B.Port());
  m_A.InClient(
      [](LID remote, DID object) {
        const CZulSystemUserScope systemUser;
        const CZulObject copy = CZulObject::FindObject(remote, object, /*mustExist=*/true);
        // With B's types here the copy can be read, and is stored.
        CZulType::GetTypes(Server(remote));
        copy.GetACL();
        CZulConflictTable::NoteConflict(copy);
        EXPECT_TRUE(CZulConflictTable::HasConflict(remote, object));
        Server(remote).ClearQueryTypes();
        EXPECT_FALSE(CZulConflictTable::HasConflict(remote, object)) << "our version has gone";
      },
      b, did);
  m_A.Stop();
  m_A.Start();
  EXPECT_EQ(m_A.Query("select count(*) from ZULConflicts"), Rows({"0"}));
  EXPECT_EQ(m_A.Query("select count(*) from ZULObjects where OID_LID = " + std::to_string(b)), Rows({"0"}));
}

/// The names of the server's query types, as this process has them, in the order of the names.
std::string QueryTypeNames(LID lid) {
  std::set<std::string> sorted;
  for (const CZulType& type : Server(lid).GetQueryTypes()) sorted.insert(type.GetName().ToUtf8());
  std::string names;
  for (const std::string& name : sorted) names += name + " ";
  return names;
}

TEST_F(QueryTypes, ARunMakesTheUserContactAttributeOneForGood) {
  m_B.InClient(MakeShades);
  const LID b = m_A.InClient(Introduce, std::string("B"), m_B.Port());
  m_A.InClient(
      [](LID remote) {
        const CZulSystemUserScope systemUser;
        EXPECT_EQ(QueryTypeNames(remote), "");
        Server(remote).AddQueryType(TypeNamed(remote, "Hue"), /*updateNow=*/false);
        Server(remote).CacheRemoteObjects();
        EXPECT_EQ(QueryTypeNames(remote), "Hue _User_Contact ");
      },
      b);
  m_A.Stop();
  m_A.Start();
  EXPECT_EQ(m_A.InClient(QueryTypeNames, b), "Hue _User_Contact ");
}

}  // namespace
}  // namespace zul::test
