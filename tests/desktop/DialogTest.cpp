/*
 * Drives the login, error and new-user dialogs without a screen: a test prepares a dialog, calls
 * its handlers as a toolkit would and reads back the state to be shown. Error dialogs take turns
 * across processes by a lock file, which is tested with child processes that hold their dialog
 * open until told to close. The last part installs a presenter of its own and records what the
 * library hands it during a login and two error messages.
 */
#include <sys/stat.h>

#include <sstream>

#include <zul/desktop/CZulExceptionDlg.h>
#include <zul/desktop/CZulNewUserDlg.h>
#include <zul/desktop/CZulPresenter.h>
#include <zul/desktop/CZulServerLogin.h>
#include <zul/foundation/CZulIString.h>
#include <zul/foundation/CZulODBCException.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "commands/server/SettingCommands.h"
#include "foundation/Messages.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

constexpr const char* kPassword = "Tangerine Seventeen";

using LoginDialog = ServerTest;

// The insert statement below writes this number out as 7, so the two must stay equal.
constexpr LID kAnnex = 7;

TEST_F(LoginDialog, OffersOnlyUsersWithRemoteLoginForARemoteServer) {
  InClient([] {
    const CZulSystemUserScope systemUser;
    CZulUser::MakeUser(CZulServer::LocalServer, "Ann", /*orExisting=*/false);
    const CZulTCPIPServer annex("Annex", "annex.example", 40000);
    CZulServerSetOffLineCmd(annex, true).SendLocal();
    annex.SetServerLID(kAnnex);
  });
  // The rows go straight into the table. Far and Near have the same rights and differ in
  // RemoteLoginAllowed, so offering Far alone shows that this column decides. The 9 is the number
  // of the user scope.
  Query(
      "insert into ZULEntities (OID_Type, OID_LID, OID_DID, Name, Rights, RemoteLoginAllowed, DefaultACL, "
      "xTimestamp) values (9, 7, 5000, 'Far', 4095, 1, '00', '2026-01-01 00:00:00.000'), "
      "(9, 7, 5001, 'Near', 4095, 0, '00', '2026-01-01 00:00:00.000')");
  // The rows did not pass through the running server, so it starts afresh before a client looks
  // for them.
  RestartServer();
  InClient([] {
    CZulServerLogin login;
    login.init();
    login->Prepare(CZulServer::FindServer(kAnnex), "Log in", "Far", "", /*localLogin=*/false, /*proxy=*/false,
                   CZulThreadData::Get());
    login->OnInitDialog();
    EXPECT_EQ(login->GetServerName(), "Annex");
    EXPECT_THAT(login->GetUserNames(), ElementsAre("Far"));
    EXPECT_FALSE(login->IsActAsEnabled()) << "Far may act as nobody else";
    // The same dialog is prepared a second time, so its names have to be those of the local server
    // now and not the ones left from the annex.
    login->Prepare(CZulServer::LocalServer, "Log in", "Ann", "", /*localLogin=*/true, /*proxy=*/false,
                   CZulThreadData::Get());
    login->OnInitDialog();
    // A superset, since the local server may have further users that do not matter here.
    EXPECT_THAT(login->GetUserNames(), testing::IsSupersetOf({"Administrator", "Ann"}));
  });
}

TEST(ErrorDialog, OpensShortAndShowsTheDetailsOnce) {
  InChild([] {
    CZulExceptionDlg plain(CZulException(Error::InvalidObject, "raised.cpp", 7), "caught.cpp", 12);
    CZulErrorDialog& window = *plain.dialog();
    window.OnInitDialog();
    // The message breaks its lines with \n, the details with \r\n.
    EXPECT_EQ(window.GetMessage(),
              "An error occured.\nYou can continue to use the program.\n\nPress the details button for more "
              "information.");
    EXPECT_EQ(window.GetDetails(),
              "Exception Description:\r\nInvalid object.\r\n\r\nRaised in File: raised.cpp\r\nOn line: 7\r\n\r\n"
              "Caught in File: caught.cpp\r\nLine: 12\r\n\r\n");
    EXPECT_FALSE(window.IsShowingDetails());
    EXPECT_TRUE(window.HasDetailsButton());
    // Works in one direction: the details open and the button disappears, so they cannot be asked
    // for twice.
    window.OnDetails();
    EXPECT_TRUE(window.IsShowingDetails());
    EXPECT_FALSE(window.HasDetailsButton());

    // A text from the caller replaces the general message, while the details still describe the
    // exception, here preceded by the extra information and a blank line.
    CZulExceptionDlg given(CZulException(Error::InvalidObject), CZulString("Saving failed."), "c", 1);
    given.SetExtraDetailInformation("Extra");
    given->OnInitDialog();
    EXPECT_EQ(given->GetMessage(), "Saving failed.");
    EXPECT_THAT(given->GetDetails(), StartsWith("Extra\r\n\r\nException Description:\r\n"));
    // A number in place of a text picks the message from the library's table.
    CZulExceptionDlg fromTable(CZulException(Error::InvalidObject), 1059u, "c", 1);
    fromTable->OnInitDialog();
    EXPECT_EQ(fromTable->GetMessage(), "An unexpected error has ocurred.  The application will now exit.");
  });
}

