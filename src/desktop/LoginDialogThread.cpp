/*
 * Shows login prompts on a thread of their own. Show passes a LoginRequest to the thread by
 * notification; Run picks it up, and Answer fills it from the one dialog that lives as long as
 * Run. m_Mutex guards the published dialog and the flags, and m_Published wakes Start and Stop
 * when these change.
 */
#include "desktop/LoginDialogThread.h"

#include <optional>

#include <zul/desktop/CZulPresenter.h>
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
    // Reset before Create, or the wait below could end on the m_Ended of an earlier run.
    const std::lock_guard lock(m_Mutex);
    m_Ended = false;
    m_Stopping = false;
    CZulPresenter::Get().ResumeLogin();
  }
  Create();
  std::unique_lock lock(m_Mutex);
  // m_Ended also ends the wait, for a Run that leaves through Unpublish without having published
  // its dialog.
  m_Published.wait(lock, [&] { return m_Login || m_Ended; });
}

void LoginDialogThread::Stop() {
  std::unique_lock lock(m_Mutex);
  // ShowModal tests m_Stopping and sets m_Showing under the same mutex. So a prompt either sees
  // the stop and cancels, or already counts as showing and is waited for.
  m_Stopping = true;
  CZulPresenter::Get().CancelLogin();
  m_Published.wait(lock, [&] { return !m_Showing; });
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
  const int result = ShowModal(login);
  if (result == CZulDialog::kOK) {
    request.userName = dialog.GetUserName();
    request.proxyName = dialog.GetProxyName();
    request.proxy = dialog.GetActAs();
    request.password = dialog.GetPassword();
  }
  // The dialog serves the next request too, so the password and the caller are dropped whatever
  // the result, after the password has been copied.
  dialog.ClearPassword();
  dialog.ClearCaller();
  request.result = result;
}

int LoginDialogThread::ShowModal(CZulServerLogin& login) {
  {
    const std::lock_guard lock(m_Mutex);
    if (m_Stopping) return CZulDialog::kCancel;
    m_Showing = true;
  }
  // Declared before `adopted` and so destroyed after it: Stop returns only when the caller's
  // thread data has been given up, also after an exception.
  struct Shown {
    LoginDialogThread& thread;
    ~Shown() {
      const std::lock_guard lock(thread.m_Mutex);
      thread.m_Showing = false;
      thread.m_Published.notify_all();
    }
  } const shown{*this};
  std::optional<AdoptedThreadData> adopted;
  if (login.dialog()->GetCaller()) adopted.emplace(login.dialog()->GetCaller());
  try {
    return login.DoModal();
  } catch (const std::exception&) {
    return CZulDialog::kCancel;
  }
}

void LoginDialogThread::Publish(CZulServerLogin* login, bool ended) {
  const std::lock_guard lock(m_Mutex);
  m_Login = login;
  m_Ended = ended;
  m_Published.notify_all();
}

}  // namespace zul
