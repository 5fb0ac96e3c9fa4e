/*
 * Tests logging in, acting for another user, being prompted and changing user settings, against a
 * server that a test can stop and restart. The bodies passed to InClient do the client work, while
 * the code around them queries the database, restarts the server or reads its files. Many tests
 * begin with MakeAnnAndBen, whose two users share one password, so a refusal can be traced to
 * something other than the password. What the server stores lasts from one InClient call to the
 * next, and several tests rely on that to check that a setting was kept.
 */
#include <filesystem>

#include <zul/desktop/CZulServerLogin.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "commands/login/UserLoginCommands.h"
#include "commands/server/SettingCommands.h"
#include "directory/Password.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/Process.h"
#include "platform/Secrets.h"
#include "support/Listener.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Login = ServerTest;

// Besides being the users' password, this text is searched for in the instance's files and in the
// server log, so it has to be one that would not turn up there by chance. Changing it means
// changing kEncoded too.
constexpr const char* kPassword = "Tangerine Seventeen";
/// The password's wire form, which must not be stored either.
constexpr const char* kEncoded = "&9,Qgi028F7X^!#21@B";

// Looks the user up anew at each call, so the helper also works in a later client and after a
// restart, where no earlier CZulUser object is at hand.
CZulUser Ann() { return CZulUser::FindUser("Ann", CZulServer::LocalServer); }
CZulUser Ben() { return CZulUser::FindUser("Ben", CZulServer::LocalServer); }

/// Ann and Ben share a password; Ann may act as Ben.
void MakeAnnAndBen() {
  // Nobody is logged in yet, so the system user makes the entities. The scope ends with the
  // function, and the test goes on without these rights.
  const CZulSystemUserScope systemUser;
  const CZulUser ann = CZulUser::MakeUser(CZulServer::LocalServer, "Ann", /*orExisting=*/false);
  const CZulUser ben = CZulUser::MakeUser(CZulServer::LocalServer, "Ben", /*orExisting=*/false);
  ann.SetPassword(kPassword);
  ben.SetPassword(kPassword);
  // The consent goes one way: Ben lets Ann act for him, but Ann gives Ben nothing.
  ben.AddProxy(ann);
}

// Successful logins add up, so one Logout need not be enough; the loop runs until Logout reports
// that it had nothing left to end.
void LogOutAll() {
  while (CZulSession::Logout()) {
  }
}

TEST_F(Login, ChecksAGivenPasswordAlways) {
  InClient([] {
    MakeAnnAndBen();
    EXPECT_TRUE(CZulSession::Login("ann", "wrong").IsNull());
    EXPECT_TRUE(CZulSession::Login("Carl", kPassword).IsNull());
    EXPECT_TRUE(CZulSession::Login("Ann").IsNull()) << "not verified yet";
    // Names are matched without regard to case. This login also verifies Ann, which is what lets
    // the login without a password succeed further down.
    EXPECT_TRUE(CZulSession::Login("ANN", kPassword) == Ann());
    EXPECT_TRUE(CZulSession::GetEffectiveUser(CZulServer::LocalServer) == Ann());
    EXPECT_TRUE(Ann().IsVerified());

    EXPECT_TRUE(CZulSession::Login("Ann", "wrong").IsNull()) << "a verified user still needs the right password";
    // The refused attempt just before has not taken Ann's verification away.
    EXPECT_TRUE(CZulSession::Login("Ann") == Ann());
    LogOutAll();
    EXPECT_FALSE(Ann().IsVerified()) << "with the last session the verification ends";
    EXPECT_TRUE(CZulSession::Login("Ann").IsNull());

    // A marker value: a login made in the system user's scope needs no password and must leave the
    // remembered name alone, so the marker has to survive it.
    CZulRegistry::Set(CZulRegistry::LastRealUserName, "unchanged");
    {
      const CZulSystemUserScope systemUser;
      EXPECT_TRUE(CZulSession::Login("Ben") == Ben());
    }
    EXPECT_EQ(CZulRegistry::Get(CZulRegistry::LastRealUserName).ToUtf8(), "unchanged");
    // Nobody is no user to check against, so the call raises an error instead of returning false.
    EXPECT_EQ(ErrorOf([] { CZulUser::Nobody.CheckPassword(kPassword); }), Error::InvalidUser);
  });
}

