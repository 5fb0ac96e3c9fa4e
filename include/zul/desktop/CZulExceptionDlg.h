#pragma once

#include <memory>
#include <string>

#include <zul/desktop/CZulDialog.h>

class CZulException;
class CZulString;

namespace zul {
class ErrorDialogTurn;
}

/// The error dialog's window. It opens in its short form, with the message, OK and "Details>>"; that button shows the
/// details and goes.
class CZulErrorDialog : public CZulDialogWindow {
 public:
  static constexpr const char* kDetailsButton = "Details>>";

  const char* GetTitle() const override;
  /// Without a message of its own the dialog says that an error occurred, and that the program can go on.
  void OnInitDialog() override;
  int ShowWith(CZulPresenter& presenter) override;

  const std::string& GetMessage() const { return m_Message; }
  /// Where the exception was raised and caught, after any extra information of its kind.
  const std::string& GetDetails() const { return m_Details; }
  bool IsShowingDetails() const { return m_ShowingDetails; }
  bool HasDetailsButton() const { return !m_ShowingDetails; }
  void OnDetails() { m_ShowingDetails = true; }

 private:
  friend class CZulExceptionDlg;

  std::string m_Details;
  std::string m_Message;
  std::string m_RaisedFile;
  int m_RaisedLine = 0;
  std::string m_Description;
  std::string m_CaughtFile;
  int m_CaughtLine = 0;
  std::string m_ExtraDetail;
  bool m_MessageSet = false;
  bool m_ShowingDetails = false;
};

/// Shows an exception with its details; CZulException::ShowMessage with a place makes one. Error dialogs of all the
/// processes of the instance take turns: the constructor waits, without limit, until no other is open, also when the
/// process that showed one has died.
class CZulExceptionDlg : public CZulDialog {
 public:
  CZulExceptionDlg();
  CZulExceptionDlg(const CZulException& exception, const CZulString& caughtFile, int caughtLine);
  CZulExceptionDlg(const CZulException& exception, const CZulString& message, const CZulString& caughtFile,
                   int caughtLine);
  CZulExceptionDlg(const CZulException& exception, unsigned int messageId, const CZulString& caughtFile,
                   int caughtLine);
  ~CZulExceptionDlg() override;

  void init() override;
  /// Put before the details.
  void SetExtraDetailInformation(const CZulString& information);
  CZulErrorDialog* dialog() const { return static_cast<CZulErrorDialog*>(m_Dialog.get()); }
  CZulErrorDialog* operator->() const { return dialog(); }

 private:
  void Take(const CZulException& exception, const CZulString& caughtFile, int caughtLine);
  void SetMessage(std::string message);

  std::unique_ptr<zul::ErrorDialogTurn> m_Turn;
};