TEST(NewUserDialog, AllowsOKOnlyWithAName) {
  CZulNewUserDlg dialog;
  dialog.init();
  EXPECT_FALSE(dialog->IsOKEnabled());
  dialog->SetName("Dana");
  EXPECT_TRUE(dialog->IsOKEnabled());
  // Emptying the name again must take the button back, which a check made just for the first input
  // would miss.
  dialog->SetName("");
  EXPECT_FALSE(dialog->IsOKEnabled());
}

/// Shows an error whose message box reaches "<name> shows", and closes on "<name> may close".
void ShowErrorAs(std::string name) {
  // The hook captures nothing, so the name reaches it through a static. Each process spawned here
  // shows a single error and has its own copy.
  static std::string self;
  self = name;
  SetMessageHook([](const Message&) {
    Reach(self + " shows");
    // Holds the message box open, and with it the turn, until the test lets go.
    Await(self + " may close");
    return false;
  });
  CZulException(Error::InvalidObject).ShowMessage("here.cpp", 1);
}

/// Whether a process waits for the turn of the error dialogs, as the kernel's table of locks says.
bool SomebodyWaitsForTheTurn() {
  struct stat lock {};
  // Without the lock file there is nothing to wait for.
  if (stat(Instance::PathOf("ZUL_EXCEPTION_DLG.lock").c_str(), &lock) != 0) return false;
  // The table of locks names a file as major:minor:inode followed by a space. The colon and the
  // space enclose the number, so inode 12 does not match 112 or 123.
  const std::string file = ":" + std::to_string(lock.st_ino) + " ";
  std::istringstream locks(ReadFile("/proc/locks").value_or(""));
  for (std::string line; std::getline(locks, line);) {
    // The kernel marks a waiting request with "->", which sets it apart from the lock that is held
    // on the same file.
    if (line.find("-> FLOCK") != std::string::npos && line.find(file) != std::string::npos) return true;
  }
  return false;
}

TEST(ErrorDialog, OneAtATimeInTheInstance) {
  auto first = Spawn(ShowErrorAs, std::string("first"));
  Await("first shows");
  auto second = Spawn(ShowErrorAs, std::string("second"));
  // Without this wait the next check could pass merely because the second process had not got as
  // far as the lock.
  WaitUntil(SomebodyWaitsForTheTurn);
  EXPECT_FALSE(Reached("second shows"));
  Reach("first may close");
  first.Wait();
  Await("second shows");
  Reach("second may close");
  second.Wait();
}

TEST(ErrorDialog, ADeadProcessFreesTheTurn) {
  auto first = Spawn(ShowErrorAs, std::string("first"));
  Await("first shows");
  auto second = Spawn(ShowErrorAs, std::string("second"));
  WaitUntil(SomebodyWaitsForTheTurn);
  // The first process never hears that it may close, so its turn can end by its death alone: the
  // kernel drops the lock with the process's last descriptor.
  first.Kill();
  Await("second shows");
  Reach("second may close");
  second.Wait();
}

TEST(ServerLogin, BeforeTheStartThereIsNoDialogToAsk) {
  // Runs in a child without the library's start, where the callback must answer false instead of
  // showing anything.
  EXPECT_FALSE(InChild([] {
    CZulIString name("Ann");
    CZulIString proxyName;
    CZulString password;
    bool proxy = false;
    return CZulServerLogin::Callback(CZulServer::LocalServer, name, proxyName, password, proxy, true, false);
  }));
}

