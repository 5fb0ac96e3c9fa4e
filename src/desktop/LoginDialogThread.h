#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include <zul/foundation/CZulThread.h>

class CZulServer;
class CZulServerLogin;
class CZulThreadData;

namespace zul {

/// One prompt, from the thread that wants a login to the login thread and back.
struct LoginRequest {
  const CZulServer& server;
  std::string prompt;
  std::string userName;
  std::string proxyName;
  std::string password;
  bool proxy;
  bool localLogin;
  CZulThreadData* caller;
  int result;
};

/// The thread that shows the login dialog, with the session and callbacks of the thread that asks.
class LoginDialogThread final : public CZulThread {
 public:
  /// Never destroyed, since the library may be stopped by the destructor of a static object.
  static LoginDialogThread& Get();

  /// Counts one more user, and returns when the dialog exists.
  void Start();
  /// Has the presenter close the prompt that is open, or cancels the next, and returns once none is open. Every prompt
  /// is cancelled from then until Start.
  void Stop();
  /// Answers `request` with the dialog; Cancel when the thread does not run.
  void Show(LoginRequest& request);

 private:
  LoginDialogThread() = default;

  void Run() override;
  void Answer(CZulServerLogin& login, LoginRequest& request);
  /// Cancel without a dialog once Stop has been called.
  int ShowModal(CZulServerLogin& login);
  void Publish(CZulServerLogin* login, bool ended);

  std::mutex m_Mutex;
  std::condition_variable m_Published;
  CZulServerLogin* m_Login = nullptr;
  bool m_Ended = false;
  bool m_Stopping = false;
  bool m_Showing = false;
};

}  // namespace zul
