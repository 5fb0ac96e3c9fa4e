#include <zul/desktop/CZulExceptionDlg.h>
#include <zul/desktop/CZulNewUserDlg.h>
#include <zul/desktop/CZulPresenter.h>
#include <zul/desktop/CZulServerLogin.h>
#include <zul/foundation/CZulIString.h>
#include <zul/foundation/CZulODBCException.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulSession.h>

#include "foundation/Messages.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

constexpr const char* kPassword = "Tangerine Seventeen";

TEST(LoginDialog, OffersOnlyUsersWithRemoteLoginForARemoteServer) {
  const std::vector<CZulLoginDialog::Candidate> users = {{"Ann", true}, {"Ben", false}, {"Carl", true}};
  EXPECT_THAT(CZulLoginDialog::OfferedUsers(users, /*localServer=*/true), ElementsAre("Ann", "Ben", "Carl"));
  EXPECT_THAT(CZulLoginDialog::OfferedUsers(users, /*localServer=*/false), ElementsAre("Ann", "Carl"));
}

TEST(ErrorDialog, OpensShortAndShowsTheDetailsOnce) {
  InChild([] {
    CZulExceptionDlg plain(CZulException(Error::InvalidObject, "raised.cpp", 7), "caught.cpp", 12);
    CZulErrorDialog& window = *plain.dialog();
    window.OnInitDialog();
    EXPECT_EQ(window.GetMessage(),
              "An error occured.\nYou can continue to use the program.\n\nPress the details button for more "
              "information.");
    EXPECT_EQ(window.GetDetails(),
              "Exception Description:\r\nInvalid object.\r\n\r\nRaised in File: raised.cpp\r\nOn line: 7\r\n\r\n"
              "Caught in File: caught.cpp\r\nLine: 12\r\n\r\n");
    EXPECT_FALSE(window.IsShowingDetails());
    EXPECT_TRUE(window.HasDetailsButton());
    window.OnDetails();
    EXPECT_TRUE(window.IsShowingDetails());
    EXPECT_FALSE(window.HasDetailsButton());

    CZulExceptionDlg given(CZulException(Error::InvalidObject), CZulString("Saving failed."), "c", 1);
    given.SetExtraDetailInformation("Extra");
    given->OnInitDialog();
    EXPECT_EQ(given->GetMessage(), "Saving failed.");
    EXPECT_THAT(given->GetDetails(), StartsWith("Extra\r\n\r\nException Description:\r\n"));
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
  dialog->SetName("");
  EXPECT_FALSE(dialog->IsOKEnabled());
}

/// Shows an error whose message box says which process it is, and ends as `end` says.
void ShowErrorAs(std::string name, bool staysOpen) {
  static std::string self;
  static bool forever;
  self = name;
  forever = staysOpen;
  SetMessageHook([](const Message&) {
    Reach(self + " shows");
    if (forever) WaitForever();
    EXPECT_TRUE(Reached("first closes")) << self << " is shown while the first is";
    Reach(self + " closes");
    return false;
  });
  Reach(self + " waits");
  CZulException(Error::InvalidObject).ShowMessage("here.cpp", 1);
}

TEST(ErrorDialog, OneAtATimeInTheInstance) {
  auto first = Spawn([] {
    SetMessageHook([](const Message&) {
      Reach("first shows");
      Await("second waits");
      Reach("first closes");
      return false;
    });
    CZulException(Error::InvalidObject).ShowMessage("here.cpp", 1);
  });
  Await("first shows");
  auto second = Spawn(ShowErrorAs, std::string("second"), false);
  second.Wait();
  first.Wait();
}

TEST(ErrorDialog, ADeadProcessFreesTheTurn) {
  auto first = Spawn(ShowErrorAs, std::string("first"), true);
  Await("first shows");
  auto second = Spawn(ShowErrorAs, std::string("second"), false);
  Await("second waits");
  EXPECT_FALSE(Reached("second shows"));
  Reach("first closes");
  first.Kill();
  second.Wait();
}

TEST(ServerLogin, BeforeTheStartThereIsNoDialogToAsk) {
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
  static inline std::vector<std::string> seen;

  int ShowLogin(CZulLoginDialog& dialog) override {
    seen.push_back(dialog.GetPrompt());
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
      ben.AddProxy(ann);
    }
    static Toolkit toolkit;
    EXPECT_EQ(CZulPresenter::Install(&toolkit), nullptr);
    CZulRegistry::Set(CZulRegistry::UseWindowsUserName, false);
    EXPECT_TRUE(CZulSession::LoginWin32() == CZulUser::FindUser("Ann", CZulServer::LocalServer));
    EXPECT_TRUE(CZulSession::GetEffectiveUser(CZulServer::LocalServer) ==
                CZulUser::FindUser("Ben", CZulServer::LocalServer));
    CZulODBCException(Error::ODBC, "S1000", "locked").ShowMessage("here.cpp", 3);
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
