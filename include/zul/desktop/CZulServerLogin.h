#pragma once

#include <string>
#include <vector>

#include <zul/desktop/CZulDialog.h>
#include <zul/servers/CZulServer.h>

class CZulIString;
class CZulString;
class CZulThreadData;

/// The login dialog's window: a user name with the users to choose from, a password, and "Act as someone else" with
/// the users whom the chosen one may act as. Filling the lists asks the server, with the session of the thread that
/// wants the login.
class CZulLoginDialog : public CZulDialogWindow {
 public:
  static constexpr const char* kUserLabel = "Connect as:";
  static constexpr const char* kPasswordLabel = "Password:";
  static constexpr const char* kActAsCheckBox = "Act as someone else";
  static constexpr const char* kProxyLabel = "Act as:";

  /// A user that the list might offer.
  struct Candidate {
    std::string name;
    bool remoteLoginAllowed;
  };
  /// The names offered for a login: all for the local server, elsewhere only those who may log in remotely.
  static std::vector<std::string> OfferedUsers(const std::vector<Candidate>& users, bool localServer);

  /// Sets the dialog up for one prompt. `caller` is the thread data of the thread that asks, or null.
  void Prepare(const CZulServer& server, std::string prompt, std::string userName, std::string proxyName,
               bool localLogin, bool proxy, CZulThreadData* caller);
  const char* GetTitle() const override;
  /// A failure to fill the lists is shown, and the dialog opens all the same.
  void OnInitDialog() override;
  int ShowWith(CZulPresenter& presenter) override;

  const std::string& GetPrompt() const { return m_Prompt; }
  const std::string& GetServerName() const { return m_ServerName; }
  const std::vector<std::string>& GetUserNames() const { return m_UserNames; }
  const std::string& GetUserName() const { return m_UserName; }
  /// Any name may be typed; the list of proxies follows it.
  void SetUserName(std::string name);
  const std::string& GetPassword() const { return m_Password; }
  void SetPassword(std::string password);
  /// Overwrites the password.
  void ClearPassword();
  bool IsActAsEnabled() const { return m_ActAsEnabled; }
  bool GetActAs() const { return m_ActAs; }
  /// The check box "Act as someone else": it enables the proxy's label and list.
  void SetActAs(bool actAs);
  bool IsProxyEnabled() const { return m_ProxyEnabled; }
  const std::vector<std::string>& GetProxyNames() const { return m_ProxyNames; }
  const std::string& GetProxyName() const { return m_ProxyName; }
  void SetProxyName(std::string name) { m_ProxyName = std::move(name); }
  CZulThreadData* GetCaller() const { return m_Caller; }
  /// Lets go of the caller and of the server once the prompt is answered.
  void ClearCaller();

 private:
  void FillUsers();
  void FillProxies();
  void ShowFailures(void (CZulLoginDialog::*fill)(), int line);

  CZulServer m_Server;
  bool m_LocalLogin = false;
  CZulThreadData* m_Caller = nullptr;
  std::vector<std::string> m_ProxyNames;
  std::vector<std::string> m_UserNames;
  std::string m_Password;
  std::string m_Prompt;
  bool m_ActAs = false;
  bool m_ActAsEnabled = true;
  bool m_ProxyEnabled = false;
  std::string m_ProxyName;
  std::string m_ProposedProxyName;
  std::string m_UserName;
  std::string m_ServerName;
};

/// The login dialog of the library's login thread, which CZulAPI::Start starts and Stop ends.
class CZulServerLogin : public CZulDialog {
 public:
  CZulServerLogin();

  void init() override;
  CZulLoginDialog* dialog() const { return static_cast<CZulLoginDialog*>(m_Dialog.get()); }
  CZulLoginDialog* operator->() const { return dialog(); }

  /// The login callback that CZulAPI::Start installs: it has the login thread show the dialog, and waits for the
  /// answer. Callers take turns. False at once before Start or after Stop, since there is no dialog then.
  static bool Callback(const CZulServer& server, CZulIString& userName, CZulIString& proxyName, CZulString& password,
                       bool& proxy, bool localLogin, bool retry);
};