TEST_F(Login, KeepsNoPasswordInAnyFileOfTheInstance) {
  // Ties kEncoded to what EncodePassword really yields. If the two drifted apart, the search
  // through the files would look for the wrong bytes and pass without proving anything.
  ASSERT_EQ(EncodePassword(CZulString(kPassword)).ToUtf8(), kEncoded);
  InClient(MakeAnnAndBen);
  const Rows hashes = Query("select Password from ZULEntities where Name in ('Ann', 'Ben')");
  ASSERT_EQ(hashes.size(), 2u);
  // The passwords are equal, so differing values show that each hash has its own salt.
  EXPECT_NE(hashes[0], hashes[1]);
  // The yescrypt prefix of three characters and 70 more make 73 characters in all.
  for (const std::string& hash : hashes) EXPECT_THAT(hash, testing::MatchesRegex("\\$y\\$.{70}"));
  EXPECT_EQ(Query("select Password from ZULEntities where Name = 'Administrator'"), Rows{"NULL"}) << "none built in";
  // After a restart the password can be checked only against what was stored.
  RestartServer();
  InClient([] { EXPECT_TRUE(CZulSession::Login("Ben", kPassword) == Ben()); });
  // The server is stopped before its files are read, so it no longer writes to them during the
  // search.
  StopServer();

  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Server.PathOf(""))) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string bytes = ReadFile(entry.path()).value_or("");
    EXPECT_EQ(bytes.find(kPassword), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find(kEncoded), std::string::npos) << entry.path();
  }
  // Guards against an empty walk: with a wrong path the loop would check nothing and still pass.
  // At least three files must have been seen.
  EXPECT_GT(files, 2u);
}

TEST_F(Login, AsAProxyNeedsTheConsentOfTheEffectiveUser) {
  InClient([] {
    MakeAnnAndBen();
    // The first name is the real user, the second the one acted for. The password is right for Ben
    // as well, so what fails here is the missing consent of Ann.
    EXPECT_TRUE(CZulSession::ProxyLogin("Ben", "Ann", kPassword).IsNull());
    EXPECT_TRUE(CZulSession::ProxyLogin("Ann", "Ben", "wrong").IsNull());
    EXPECT_TRUE(CZulSession::ProxyLogin("Ann", "Ben").IsNull()) << "not verified yet";
    EXPECT_TRUE(CZulSession::ProxyLogin("Ann", "Ben", kPassword) == Ben());
    EXPECT_TRUE(CZulSession::IsProxy());
    EXPECT_TRUE(CZulSession::GetRealUser(CZulServer::LocalServer) == Ann());
    EXPECT_TRUE(CZulSession::ProxyLogin("Ann", "Ben") == Ben()) << "Ann is verified now";
  });
}

TEST_F(Login, AsTheUnixUserMakesThatUserOnce) {
  // Taken from the account the test runs under, to be compared with the name that the login
  // stores.
  const std::string name = EffectiveAccount().value().name;
  // The plus turns the lambda into a plain function pointer; the returned number comes back to the
  // test for the query and the second login.
  const DID made = InClient(+[] {
    const CZulUser user = CZulSession::LoginWin32();
    EXPECT_TRUE(user == CZulSession::GetRealUser(CZulServer::LocalServer));
    EXPECT_TRUE(user.IsVerified());
    EXPECT_EQ(user.GetRights(), 0xFDF);
    const CZulACL acl = user.GetDefaultACL();
    EXPECT_EQ(acl.GetAccess(user, /*permit=*/true), CZulACE::kAllAccess);
    // Equality, not a bit test: Everyone gets Read and nothing beyond it.
    EXPECT_EQ(acl.GetAccess(CZulGroup::Everyone(CZulServer::LocalServer), /*permit=*/true), CZulACE::Read);
    EXPECT_TRUE(user.GetRemoteLoginAllowed());
    return user.GetDataID();
  });
  EXPECT_EQ(Query("select Name from ZULEntities where OID_DID = " + std::to_string(made)), Rows{name});
  // The same DID shows that the second login found the user made by the first instead of making
  // another.
  const DID again = InClient(+[] { return CZulSession::LoginWin32().GetDataID(); });
  EXPECT_EQ(again, made);
  InClient([] {
    const CZulUser user = CZulUser::FindUser(EffectiveAccount().value().name, CZulServer::LocalServer);
    const CZulSystemUserScope systemUser;
    // Set in one client and effective in the next, since the setting is stored with the user. From
    // here on the system account alone no longer suffices.
    user.SetPromptForVerification(true);
  });
  InClient([] { EXPECT_TRUE(CZulSession::LoginWin32().IsNull()) << "one who must verify is asked"; });
  InClient([] {
    // Turns the login by account name off, so that LoginWin32 has to prompt, and no answer comes.
    CZulRegistry::Set(CZulRegistry::UseWindowsUserName, false);
    EXPECT_TRUE(CZulSession::LoginWin32().IsNull()) << "there is nobody to ask";
  });
}

