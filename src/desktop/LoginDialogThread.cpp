#include "desktop/LoginDialogThread.h"

#include <optional>

#include <zul/desktop/CZulServerLogin.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulThreadData.h>

namespace zul {

LoginDialogThread& LoginDialogThread::Get() {
  static auto* const thread = new LoginDialogThread;
  return *thread;
}

void LoginDialogThread::Start() {
  {
    const std::lock_guard lock(m_Mutex);
    m_Ended = false;
  }
  Create();
  std::unique_lock lock(m_Mutex);
  m_Published.wait(lock, [&] { return m_Login || m_Ended; });
}

void LoginDialogThread::Show(LoginRequest& request) {
  request.result = CZulDialog::kCancel;
  {
    const std::lock_guard lock(m_Mutex);
    if (!m_Login) return;
  }
  Notify(0, &request);
}

void LoginDialogThread::Run() {
  CZulServerLogin login;
  // Before the dialog goes, so that nobody finds it then.
  struct Unpublish {
    LoginDialogThread& thread;
    ~Unpublish() { thread.Publish(nullptr, /*ended=*/true); }
  } unpublish{*this};
  login.init();
  Publish(&login, /*ended=*/false);
  while (AwaitNotification()) {
    if (GetState() != State::Notified) continue;
    Answer(login, *static_cast<LoginRequest*>(GetNotificationData()));
    Notified(State::Waiting);
  }
}

void LoginDialogThread::Answer(CZulServerLogin& login, LoginRequest& request) {
  CZulLoginDialog& dialog = *login.dialog();
  dialog.Prepare(request.server, request.prompt, request.userName, request.proxyName, request.localLogin, request.proxy,
                 request.caller);
  int result = CZulDialog::kCancel;
  {
    std::optional<AdoptedThreadData> adopted;
    if (dialog.GetCaller()) adopted.emplace(dialog.GetCaller());
    try {
      result = login.DoModal();
    } catch (const std::exception&) {
      result = CZulDialog::kCancel;
    }
  }
  if (result == CZulDialog::kOK) {
    request.userName = dialog.GetUserName();
    request.proxyName = dialog.GetProxyName();
    request.proxy = dialog.GetActAs();
    request.password = dialog.GetPassword();
  }
  dialog.ClearPassword();
  dialog.ClearCaller();
  request.result = result;
}

void LoginDialogThread::Publish(CZulServerLogin* login, bool ended) {
  const std::lock_guard lock(m_Mutex);
  m_Login = login;
  m_Ended = ended;
  m_Published.notify_all();
}

}  // namespace zul
