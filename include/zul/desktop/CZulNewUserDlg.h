#pragma once

#include <string>

#include <zul/desktop/CZulDialog.h>

/// The window of the dialog that asks for the name of a user who is to be made. OK is enabled only with a name.
class CZulNewUserDialog : public CZulDialogWindow {
 public:
  static constexpr const char* kPrompt = "Please enter your name.  A new user will be created for you.";

  const char* GetTitle() const override;
  void OnInitDialog() override {}
  int ShowWith(CZulPresenter& presenter) override;

  const std::string& GetName() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  bool IsOKEnabled() const { return !m_Name.empty(); }

 private:
  std::string m_Name;
};

/// Asks for the name of a user who is to be made.
class CZulNewUserDlg : public CZulDialog {
 public:
  CZulNewUserDlg();

  void init() override;
  CZulNewUserDialog* dialog() const { return static_cast<CZulNewUserDialog*>(m_Dialog.get()); }
  CZulNewUserDialog* operator->() const { return dialog(); }
};