/// Answers the prompts of one process: first with a wrong password, then with the right one, and cancels after that.
struct Answers {
  // Static, because the callback is a plain function pointer and has no object to keep state in.
  // Its size is also the number of the current prompt.
  static inline std::vector<std::string> asked;

  static bool Give(const CZulServer& server, CZulIString& name, CZulIString& proxyName, CZulString& password,
                   bool& proxy, bool localLogin, bool retry) {
    // Recorded before name is overwritten, so the entry shows what the caller proposed, such as
    // "Ben local" at first and "Ann local retry" after a wrong answer.
    asked.push_back(name.ToUtf8() + (localLogin ? " local" : " remote") + (retry ? " retry" : "") +
                    (server == CZulServer::LocalServer ? "" : " elsewhere"));
    // The entry is already added, so sizes 1 and 2 are answered and the third prompt is cancelled,
    // with the arguments left as they came.
    if (asked.size() > 2) return false;
    name = "Ann";
    proxyName = "";
    proxy = false;
    password = asked.size() == 1 ? "wrong" : kPassword;
    return true;
  }
};

TEST_F(Login, AsksThroughTheCallbackUntilItIsRightOrCancelled) {
  InClient([] {
    MakeAnnAndBen();
    CZulRegistry::Set(CZulRegistry::UseWindowsUserName, false);
    // This name is proposed in the first prompt, hence "Ben local" below.
    CZulRegistry::Set(CZulRegistry::UserName, "Ben");
    EXPECT_EQ(CZulSession::SetLoginCallback(&Answers::Give), &CZulServerLogin::Callback) << "the one of CZulAPI::Start";
    EXPECT_TRUE(CZulSession::ReplaceLogin().IsNull()) << "only a login can be replaced";
    EXPECT_TRUE(Answers::asked.empty());

    // One call prompts twice: the wrong password leads to a retry that starts from the name just
    // given, and the second answer logs Ann in.
    EXPECT_TRUE(CZulSession::LoginWin32() == Ann());
    EXPECT_THAT(Answers::asked, testing::ElementsAre("Ben local", "Ann local retry"));
    // The name that succeeded replaces Ben as the one to propose.
    EXPECT_EQ(CZulRegistry::Get(CZulRegistry::UserName).ToUtf8(), "Ann");

    EXPECT_TRUE(CZulSession::ReplaceLogin().IsNull()) << "cancelled";
    EXPECT_TRUE(CZulSession::GetEffectiveUser(CZulServer::LocalServer) == Ann()) << "the login stays";
    // Setting a callback returns the one it replaces.
    EXPECT_EQ(CZulSession::SetLoginCallback(nullptr), &Answers::Give);
  });
}

/// Answers every prompt as Ben.
bool AsBen(const CZulServer& /*server*/, CZulIString& name, CZulIString& /*proxyName*/, CZulString& password,
           bool& proxy, bool /*localLogin*/, bool /*retry*/) {
  name = "Ben";
  password = kPassword;
  proxy = false;
  return true;
}

