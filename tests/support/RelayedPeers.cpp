#include "support/RelayedPeers.h"

#include <zul/directory/CZulUser.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "servers/Journal.h"
#include "servers/SessionStore.h"
#include "support/Sessions.h"
#include "types/Types.h"

namespace zul::test {
namespace {

constexpr const char* kPassword = "Seven Skerries";

/// On A, which finds B at `port` and from then on syncs with it every second. Returns the path of A's log for B.
std::string MakeArendal(uint16_t port) {
  const AsAdministrator administrator;
  const CZulTCPIPServer bergen("B", kLoopback, port);
  EXPECT_NE(bergen.GetServerLID(), 0U);
  bergen.SetSyncInterval(1);
  CZulUser::MakeUser(CZulServer::LocalServer, "Arne", /*orExisting=*/false);
  return Journal::PathFor(JournalKind::Log, bergen.GetServerLID());
}

}  // namespace

void RelayedPeerTest::SetUp() {
  m_B.InClient([] { MakeTrustedUser("Ingrid", kPassword); });
  m_Log = m_A.InClient(MakeArendal, m_Middleman.Port());
  ASSERT_NE(m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("Before")), 0U);
}

void RelayedPeerTest::AsIngrid(LID bergen) {
  const CZulUser arne = CZulUser::FindUser("Arne", CZulServer::LocalServer);
  SessionStore::Open({{arne, arne}});
  if (CZulSession::GetEffectiveUser(bergen).IsNull()) {
    EXPECT_FALSE(CZulSession::AddServer(Server(bergen), "Ingrid", kPassword).IsNull());
  }
}

DID RelayedPeerTest::StoreOnBergen(LID bergen, std::string company) {
  AsIngrid(bergen);
  CZulTempObjectTemplate<CZulObject> draft(Scope::Object, Server(bergen), CZulACL::NoACL);
  draft.AddKeywordP(CZulStringKeyword(CZulKeyword::Predefined::Company, company.c_str(), Server(bergen)));
  return CZulObject(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false).GetDataID();
}

}  // namespace zul::test
