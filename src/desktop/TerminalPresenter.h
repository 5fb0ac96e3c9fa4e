#pragma once

#include <zul/desktop/CZulPresenter.h>

namespace zul {

/// The presenter of a process that has installed none: it asks on the controlling terminal, a line at a time, and
/// end of file (Ctrl-D) or a hang-up is Cancel. It opens the terminal for each dialog, so a process may gain or lose
/// one. Without a terminal a prompt is cancelled at once and a message goes to standard error.
///
/// An error is shown as the library's message box, through the process's message hook.
class TerminalPresenter final : public CZulPresenter {
 public:
  int ShowLogin(CZulLoginDialog& dialog) override;
  int ShowError(CZulErrorDialog& dialog) override;
  int ShowNewUser(CZulNewUserDialog& dialog) override;
  bool ShowMessageBox(const CZulMessageBox& box) override;
  void Beep() override;
  /// Ends the login's reads of the terminal.
  void CancelLogin() override;
  void ResumeLogin() override;
};

}  // namespace zul
