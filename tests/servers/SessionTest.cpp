#include <thread>

#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulSession.h>

#include "commands/session/SessionCommands.h"
#include "database/FirstRows.h"
#include "servers/CZulSessionLinkRep.h"
#include "servers/SessionStore.h"
#include "support/Listener.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Sessions = ServerTest;

constexpr LID kLocal = 1;
constexpr LID kFar = 7;
constexpr LID kFarther = 8;
constexpr DID kAnn = 5001;
constexpr DID kBen = 5002;
constexpr const char* kAliases =
    "select RealUserDID, RemoteLID, RemoteRealDID, RemoteEffectiveDID from ZulAliases a, ZulSessions s "
    "where a.SessionDID = s.SessionDID order by 1, 2";

void LogIn(DID real, DID effective) {
  const CZulSystemUserScope systemUser;
  SessionStore::Open({{CZulUser(kLocal, real), CZulUser(kLocal, effective)}, /*proxy=*/real != effective});
}
void LogIn(DID user) { LogIn(user, user); }

DID LocalUser() { return CZulSession::GetEffectiveUser(kLocal).GetDataID(); }
CZulSessionShared CurrentSession() { return CZulSessionLinkRep::Current()->session; }
void SetAlias(LID lid, DID real, DID effective) { CZulSession::SetUser(CZulUser(lid, real), CZulUser(lid, effective)); }

TEST_F(Sessions, LoginsNestAndTheFirstThreadLeadsTheProcess) {
  InClient([] {
    Listener listener(Notification::LoginChanged, /*polled=*/true);
    SetAlias(kLocal, kAnn, kAnn);
    EXPECT_FALSE(CZulSession::Logout() || CZulSession::IsLoggedIn() || CZulSession::IsServer() || LocalUser() != 0);

    const CZulUser administrator(kLocal, kAdministratorDID);
    SessionStore::Open({{administrator, administrator}});
    LogIn(kAnn, kBen);
    EXPECT_EQ(CZulRegistry::Get(CZulRegistry::LastRealUserName), administrator.GetName());
    EXPECT_EQ(listener.Poll(), Heard{"LoginChanged"});
    EXPECT_TRUE(CZulSession::IsProxy() && LocalUser() == kBen);
    EXPECT_EQ(CZulSession::GetRealUsers()[0].GetDataID(), kAnn);
    EXPECT_TRUE(CZulSession::GetServers() == CZulOIDListT<CZulServer>{CZulServer::LocalServer});

    CZulSessionShared threads;
    std::thread([&] {
      EXPECT_FALSE(CZulSession::IsLoggedIn());
      LogIn(kBen);
      threads = CurrentSession();
    }).join();
    EXPECT_FALSE(threads->IsLogin()) << "a thread that ends is logged out";
    EXPECT_EQ(SessionStore::ProcessLogin().users.real.GetDataID(), kAnn);
    EXPECT_EQ(listener.Poll(), Heard{});

    EXPECT_TRUE(CZulSession::Logout() && LocalUser() == kAdministratorDID);
    EXPECT_EQ(listener.Poll(), Heard{"LoginChanged"});
    EXPECT_TRUE(CZulSession::Logout() && SessionStore::ProcessLogin().users.real.IsNull());
  });
}

TEST_F(Sessions, AliasesAreStoredAndComeBackWithTheNextLogin) {
  InClient([] {
    LogIn(kAnn);
    SetAlias(kFar, 1, 1);
    SetAlias(kFar, 2, 3);
    SetAlias(kFarther, 4, 4);
    LogIn(kBen);
    SetAlias(kFar, 5, 5);
    SetAlias(kFarther, 6, 6);
    SessionStore::SetUsers(kFarther, SessionUsers{});
  });
  EXPECT_EQ(Query(kAliases), (Rows{"5001|7|2|3", "5001|8|4|4", "5002|7|5|5"}));

  RestartServer();
  InClient([] {
    LogIn(kAnn);
    const SessionUsers alias = CurrentSession()->FindAlias(kFar).value();
    EXPECT_TRUE(alias.real == CZulUser(kFar, 2) && alias.effective == CZulUser(kFar, 3));
    EXPECT_TRUE(CZulSession::GetRealUser(kFar).IsNull()) << "there is no such user";
    CZulSessionRemoveAliasesCmd(kFar).SendLocal();
  });
  EXPECT_EQ(Query(kAliases), Rows{"5001|8|4|4"});
  EXPECT_EQ(Query("select count(*) from ZulSessions"), Rows{"2"});
}

TEST_F(Sessions, AreSharedUntilTheLastProcessIsGone) {
  auto first = SpawnClient([] {
    LogIn(kAnn);
    SessionStore::SetUsers(kFar, SessionUsers{});
    Reach("logged in");
    WaitForever();
  });
  Await("logged in");
  auto second = SpawnClient([] {
    LogIn(kAnn);
    CZulSession::RemoveServer(CZulServer::LocalServer);
    EXPECT_EQ(LocalUser(), 0U);
    LogIn(kAnn);
    EXPECT_EQ(LocalUser(), kAnn) << "the change was that login's alone";

    const CZulSessionShared session = CurrentSession();
    EXPECT_TRUE(session->FindAlias(kFar)) << "cancelled by the other process";
    EXPECT_TRUE(CZulSession::Logout() && CZulSession::Logout() && session->IsLogin());
    Reach("logged out");
    WaitUntil([] {
      LogIn(kAnn);
      const bool isNew = !CurrentSession()->FindAlias(kFar);
      return CZulSession::Logout() && isNew;
    });
  });
  Await("logged out");
  first.Kill();
  second.Wait();
}

TEST_F(Sessions, AFailedCommandChangesNothing) {
  StartServer();
  Query("drop table ZulAliases");
  InClient([] {
    LogIn(kAnn);
    EXPECT_EQ(ErrorOf([] { SetAlias(kFar, 1, 1); }), Error::ODBC);
    EXPECT_FALSE(CurrentSession()->FindAlias(kFar));
    CZulSession::Logout();

    Listener listener(Notification::LoginChanged, /*polled=*/true);
    for (int attempt = 0; attempt < 2; ++attempt) EXPECT_EQ(ErrorOf([] { LogIn(kAnn); }), Error::ODBC);
    EXPECT_FALSE(CZulSession::IsLoggedIn());
    EXPECT_EQ(listener.Poll(), Heard{});
  });
}

TEST_F(Sessions, APrivateOneLeavesNoTraceOnTheCallers) {
  InClient([] {
    LogIn(kAnn);
    SetAlias(kFar, 1, 1);
    Listener listener(Notification::LoginChanged, /*polled=*/true);
    ErrorOf([] {
      const PrivateSession replay(CZulUser(kLocal, kAnn), CZulUser(kLocal, kBen));
      EXPECT_FALSE(CZulSession::Logout());
      EXPECT_EQ(LocalUser(), kBen);
      SetAlias(kFarther, 2, 2);
      CZulSession::RemoveServer(kFar);
      CZulSession::RemoveServer(kLocal);
      LogIn(kBen);
      throw CZulException(Error::Conflict);
    });
    EXPECT_TRUE(LocalUser() == kAnn && CurrentSession()->Aliases().size() == 1);
    EXPECT_EQ(listener.Poll(), Heard{});
  });
  EXPECT_EQ(Query(kAliases), Rows{"5001|7|1|1"});
}

}  // namespace
}  // namespace zul::test
