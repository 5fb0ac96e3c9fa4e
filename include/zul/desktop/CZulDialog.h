#pragma once

#include <memory>

class CZulPresenter;

/// The state of a dialog's controls and the logic between them. The installed CZulPresenter shows it: it reads the
/// controls, calls the setters as the person answers, and closes it with CZulDialog::kOK or kCancel.
class CZulDialogWindow {
 public:
  virtual ~CZulDialogWindow();

  virtual const char* GetTitle() const = 0;
  /// Fills the controls as the dialog opens.
  virtual void OnInitDialog() = 0;
  /// Hands the dialog to the presenter's operation for its kind, and returns the result.
  virtual int ShowWith(CZulPresenter& presenter) = 0;

 protected:
  CZulDialogWindow() = default;
};

/// Base of the dialog handles, which own their dialog window from `init` on.
class CZulDialog {
 public:
  static constexpr int kOK = 1;
  static constexpr int kCancel = 2;

  CZulDialog(const CZulDialog&) = delete;
  CZulDialog& operator=(const CZulDialog&) = delete;
  virtual ~CZulDialog();

  /// Makes the dialog window.
  virtual void init() = 0;
  /// Opens the dialog (with `init` first when it has no window) and returns when the person has closed it: kOK or
  /// kCancel. It blocks the calling thread.
  int DoModal();

 protected:
  CZulDialog();

  std::unique_ptr<CZulDialogWindow> m_Dialog;
};
