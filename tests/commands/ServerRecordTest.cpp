#include <mutex>
#include <string>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulConnectionException.h>
#include <zul/servers/CZulNotify.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "commands/server/DIDCommands.h"
#include "commands/server/LIDCommands.h"
#include "commands/server/LimitCommands.h"
#include "commands/server/MarkCommands.h"
#include "commands/server/QueryTypeCommands.h"
#include "commands/server/RecordCommands.h"
#include "commands/server/SettingCommands.h"
#include "servers/CZulServerRep.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "support/Streams.h"

namespace zul::test {
namespace {

using ServerRecords = ServerTest;

constexpr LID kAnnexLID = 7;
const CZulServer& local = CZulServer::LocalServer;

/// A server that is never contacted.
CZulTCPIPServer AddAnnex() {
  const CZulSystemUserScope systemUser;
  const CZulTCPIPServer annex("Annex", "annex.example", 40000);
  CZulServerSetOffLineCmd(annex, true).SendLocal();
  annex.SetServerLID(kAnnexLID);
  return annex;
}

CZulTCPIPServer Annex() { return CZulTCPIPServer(CZulServer::FindServer(kAnnexLID)); }

void ExpectChangedSettings() {
  const CZulTCPIPServer annex = Annex();
  EXPECT_EQ(annex.GetName(), "Barn");
  EXPECT_EQ(annex.GetAddress(), "barn.example");
  EXPECT_EQ(annex.GetPort(), 50000);
  EXPECT_EQ(annex.GetSyncInterval(), 60);
  EXPECT_TRUE(annex.GetSyncEverything());
  EXPECT_EQ(annex.GetMaxBlobSize(), 0x80000001u);
  EXPECT_EQ(annex.GetMaxDIDAllotment(), 20u);
  EXPECT_EQ(annex.GetRequestedDIDAllotment(), 30u);
  EXPECT_EQ(annex.TablesLastSynced(), At("1998-11-24 14:05"));
  EXPECT_TRUE(annex.OffLine());
  EXPECT_EQ(local.GetName(), "Local Server");
}

TEST_F(ServerRecords, EverySettingIsCachedAndSurvivesAKillOrACollapse) {
  InClient([] {
    const CZulTCPIPServer annex = AddAnnex();
    const CZulSystemUserScope systemUser;
    annex.SetName("Barn");
    annex.SetAddress("barn.example");
    annex.SetPort(50000);
    annex.SetSyncInterval(60);
    annex.SetSyncEverything(true, /*updateNow=*/false);
    annex.SetMaxBlobSize(0x80000001);
    annex.SetMaxDIDAllotment(20);
    annex.SetRequestedDIDAllotment(30);
    annex.TablesSynced(At("1998-11-24 14:05"));
    ExpectChangedSettings();
    annex.Collapse();
    ExpectChangedSettings();
  });
  KillServer();
  InClient(ExpectChangedSettings);
}

TEST_F(ServerRecords, ManagingServersTakesTheRight) {
  InClient([] {
    const CZulTCPIPServer annex = AddAnnex();
    const std::function<void()> changes[] = {
        [] { local.SetName("Hall"); },
        [] { local.SetMaxBlobSize(1); },
        [] { local.SetMaxDIDAllotment(1); },
        [] { local.SetRequestedDIDAllotment(1); },
        [] { CZulTCPIPServer("Shed", "shed.example"); },
        [&] { annex.SetAddress("barn.example"); },
        [&] { annex.SetPort(1); },
        [&] { annex.SetSyncInterval(1); },
        [&] { annex.SetSyncEverything(true); },
        [&] { annex.Delete(); },
    };
    for (const auto& change : changes) EXPECT_EQ(ErrorOf(change), Error::CannotManageServers) << &change - changes;

    annex.SetName("Barn");
    CZulServerSetMaxBlobSizeCmd(annex, 1u).SendLocal();
  });
  EXPECT_EQ(Query("select ServerName, MaxBlobSize from ZULServers order by OID_DID"),
            (Rows{"Local Server|10485760", "Barn|1"}));
}

TEST_F(ServerRecords, TheLocalServerHasNoAddressKeepsItsLIDAndCannotBeDeleted) {
  StartServer();
  StopServer();
  Query("update ZULServers set Online = 0");
  InClient([] {
    const CZulSystemUserScope systemUser;
    EXPECT_EQ(ErrorOf([] { CZulServerSetAddressCmd(local, "here").SendLocal(); }), Error::InvalidServer);
    EXPECT_EQ(ErrorOf([] { local.Delete(); }), Error::InvalidServer);
    local.SetServerLID(9);
    EXPECT_EQ(local.GetServerLID(), 1u);
    EXPECT_FALSE(local.OffLine());
  });
}

TEST_F(ServerRecords, OnlyARealChangeStampsTheRecord) {
  InClient([] {
    const CZulSystemUserScope systemUser;
    CZulServerSetNameCmd(local, "Hall", At("1998-11-24 14:05")).SendLocal();
    local.SetName("Hall");
    EXPECT_EQ(local.GetLastModified(), At("1998-11-24 14:05"));

    const CZulDateTime before;
    local.SetName(std::string(70, 'x'));
    EXPECT_GE(local.GetLastModified(), before);
  });
  EXPECT_EQ(Query("select ServerName from ZULServers"), Rows{std::string(64, 'x')});
}

/// 65 characters, the last two beyond the first plane, and the 64 that a record's row keeps of them.
const std::string kLongText = std::string(63, 'x') + "𝄞𝄢";
const std::string kKeptText = std::string(63, 'x') + "𝄞";

void ExpectKeptTexts() {
  EXPECT_EQ(local.GetName().ToUtf8(), kKeptText);
  EXPECT_EQ(Annex().GetName().ToUtf8(), kKeptText);
  EXPECT_EQ(Annex().GetAddress().ToUtf8(), kKeptText);
}

TEST_F(ServerRecords, TextsTooLongForTheirColumnAreCachedAsTheRowKeepsThem) {
  InClient([] {
    const CZulSystemUserScope systemUser;
    local.SetName(kLongText);
    const CZulDateTime stamped = local.GetLastModified();
    local.SetName(kLongText);
    EXPECT_EQ(local.GetLastModified(), stamped) << "the same text again changes nothing";
    {
      const CZulTCPIPServer annex(kLongText, kLongText, 40000);
      CZulServerSetOffLineCmd(annex, true).SendLocal();
      annex.SetServerLID(kAnnexLID);
    }
    ExpectKeptTexts();
    Annex().SetName("Barn");
    Annex().SetName(kLongText);
    Annex().SetAddress("barn.example");
    Annex().SetAddress(kLongText);
  });
  InClient(ExpectKeptTexts);
  EXPECT_EQ(Query("select ServerName, ServerAddress from ZULServers order by OID_DID"),
            (Rows{kKeptText + "|NULL", kKeptText + "|" + kKeptText}));
  RestartServer();
  InClient(ExpectKeptTexts);
}

TEST_F(ServerRecords, AChangeThatTheDatabaseRefusesIsNotCachedAndLeavesNoLock) {
  StartServer();
  Query("alter table ZULServers rename column ServerName to Gone");
  InClient([] {
    const CZulSystemUserScope systemUser;
    CZulServerSetNameCmd rename(local, "Hall");
    EXPECT_EQ(ErrorOf([&] { rename.SendLocal(); }), Error::ODBC);
    Spawn([] {
      CZulAPI::Start();
      EXPECT_EQ(local.GetName(), "Local Server");
    }).Wait();
  });
}

TEST_F(ServerRecords, EachChangeMarkMovesAlone) {
  constexpr std::pair<const char*, void (*)()> kMarks[] = {
      {"new|old|old", [] { local.UserChanged(); }},
      {"new|new|old", [] { local.GroupChanged(); }},
      {"new|new|new", [] { local.TypeChanged(); }},
  };
  const std::string longAgo = "'1998-11-24 14:05:00.000'";
  const auto age = [&](const std::string& column) {
    return "case when " + column + " > " + longAgo + " then 'new' else 'old' end";
  };
  StartServer();
  StopServer();
  Query("update ZULServers set LastUserChange = " + longAgo + ", LastGroupChange = " + longAgo +
        ", LastTypeChange = " + longAgo);

  for (const auto& [expected, mark] : kMarks) {
    InClient(mark);
    EXPECT_EQ(Query("select " + age("LastUserChange") + ", " + age("LastGroupChange") + ", " + age("LastTypeChange") +
                    " from ZULServers"),
              Rows{expected});
  }
  InClient([] { EXPECT_EQ(ErrorOf([] { CZulServer::NoServer.UserChanged(); }), Error::InvalidServer); });
}

TEST_F(ServerRecords, ASecondRecordOfOneServerGoesOffLine) {
  InClient([] {
    const CZulTCPIPServer annex = AddAnnex();
    const CZulSystemUserScope systemUser;
    const CZulTCPIPServer twin("Twin", "twin.example");
    EXPECT_EQ(ErrorOf([&] { twin.SetServerLID(kAnnexLID); }), Error::InvalidServer);

    CZulConnectionException reason;
    EXPECT_TRUE(twin.GetConnectionException(&reason));
    EXPECT_EQ(reason.GetType(), Error::DuplicateServer);
    EXPECT_EQ(ErrorOf([&] { twin.GetServerLID(/*fetch=*/true); }), Error::ServerOffLine);
    EXPECT_EQ(Annex(), annex);
  });
}

TEST_F(ServerRecords, ADeletedRecordIsGoneWithItsQueryTypes) {
  InClient([] { AddAnnex(); });
  Query(
      "insert into ZULServerXType (Server_LID, Server_DID, Type_LID, Type_DID, Type_SCOPE) "
      "select OID_LID, OID_DID, 7, 5000, 2 from ZULServers where LocationID = 7");
  InClient([] {
    const CZulSystemUserScope systemUser;
    const CZulServer annex = Annex();
    annex.Delete();
    EXPECT_TRUE(annex.IsDeleted());
    EXPECT_EQ(CZulServer::GetServers().size(), 1);
    EXPECT_EQ(ErrorOf([&] { annex.SetName("Barn"); }), Error::InvalidServer);
  });
  EXPECT_EQ(Query("select count(*) from ZULServers"), Rows{"1"});
  EXPECT_EQ(Query("select count(*) from ZULServerXType"), Rows{"0"});
}

TEST_F(ServerRecords, ADeletedRecordComesBackUnderItsDID) {
  const DID did = InClient([] {
    const CZulSystemUserScope systemUser;
    const CZulServer annex = AddAnnex();
    const DID original = annex.GetDataID();
    annex.Delete();
    CZulServerInsertCmd(annex).SendLocal();
    EXPECT_EQ(ErrorOf([&] { CZulServerInsertCmd(annex).SendLocal(); }), Error::InvalidServer);
    EXPECT_EQ(Annex().GetDataID(), original);
    return original;
  });
  EXPECT_EQ(Query("select OID_DID, ServerAddress from ZULServers where LocationID = 7"),
            Rows{std::to_string(did) + "|annex.example"});
}

std::string RequestOf(const auto& command) {
  return SentTo({}, [&](CZulStream& stream) {
    WireWriter wire{stream};
    command->Request(wire);
  });
}

std::string ReplyOf(const auto& command) {
  return SentTo({}, [&](CZulStream& stream) {
    WireWriter wire{stream};
    command->Reply(wire);
  });
}

TEST_F(ServerRecords, PayloadsHaveTheOrderThatPeersExpect) {
  InClient([] {
    const CZulDateTime stamp = At("1998-11-24 14:05");
    const CZulDateTime synced = At("1997-01-02 03:04");
    const std::string record = "01 00 00 00 01 00 00 00 ";

    EXPECT_EQ(RequestOf(CZulServerSetPortCmd(local, uint16_t{0x1234}, stamp)), record + "34 12 " + Streamed(stamp));
    EXPECT_EQ(ReplyOf(CZulServerSetPortCmd(local, uint16_t{0x1234}, stamp)), Streamed(stamp));
    EXPECT_EQ(RequestOf(CZulServerSetMaxBlobSizeCmd(local, 9u, stamp)), "01 00 00 00 09 00 00 00 " + Streamed(stamp));
    EXPECT_EQ(RequestOf(CZulServerSetTablesSyncedCmd(local, synced, stamp)), record + Streamed(stamp, synced));
    EXPECT_EQ(RequestOf(CZulServerSetUserChangedCmd(local)), record + Streamed(CZulDateTime::NoDate));
    EXPECT_EQ(RequestOf(CZulServerGetMoreDIDsCmd(local, 2u)), "01 00 00 00 02 00 00 00");
    EXPECT_EQ(ReplyOf(CZulServerGetMoreDIDsCmd(local, 2u).SendLocal()), "E9 03 00 00 E8 03 00 00");
    EXPECT_EQ(ReplyOf(CZulServerGetLIDInternalCmd(2u).SendLocal()),
              "01 00 00 00 " + Streamed(local.GetName()) + " E8 03 00 00 EA 03 00 00 EB 03 00 00");
  });
}

/// Notes what it is told about servers, with the names that they have by then.
class Witness : public CZulNotify {
 public:
  explicit Witness(bool polled)
      : CZulNotify(Notification::ServerInserted | Notification::ServerChanged | Notification::ServerDeleted, polled) {}
  ~Witness() override { Unregister(); }

