#pragma once

#include <string_view>

class CZulErrorDialog;
class CZulLoginDialog;
class CZulNewUserDialog;

/// A message box of the library: a text, with details on request, and an OK button or Retry and Cancel.
struct CZulMessageBox {
  std::string_view title;
  std::string_view text;
  std::string_view details = {};
  bool offerRetry = false;
};

/// How the library shows its dialogs and message boxes to a person. The default one talks on the controlling terminal
/// (/dev/tty), and without one a prompt answers Cancel at once and an error goes to standard error.
///
/// An application with a toolkit of its own derives from this class and installs an object of it before
/// CZulAPI::Start. Each operation shows its dialog modally and returns when the person has closed it: the login
/// dialog on the library's login thread, the others on the thread that has something to show, so that several may
/// come at once. A dialog's window holds the state of its controls: call its setters as the person changes them,
/// since they enable and fill the other controls. The library's message boxes may come when the shared heap is lost,
/// so ShowMessageBox must not use the library.
class CZulPresenter {
 public:
  virtual ~CZulPresenter();

  /// The installed presenter.
  static CZulPresenter& Get();
  /// Installs `presenter` for the whole process, and returns the former one (null for the terminal's). Null installs
  /// the terminal's again. The object must outlive its use.
  static CZulPresenter* Install(CZulPresenter* presenter);

  /// These return CZulDialog::kOK or kCancel.
  virtual int ShowLogin(CZulLoginDialog& dialog) = 0;
  virtual int ShowError(CZulErrorDialog& dialog) = 0;
  virtual int ShowNewUser(CZulNewUserDialog& dialog) = 0;
  /// True for Retry.
  virtual bool ShowMessageBox(const CZulMessageBox& box) = 0;
  /// The exclamation sound, before a prompt is asked again.
  virtual void Beep() = 0;
  /// CZulAPI::Stop calls it on its own thread: the login dialog that is open, or that opens before ResumeLogin, is
  /// to close soon with kCancel. By default nothing happens, and Stop waits until the person has closed the dialog.
  virtual void CancelLogin();
  /// CZulAPI::Start calls it: the login dialog may be shown again.
  virtual void ResumeLogin();
};