TEST_F(Login, ReplacedByTheSameUserStaysVerified) {
  InClient([] {
    MakeAnnAndBen();
    {
      const CZulSystemUserScope systemUser;
      // Makes the case strict: Ben has to prove himself by password, so staying verified must come
      // from the password given in the prompt.
      Ben().SetPromptForVerification(true);
    }
    ASSERT_TRUE(CZulSession::Login("Ben", kPassword) == Ben());
    CZulSession::SetLoginCallback(&AsBen);
    EXPECT_TRUE(CZulSession::ReplaceLogin() == Ben());
    EXPECT_TRUE(Ben().IsVerified()) << "the password was given again";
    // Works without a password only because Ben is still verified.
    EXPECT_TRUE(CZulSession::Login("Ben") == Ben());
  });
}

/// Cancels every prompt, and counts them.
struct Refusals {
  static inline int asked = 0;

  static bool Give(const CZulServer& /*server*/, CZulIString& /*name*/, CZulIString& /*proxyName*/,
                   CZulString& /*password*/, bool& /*proxy*/, bool localLogin, bool /*retry*/) {
    // Only the remote server may cause a prompt here; Ann's own login has been made with a
    // password beforehand.
    EXPECT_FALSE(localLogin);
    ++asked;
    return false;
  }
};

// The SQL in the test of off-line users writes this number out as OID_LID, so both must change
// together.
constexpr LID kAnnex = 7;

/// A server that is never reached.
CZulTCPIPServer AddAnnex() {
  const CZulSystemUserScope systemUser;
  const CZulTCPIPServer server("Annex", "annex.example", 40000);
  // Marked off line before any use, so that nothing tries to connect to the address.
  CZulServerSetOffLineCmd(server, true).SendLocal();
  server.SetServerLID(kAnnex);
  return server;
}

TEST_F(Login, ARemoteServerWhoseLoginWasCancelledIsNotAskedForAgain) {
  InClient([] {
    MakeAnnAndBen();
    const CZulTCPIPServer annex = AddAnnex();
    ASSERT_TRUE(CZulSession::Login("Ann", kPassword) == Ann());
    CZulSession::SetLoginCallback(&Refusals::Give);

    // The cancelled prompt is remembered for this server, so the next AddServer returns null at
    // once and the count stays at 1.
    EXPECT_TRUE(CZulSession::AddServer(annex).IsNull());
    EXPECT_EQ(Refusals::asked, 1);
    EXPECT_TRUE(CZulSession::ServerIsCancelled(annex));
    EXPECT_TRUE(CZulSession::AddServer(annex).IsNull());
    EXPECT_EQ(Refusals::asked, 1) << "a cancelled server is not asked for";

    // Enabling lifts the cancellation, and the next AddServer prompts again, bringing the count to
    // 2. Disabling marks the server as cancelled without any prompt.
    CZulSession::EnableCallback(annex, true);
    EXPECT_FALSE(CZulSession::ServerIsCancelled(annex));
    EXPECT_TRUE(CZulSession::AddServer(annex).IsNull());
    EXPECT_EQ(Refusals::asked, 2);
    CZulSession::EnableCallback(annex, false);
    EXPECT_TRUE(CZulSession::ServerIsCancelled(annex));
  });
}