  std::string Heard() const {
    const std::lock_guard lock(m_Mutex);
    return m_Heard;
  }

 private:
  void ServerInserted(CZulServer server) override { Note("+", server); }
  void ServerChanged(CZulServer server) override { Note("~", server); }
  void ServerDeleted(CZulServer server) override { Note("-", server); }

  void Note(const char* sign, const CZulServer& server) {
    const std::string name = server.GetName().ToUtf8();
    const std::lock_guard lock(m_Mutex);
    m_Heard += sign + name;
  }

  mutable std::mutex m_Mutex;
  std::string m_Heard;
};

TEST_F(ServerRecords, AnotherClientHearsOfChangesByThreadAndByPolling) {
  auto listener = SpawnClient([] {
    Witness threaded(/*polled=*/false);
    Witness polled(/*polled=*/true);
    Reach("listening");
    WaitUntil([&] { return threaded.Heard() == "~Hall+Shed-Shed"; });
    Await("done");
    EXPECT_EQ(polled.Heard(), "");
    polled.CheckForCallbacks();
    EXPECT_EQ(polled.Heard(), "~Hall+Shed-Shed");
  });
  Await("listening");
  InClient([] {
    const CZulSystemUserScope systemUser;
    local.SetName("Hall");
    const CZulTCPIPServer shed("Shed", "shed.example");
    shed.SetName("Shed");
    shed.TablesSynced(CZulDateTime());
    shed.Delete();
  });
  Reach("done");
  listener.Wait();

  RestartServer();
  InClient([] { EXPECT_EQ(local.GetName(), "Hall"); });
}

CZulType AnnexType(DID did) {
  const CZulType type(kAnnexLID, did, Scope::AttributeType);
  Annex().SetVerifiedOID(did, true);
  return type;
}

int CachedQueryTypes() { return CZulServerOIDRepReadAccessor(Annex())->m_QueryTypes.size(); }

// Needs identifiers of types, which the library cannot make yet.
TEST_F(ServerRecords, DISABLED_RemovingTheLastQueryTypeEndsSynchronisingEverythingForGood) {
  InClient([] {
    const CZulServer annex = AddAnnex();
    const CZulSystemUserScope systemUser;
    annex.SetSyncEverything(true, /*updateNow=*/false);
    for (const DID did : {5000, 5001, 5000}) CZulServerAddQueryTypeCmd(annex, AnnexType(did)).SendLocal();
    EXPECT_EQ(ErrorOf([&] { CZulServerAddQueryTypeCmd(annex, CZulType::NoType).SendLocal(); }), Error::InvalidType);
    EXPECT_EQ(CachedQueryTypes(), 2);
  });
  RestartServer();
  InClient([] {
    EXPECT_EQ(CachedQueryTypes(), 2);
    CZulServerRemoveQueryTypeCmd(Annex(), AnnexType(5000)).SendLocal();
    EXPECT_TRUE(Annex().GetSyncEverything());
    CZulServerRemoveQueryTypeCmd(Annex(), AnnexType(5001)).SendLocal();
    EXPECT_FALSE(Annex().GetSyncEverything());
  });
  KillServer();
  InClient([] {
    EXPECT_EQ(CachedQueryTypes(), 0);
    EXPECT_FALSE(Annex().GetSyncEverything());
  });
}

}  // namespace
}  // namespace zul::test
