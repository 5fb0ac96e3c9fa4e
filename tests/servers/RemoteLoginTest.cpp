#include <string>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "support/PeerServers.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RemoteLogin = PeerServerTest;

constexpr const char* kPassword = "Nine Lighthouses";
constexpr const char* kNewPassword = "Seven Fjords";

/// On B: Ingrid, who may log in from elsewhere, and Olaf, who may not; both have the same password.
void MakeBergen() {
  const AsAdministrator administrator;
  for (const char* name : {"Ingrid", "Olaf"}) {
    const CZulUser user = CZulUser::MakeUser(CZulServer::LocalServer, name, /*orExisting=*/false);
    user.SetPassword(kPassword);
    user.SetRemoteLoginAllowed(name == std::string("Ingrid"));
  }
}

/// Whom B lets in with this password, by a login of its own.
std::string LoginAtB(std::string name, std::string password) {
  const CZulUser user = CZulSession::Login(name.c_str(), password.c_str());
  return user.IsNull() ? "nobody" : user.GetName().ToUtf8();
}

TEST_F(RemoteLogin, APasswordChangedFromAnotherServerWorksAtTheUsersOwnServer) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid) {
        const CZulUser ingrid = CZulSession::AddServer(Server(lid), "Ingrid", kPassword);
        ASSERT_FALSE(ingrid.IsNull());
        EXPECT_EQ(CZulSession::GetEffectiveUser(Server(lid)), ingrid) << "kept without a login here";
        ingrid.SetPassword(kNewPassword);
        EXPECT_TRUE(ingrid.CheckPassword(kNewPassword));
        EXPECT_FALSE(ingrid.CheckPassword(kPassword));
      },
      m_B.Lid());
  EXPECT_EQ(m_B.InClient(LoginAtB, std::string("Ingrid"), std::string(kNewPassword)), "Ingrid");
  EXPECT_EQ(m_B.InClient(LoginAtB, std::string("Ingrid"), std::string(kPassword)), "nobody");
  EXPECT_EQ(m_B.InClient(LoginAtB, std::string("Olaf"), std::string(kPassword)), "Olaf");
}

TEST_F(RemoteLogin, APasswordChangedThroughAThirdServerIsEncodedOnceOnTheWay) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_C.InClient(Introduce, m_B.Port()), m_B.Lid());
  // A reaches B at C's address.
  m_A.InClient(
      [](LID lid, uint16_t port) {
        const CZulSystemUserScope systemUser;
        CZulTCPIPServer("B", kLoopback, port).SetServerLID(lid);
      },
      m_B.Lid(), m_C.Port());
  m_A.InClient(
      [](LID lid) {
        const CZulUser ingrid = CZulSession::AddServer(Server(lid), "Ingrid", kPassword);
        ASSERT_FALSE(ingrid.IsNull());
        ingrid.SetPassword(kNewPassword);
        EXPECT_TRUE(ingrid.CheckPassword(kNewPassword));
      },
      m_B.Lid());
  EXPECT_EQ(m_B.InClient(LoginAtB, std::string("Ingrid"), std::string(kNewPassword)), "Ingrid");
}

TEST_F(RemoteLogin, AnOnLineServerJudgesThePasswordsOfItsUsersAndAPeersCheckVerifiesNobodyThere) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        const CZulUser ingrid = CZulUser::FindUser("Ingrid", Server(lid));
        EXPECT_FALSE(ingrid.CheckPassword("wrong"));
        EXPECT_FALSE(ingrid.IsVerified());
        EXPECT_TRUE(ingrid.CheckPassword(kPassword));
        EXPECT_TRUE(ingrid.IsVerified()) << "here, where the check was asked for";
      },
      m_B.Lid());
  // Without a password B lets in only a user whom it verified itself.
  m_B.InClient([] {
    EXPECT_FALSE(CZulUser::FindUser("Ingrid", CZulServer::LocalServer).IsVerified());
    EXPECT_TRUE(CZulSession::Login("Ingrid").IsNull());
  });
}

TEST_F(RemoteLogin, WhileTheUsersServerIsDownOnlyALoginThatTheSessionHoldsThereIsAccepted) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient([] {
    const AsAdministrator administrator;
    CZulUser::MakeUser(CZulServer::LocalServer, "Anna", /*orExisting=*/false).SetPassword(kPassword);
  });
  const auto logInAsAnna = [] { ASSERT_FALSE(CZulSession::Login("Anna", kPassword).IsNull()); };
  m_A.InClient(
      [](LID lid, void (*logIn)()) {
        logIn();
        ASSERT_FALSE(CZulSession::AddServer(Server(lid), "Ingrid", kPassword).IsNull());
      },
      m_B.Lid(), +logInAsAnna);
  m_B.Stop();
  m_A.InClient(
      [](LID lid, void (*logIn)()) {
        const CZulUser ingrid = CZulUser::FindUser("Ingrid", Server(lid));
        EXPECT_FALSE(ingrid.CheckPassword(kPassword)) << "not logged in there";
        logIn();
        EXPECT_TRUE(ingrid.CheckPassword(kPassword)) << "the session holds Ingrid";
        EXPECT_TRUE(Server(lid).OffLine());
        EXPECT_FALSE(CZulUser::FindUser("Olaf", Server(lid)).CheckPassword(kPassword));
      },
      m_B.Lid(), +logInAsAnna);
}

TEST_F(RemoteLogin, AUserWhoMayNotLogInFromElsewhereIsRefusedWithTheRightPassword) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid) {
        EXPECT_TRUE(CZulSession::AddServer(Server(lid), "Olaf", kPassword).IsNull());
        EXPECT_TRUE(CZulSession::AddServer(Server(lid), "Olaf", "Olaf", kPassword).IsNull());
        EXPECT_TRUE(CZulSession::AddServer(Server(lid), "Nobody Here", kPassword).IsNull());
        EXPECT_FALSE(CZulSession::AddServer(Server(lid), "Ingrid", kPassword).IsNull());
      },
      m_B.Lid());
}

std::string UserNames(LID lid) {
  std::string names;
  for (const CZulUser& user : CZulUser::GetUsers(Server(lid))) names += user.GetName().ToUtf8() + " ";
  return names;
}

TEST_F(RemoteLogin, AUserLoggedInFromElsewhereChangesHerselfThereAndInOurCopyButNobodyElse) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  const auto allowed = [](LID lid) { return CZulUser::FindUser("Ingrid", Server(lid)).GetRemoteLoginAllowed(); };
  m_A.InClient(
      [](LID lid) {
        const CZulUser ingrid = CZulSession::AddServer(Server(lid), "Ingrid", kPassword);
        ASSERT_FALSE(ingrid.IsNull());
        EXPECT_EQ(ErrorOf([&] { CZulUser::FindUser("Olaf", Server(lid)).SetName("Ole"); }),
                  Error::CannotChangePrivileges);
        EXPECT_EQ(UserNames(lid), "Administrator Ingrid Olaf ");
        ingrid.SetRemoteLoginAllowed(false);
      },
      m_B.Lid());
  EXPECT_FALSE(m_A.InClient(allowed, m_B.Lid()));
  EXPECT_FALSE(m_B.InClient(allowed, m_B.Lid()));
  EXPECT_EQ(m_B.InClient(UserNames, m_B.Lid()), "Administrator Ingrid Olaf ");
}

}  // namespace
}  // namespace zul::test