TEST_F(Login, WhileItsServerIsOffLineARemoteUserPassesOnlyWithAStoredLogin) {
  InClient([] {
    MakeAnnAndBen();
    AddAnnex();
  });
  // The Annex cannot be reached to supply users, so they are written straight into the table. Far
  // and Near differ, apart from number and name, only in RemoteLoginAllowed, 1 against 0.
  Query(
      "insert into ZULEntities (OID_Type, OID_LID, OID_DID, Name, Rights, RemoteLoginAllowed, DefaultACL, "
      "xTimestamp) values (9, 7, 5000, 'Far', 4095, 1, '00', '2026-01-01 00:00:00.000'), "
      "(9, 7, 5001, 'Near', 4095, 0, '00', '2026-01-01 00:00:00.000')");
  // Makes the server start from the stored rows, including those written around it.
  RestartServer();
  InClient([] {
    ASSERT_TRUE(CZulSession::Login("Ann", kPassword) == Ann());
    const CZulServer annex = CZulServer::FindServer(kAnnex);
    const CZulUser far = CZulUser::FindUser("Far", annex);
    const CZulUser near = CZulUser::FindUser("Near", annex);
    ASSERT_FALSE(far.IsNull() || near.IsNull());
    EXPECT_FALSE(far.CheckPassword("anything"));
    EXPECT_TRUE(CZulSession::AddServer(annex, "Far", "anything").IsNull());
    // Places a login for the Annex in the session without any password check. The same calls that
    // failed before it now pass, so this login is what makes the difference.
    CZulSession::SetUser(far, far);
    EXPECT_TRUE(far.CheckPassword("anything")) << "the session has logged in there before";
    EXPECT_TRUE(CZulSession::AddServer(annex, "Far", "anything") == far);
    // Far is the real user and Near the one to act for, yet the result is Far.
    EXPECT_TRUE(CZulSession::AddServer(annex, "Far", "Near", "anything") == far) << "the session acts for nobody";

    CZulSession::SetUser(near, near);
    EXPECT_FALSE(near.CheckPassword("anything")) << "a user who may not log in remotely is held nowhere";
    EXPECT_TRUE(CZulSession::AddServer(annex, "Near", "anything").IsNull());
    // Opened only now, so the checks above ran as Ann. With the system user's rights, the error
    // can come only from the server being off line.
    const CZulSystemUserScope systemUser;
    EXPECT_EQ(ErrorOf([&] { far.SetPassword("new"); }), Error::NotWhileOffLine);
  });
}

TEST_F(Login, SettingsAreKeptAndOneSetAlreadyIsNotAnnounced) {
  InClient([] {
    MakeAnnAndBen();
    const CZulTCPIPServer annex = AddAnnex();
    ASSERT_TRUE(CZulSession::Login("Ann", kPassword) == Ann());
    Listener listener(Notification::UserChanged, /*polled=*/true);
    const CZulUser ann = Ann();
    // The expected notice is the event's name and the user's number, so a change to another user
    // would not match.
    const Heard changed{"UserChanged " + std::to_string(ann.GetDataID())};
    // Equal notices that wait are merged, so each change is heard before the next.
    ann.SetRemoteLoginAllowed(false);
    EXPECT_EQ(listener.Poll(), changed);
    ann.SetRemoteLoginAllowed(false);
    EXPECT_EQ(listener.Poll(), Heard{}) << "set already";
    ann.SetDefaultRemoteServer(annex);
    EXPECT_EQ(listener.Poll(), changed);
    ann.SetDefaultRemoteServer(annex);
    EXPECT_EQ(listener.Poll(), Heard{}) << "set already";
    // Unlike the settings above, a password is announced even when it equals the present one.
    ann.SetPassword(kPassword);
    EXPECT_EQ(listener.Poll(), changed);
  });
  RestartServer();
  InClient([] {
    EXPECT_FALSE(Ann().GetRemoteLoginAllowed());
    EXPECT_EQ(Ann().GetDefaultRemoteServer().GetServerLID(), kAnnex);
    // Ben was never touched, so he shows the defaults: remote login allowed and no default server.
    EXPECT_TRUE(Ben().GetRemoteLoginAllowed());
    EXPECT_TRUE(Ben().GetDefaultRemoteServer().IsNull());
  });
}

TEST_F(Login, AUserAskedToVerifyIsVerifiedOnlyByThePassword) {
  InClient([] {
    MakeAnnAndBen();
    {
      const CZulSystemUserScope systemUser;
      Ben().SetPromptForVerification(true);
      EXPECT_TRUE(Ben().GetPromptForVerification() && !Ann().GetPromptForVerification());
      // In the system user's scope both log in without a password. For Ann that counts as
      // verification, for Ben it does not, because of his prompt setting.
      EXPECT_TRUE(CZulSession::Login("Ann") == Ann());
      EXPECT_TRUE(CZulSession::Login("Ben") == Ben());
    }
    EXPECT_FALSE(Ben().IsVerified()) << "logged in, but not by the password";
    EXPECT_TRUE(Ann().IsVerified());
    // The order matters: CheckPassword verifies Ben as a side effect, and the right side then sees
    // the result.
    EXPECT_TRUE(Ben().CheckPassword(kPassword) && Ben().IsVerified());
  });
}

