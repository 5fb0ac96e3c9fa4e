// A peer that closes the connection after part of its reply: the caller's change takes the off-line path and arrives
// once, or, where nothing is retried, the caller gets code 7; nothing stays held, and the next call goes through.

#include <filesystem>
#include <string>
#include <utility>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "servers/Journal.h"
#include "servers/SessionStore.h"
#include "support/Middleman.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using Predefined = CZulKeyword::Predefined;

constexpr const char* kPassword = "Nine Fathoms";

/// On A, which finds B at `port` and syncs with it every second; Arne works there. Returns A's log for B.
std::string MakeArendal(uint16_t port) {
  const AsAdministrator administrator;
  const CZulTCPIPServer bergen("B", kLoopback, port);
  EXPECT_NE(bergen.GetServerLID(), 0U);
  bergen.SetSyncInterval(1);
  CZulUser::MakeUser(CZulServer::LocalServer, "Arne", /*orExisting=*/false);
  return Journal::PathFor(JournalKind::Log, bergen.GetServerLID());
}

/// Arne, on A, as Ingrid on B.
void AsIngrid(LID bergen) {
  const CZulUser arne = CZulUser::FindUser("Arne", CZulServer::LocalServer);
  SessionStore::Open({{arne, arne}});
  if (CZulSession::GetEffectiveUser(bergen).IsNull()) {
    EXPECT_FALSE(CZulSession::AddServer(Server(bergen), "Ingrid", kPassword).IsNull());
  }
}

DID StoreOnBergen(LID bergen, std::string company) {
  AsIngrid(bergen);
  CZulTempObjectTemplate<CZulObject> draft(Scope::Object, Server(bergen), CZulACL::NoACL);
  draft.AddKeywordP(CZulStringKeyword(Predefined::Company, company.c_str(), Server(bergen)));
  return CZulObject(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false).GetDataID();
}

void Rename(LID bergen, DID did, std::string company) {
  AsIngrid(bergen);
  CZulObject::FindObject(bergen, did, /*mustExist=*/true)
      .ReplaceKeyword(CZulStringKeyword(Predefined::Company, company.c_str(), Server(bergen)));
}

class PeerVanish : public PeerServerTest {
 protected:
  void SetUp() override {
    m_B.InClient([] { MakeTrustedUser("Ingrid", kPassword); });
    m_Log = m_A.InClient(MakeArendal, m_Middleman.Port());
    // The first object also brings A its block of B's DIDs.
    ASSERT_NE(m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("Before")), 0U);
  }

  /// Once A has sent all that it logged, B's rows.
  Rows CompaniesOnB() {
    WaitUntil([&] { return !std::filesystem::exists(m_Log) || std::filesystem::file_size(m_Log) == kEmptyLogBytes; });
    m_B.Stop();
    return m_B.Query("select OID_DID, _Company from ZULObjects where _Company is not null order by OID_DID");
  }

  Middleman m_Middleman{m_B.Port()};
  std::string m_Log;
};

// B has stored the object when its reply breaks off: A keeps it off line, under the DID that it took before it sent
// it, and sends it again, which B knows for the same object. The object is free for the next change at once.
TEST_F(PeerVanish, AnInsertWhoseReplyBreaksOffEndsAsOneObjectThatTheNextChangeReaches) {
  m_Middleman.Spoil(Middleman::Reply::Cut);
  const DID did = m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("Cut"));
  ASSERT_TRUE(m_Middleman.HasSpoilt());
  m_A.InClient(Rename, m_B.Lid(), did, std::string("Renamed"));
  const DID after = m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("After"));
  EXPECT_THAT(CompaniesOnB(),
              testing::IsSupersetOf({std::to_string(did) + "|Renamed", std::to_string(after) + "|After"}));
  EXPECT_THAT(m_B.Query("select OID_DID from ZULObjects where _Company in ('Cut', 'Renamed')"),
              testing::ElementsAre(std::to_string(did)));
}

TEST_F(PeerVanish, AChangeWhoseReplyBreaksOffArrivesOnceAndLeavesTheObjectFree) {
  const DID did = m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("Plain"));
  m_Middleman.Spoil(Middleman::Reply::Cut);
  m_A.InClient(Rename, m_B.Lid(), did, std::string("Cut"));
  ASSERT_TRUE(m_Middleman.HasSpoilt());
  m_A.InClient(Rename, m_B.Lid(), did, std::string("Then"));
  EXPECT_THAT(CompaniesOnB(), testing::Contains(std::to_string(did) + "|Then"));
}

// Where nothing is retried the caller sees the broken connection, and the next call goes through.
TEST_F(PeerVanish, ACallWhoseReplyBreaksOffFailsWithABrokenConnectionAndTheNextOneWorks) {
  m_Middleman.Spoil(Middleman::Reply::Cut);
  EXPECT_EQ(m_A.InClient(
                [](uint16_t port) {
                  const CZulSystemUserScope systemUser;
                  return ErrorOf([&] { CZulTCPIPServer("B", kLoopback, port).GetServerLID(); });
                },
                m_Middleman.Port()),
            Error::ConnectionBroken);
  ASSERT_TRUE(m_Middleman.HasSpoilt());
  const DID next = m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("Next"));
  EXPECT_THAT(CompaniesOnB(), testing::Contains(std::to_string(next) + "|Next"));
}

}  // namespace
}  // namespace zul::test
