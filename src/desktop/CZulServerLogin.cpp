#include <algorithm>
#include <source_location>

#include <zul/desktop/CZulPresenter.h>
#include <zul/desktop/CZulServerLogin.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulIString.h>
#include <zul/foundation/CZulThreadData.h>

#include "desktop/LoginDialogThread.h"
#include "foundation/StringTable.h"
#include "platform/Secrets.h"

using namespace zul;

std::vector<std::string> CZulLoginDialog::OfferedUsers(const std::vector<Candidate>& users, bool localServer) {
  std::vector<std::string> offered;
  for (const Candidate& user : users) {
    if (localServer || user.remoteLoginAllowed) offered.push_back(user.name);
  }
  return offered;
}

void CZulLoginDialog::Prepare(const CZulServer& server, std::string prompt, std::string userName, std::string proxyName,
                              bool localLogin, bool proxy, CZulThreadData* caller) {
  m_Server.Rebind(server);
  m_Prompt = std::move(prompt);
  m_UserName = std::move(userName);
  m_ProxyName = m_ProposedProxyName = std::move(proxyName);
  m_LocalLogin = localLogin;
  m_ActAs = proxy;
  m_Caller = caller;
  ClearPassword();
}

const char* CZulLoginDialog::GetTitle() const { return "Tolvex Kindrel Login"; }

void CZulLoginDialog::OnInitDialog() {
  m_ServerName.clear();
  m_UserNames.clear();
  m_ProxyNames.clear();
  m_ActAsEnabled = m_LocalLogin;
  m_ProxyEnabled = m_ActAs;
  ShowFailures(&CZulLoginDialog::FillUsers, std::source_location::current().line());
  ShowFailures(&CZulLoginDialog::FillProxies, std::source_location::current().line());
}

int CZulLoginDialog::ShowWith(CZulPresenter& presenter) { return presenter.ShowLogin(*this); }

void CZulLoginDialog::SetUserName(std::string name) {
  if (name == m_UserName) return;
  m_UserName = std::move(name);
  ShowFailures(&CZulLoginDialog::FillProxies, std::source_location::current().line());
}

void CZulLoginDialog::SetPassword(std::string password) {
  ClearPassword();
  m_Password = std::move(password);
}

void CZulLoginDialog::ClearPassword() { EraseSecret(m_Password); }

void CZulLoginDialog::SetActAs(bool actAs) {
  m_ActAs = actAs;
  m_ProxyEnabled = actAs;
}

void CZulLoginDialog::ClearCaller() {
  m_Caller = nullptr;
  m_Server.Rebind(CZulServer());
}

void CZulLoginDialog::FillUsers() {
  m_ServerName = m_Server.GetName().ToUtf8();
  const bool local = m_Server == CZulServer::LocalServer;
  std::vector<Candidate> candidates;
  for (const CZulUser& user : CZulUser::GetUsers(m_Server)) {
    candidates.push_back({user.GetName().ToUtf8(), !local && user.GetRemoteLoginAllowed()});
  }
  m_UserNames = OfferedUsers(candidates, local);
}

/// The users whom the named one may act as, among them that user.
void CZulLoginDialog::FillProxies() {
  m_ProxyNames.clear();
  const CZulUser user = CZulUser::FindUser(CZulString(m_UserName), m_Server);
  if (!user.IsNull()) {
    for (const CZulUser& proxiable : user.GetProxiableUsers()) m_ProxyNames.push_back(proxiable.GetName().ToUtf8());
  }
  const std::string own = user.IsNull() ? m_UserName : user.GetName().ToUtf8();
  const bool proposed = std::ranges::find(m_ProxyNames, m_ProposedProxyName) != m_ProxyNames.end();
  m_ProxyName = proposed ? m_ProposedProxyName : own;
  const bool others = std::ranges::any_of(m_ProxyNames, [&](const std::string& name) { return name != own; });
  m_ActAsEnabled = others;
  m_ProxyEnabled = others && m_ActAs;
}

void CZulLoginDialog::ShowFailures(void (CZulLoginDialog::*fill)(), int line) {
  try {
    (this->*fill)();
  } catch (const CZulException& failure) {
    failure.ShowMessage(CZulString(std::source_location::current().file_name()), line);
  }
}

CZulServerLogin::CZulServerLogin() = default;

void CZulServerLogin::init() {
  if (!m_Dialog) m_Dialog = std::make_unique<CZulLoginDialog>();
}

bool CZulServerLogin::Callback(const CZulServer& server, CZulIString& userName, CZulIString& proxyName,
                               CZulString& password, bool& proxy, bool localLogin, bool retry) {
  if (retry) CZulPresenter::Get().Beep();
  LoginRequest request{.server = server,
                       .prompt = FindString(retry ? StringId::LoginRetry : StringId::LoginPrompt),
                       .userName = userName.ToUtf8(),
                       .proxyName = proxyName.ToUtf8(),
                       .password = {},
                       .proxy = proxy,
                       .localLogin = localLogin,
                       .caller = CZulThreadData::Get(),
                       .result = kCancel};
  LoginDialogThread::Get().Show(request);
  if (request.result != kOK) return false;
  userName = CZulString(request.userName);
  proxyName = CZulString(request.proxyName);
  password = CZulString(request.password);
  EraseSecret(request.password);
  proxy = request.proxy;
  return true;
}