/// A toolkit of the application's own, that answers the login dialog as Ann acting as Ben and tells what it saw.
class Toolkit final : public CZulPresenter {
 public:
  // Filled in the client process. The test's own process sees nothing of it, so the client returns
  // the vector as its result.
  static inline std::vector<std::string> seen;

  int ShowLogin(CZulLoginDialog& dialog) override {
    seen.push_back(dialog.GetPrompt());
    // Ben comes first and Ann second, so the notes show that the offered names follow the user
    // that is typed in: Ben has himself alone, Ann has herself and Ben.
    dialog.SetUserName("Ben");
    Note(dialog);
    dialog.SetUserName("Ann");
    Note(dialog);
    dialog.SetActAs(true);
    Note(dialog);
    dialog.SetProxyName("Ben");
    dialog.SetPassword(kPassword);
    return CZulDialog::kOK;
  }
  int ShowError(CZulErrorDialog& dialog) override {
    seen.push_back(dialog.GetMessage());
    return CZulDialog::kOK;
  }
  int ShowNewUser(CZulNewUserDialog& /*dialog*/) override { return CZulDialog::kCancel; }
  bool ShowMessageBox(const CZulMessageBox& box) override {
    seen.emplace_back(box.text);
    return false;
  }
  void Beep() override {}

 private:
  static void Note(const CZulLoginDialog& dialog) {
    std::string proxies;
    for (const std::string& name : dialog.GetProxyNames()) proxies += name + ",";
    // Gives, for example, "Ann: may act, offers Ann,Ben," where every name is followed by a comma,
    // the last one too.
    seen.push_back(dialog.GetUserName() + ": " + (dialog.IsActAsEnabled() ? "may act" : "may not act") +
                   (dialog.IsProxyEnabled() ? ", acts as one of " : ", offers ") + proxies);
  }
};

using InstalledPresenter = ServerTest;

TEST_F(InstalledPresenter, ShowsTheDialogsAndMessagesOfTheLibrary) {
  const std::vector<std::string> seen = InClient([] {
    {
      const CZulSystemUserScope systemUser;
      const CZulUser ann = CZulUser::MakeUser(CZulServer::LocalServer, "Ann", /*orExisting=*/false);
      const CZulUser ben = CZulUser::MakeUser(CZulServer::LocalServer, "Ben", /*orExisting=*/false);
      ann.SetPassword(kPassword);
      // Ann becomes a proxy of Ben, which is what lets her act as him. The reverse is not set up,
      // hence "may not act" for Ben.
      ben.AddProxy(ann);
    }
    // Installed by its address, so it has to outlive the calls below. Install returns the
    // presenter that was there before, null at first and the toolkit when it is removed.
    static Toolkit toolkit;
    EXPECT_EQ(CZulPresenter::Install(&toolkit), nullptr);
    CZulRegistry::Set(CZulRegistry::UseWindowsUserName, false);
    EXPECT_TRUE(CZulSession::LoginWin32() == CZulUser::FindUser("Ann", CZulServer::LocalServer));
    EXPECT_TRUE(CZulSession::GetEffectiveUser(CZulServer::LocalServer) ==
                CZulUser::FindUser("Ben", CZulServer::LocalServer));
    CZulODBCException(Error::ODBC, "S1000", "locked").ShowMessage("here.cpp", 3);
    // Without a place of catching, the exception goes to ShowMessageBox with its short text. The
    // one before names a place and arrives at ShowError.
    CZulException(Error::InvalidObject, "raised.cpp", 7).ShowMessage();
    EXPECT_EQ(CZulPresenter::Install(nullptr), &toolkit);
    return Toolkit::seen;
  });
  EXPECT_THAT(seen, ElementsAre("Please enter a user name and password for server:", "Ben: may not act, offers Ben,",
                                "Ann: may act, offers Ann,Ben,", "Ann: may act, acts as one of Ann,Ben,",
                                HasSubstr("An error occured."), "Invalid object.\n\nFile:  raised.cpp\nLine:  7\n"));
}

}  // namespace
}  // namespace zul::test