TEST_F(Login, TheServerCountsItsOwnUsers) {
  InClient([] {
    MakeAnnAndBen();
    EXPECT_EQ(CZulUserCountLocalUsersCmd().SendLocal()->Count(), 3u) << "Administrator, Ann and Ben";
  });
}

TEST_F(Login, OnTheLocalServerIsNoAddedServer) {
  InClient([] {
    MakeAnnAndBen();
    const CZulServer& local = CZulServer::LocalServer;
    // Each form of AddServer is tried; even a correct name and password do not make the local
    // server acceptable.
    EXPECT_EQ(ErrorOf([&] { CZulSession::AddServer(local); }), Error::InvalidLocalServerUse);
    EXPECT_EQ(ErrorOf([&] { CZulSession::AddServer(local, "Ann", kPassword); }), Error::InvalidLocalServerUse);
    EXPECT_EQ(ErrorOf([&] { CZulSession::AddServer(local, "Ann", "Ben", kPassword); }), Error::InvalidLocalServerUse);
  });
}

TEST_F(Login, SettingsOfAnotherUserNeedAnAdministrator) {
  InClient([] {
    MakeAnnAndBen();
    ASSERT_TRUE(CZulSession::Login("Ann", kPassword) == Ann());
    const CZulUser ben = Ben();
    EXPECT_EQ(ErrorOf([&] { ben.SetPassword("mine now"); }), Error::CannotChangePassword);
    EXPECT_EQ(ErrorOf([&] { ben.SetDefaultACL(CZulACL()); }), Error::CannotChangeDefaultACL);
    EXPECT_EQ(ErrorOf([&] { ben.SetRemoteLoginAllowed(false); }), Error::CannotAlterEntity);
    EXPECT_EQ(ErrorOf([&] { ben.SetDefaultRemoteServer(CZulServer::LocalServer); }), Error::CannotChangeDefaultServer);
    // Ann may not lift this even from herself, or the demand to verify would mean nothing.
    EXPECT_EQ(ErrorOf([&] { Ann().SetPromptForVerification(false); }), Error::CannotChangeVerification);
    // The refused calls must also have left Ben as he was: the old password still works and remote
    // login is still allowed.
    EXPECT_TRUE(ben.CheckPassword(kPassword));
    EXPECT_TRUE(ben.GetRemoteLoginAllowed());

    // For her own password and remote login Ann needs no administrator.
    Ann().SetPassword("Ann's own");
    Ann().SetRemoteLoginAllowed(false);
    EXPECT_FALSE(Ann().GetRemoteLoginAllowed());
    EXPECT_TRUE(Ann().CheckPassword("Ann's own") && !Ann().CheckPassword(kPassword));
  });
}

TEST_F(Login, TheAdministratorsPasswordIsSetFromTheCommandLine) {
  // Runs the server program once with the given text as its standard input, and returns the exit
  // status and what it printed.
  const auto run = [&](const std::string& input) {
    const std::string in = ScratchPath("input");
    const std::string out = ScratchPath("output");
    ReplaceFile(in, input);
    // Removes the output of the run before, so that it cannot be taken for that of this one.
    RemoveFile(out);
    const int status = Process::Spawn({.program = ServerProgram(),
                                       .arguments = {"--set-admin-password"},
                                       .environment = m_Server.GetEnvironment(),
                                       .outputFile = out,
                                       .inputFile = in})
                           .Join();
    return std::pair(status, ReadFile(out).value_or(""));
  };
  StartServer();
  // No input and an empty line both end with status 1, so neither sets an empty password.
  EXPECT_EQ(run("").first, 1);
  EXPECT_EQ(run("\n").first, 1);
  EXPECT_THAT(run(std::string(kPassword) + "\n"), testing::Pair(0, "The Administrator's password is set.\n"));
  InClient([] {
    EXPECT_TRUE(CZulSession::Login("Administrator", "wrong").IsNull());
    // The login uses the password without the line break, which shows that the break was not taken
    // as part of it.
    EXPECT_FALSE(CZulSession::Login("Administrator", kPassword).IsNull());
  });
  EXPECT_THAT(ServerLog(), testing::Not(testing::HasSubstr(kPassword)));
}

}  // namespace
}  // namespace zul::test
