#include <zul/desktop/CZulExceptionDlg.h>
#include <zul/desktop/CZulPresenter.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulString.h>

#include "foundation/StringTable.h"
#include "foundation/Text.h"
#include "platform/File.h"
#include "platform/Instance.h"

using namespace zul;

namespace {

/// How many error dialogs of the calling thread are open, one within the other.
thread_local int openHere = 0;

}  // namespace

/// The right to show an error dialog in the instance. The kernel ends it with its process, so a dead owner frees it. A
/// thread that has it already may show another within the first.
class zul::ErrorDialogTurn {
 public:
  ErrorDialogTurn() {
    if (openHere == 0) {
      m_File.emplace(Instance::PathOf("ZUL_EXCEPTION_DLG.lock"), File::Mode::Update);
      m_File->Lock(File::LockKind::Exclusive);
    }
    ++openHere;
  }
  ErrorDialogTurn(const ErrorDialogTurn&) = delete;
  ErrorDialogTurn& operator=(const ErrorDialogTurn&) = delete;
  ~ErrorDialogTurn() { --openHere; }

 private:
  std::optional<File> m_File;
};

namespace {

/// The fields of the exception are read through buffers of this size.
constexpr int kFieldSize = 1024;

/// An error that cannot wait for its turn is shown all the same.
std::unique_ptr<ErrorDialogTurn> AwaitTurn() {
  try {
    return std::make_unique<ErrorDialogTurn>();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

const char* CZulErrorDialog::GetTitle() const { return "Tolvex Kindrel Error"; }

void CZulErrorDialog::OnInitDialog() {
  if (!m_MessageSet) m_Message = FindString(StringId::ErrorOccurred);
  m_Details = Format(FindString(StringId::ExceptionDetails), m_Description.c_str(), m_RaisedFile.c_str(), m_RaisedLine,
                     m_CaughtFile.c_str(), m_CaughtLine);
  if (!m_ExtraDetail.empty()) m_Details = m_ExtraDetail + "\r\n\r\n" + m_Details;
  m_ShowingDetails = false;
}

int CZulErrorDialog::ShowWith(CZulPresenter& presenter) { return presenter.ShowError(*this); }

CZulExceptionDlg::CZulExceptionDlg() = default;

CZulExceptionDlg::CZulExceptionDlg(const CZulException& exception, const CZulString& caughtFile, int caughtLine) {
  Take(exception, caughtFile, caughtLine);
}

CZulExceptionDlg::CZulExceptionDlg(const CZulException& exception, const CZulString& message,
                                   const CZulString& caughtFile, int caughtLine) {
  Take(exception, caughtFile, caughtLine);
  SetMessage(message.ToUtf8());
}

CZulExceptionDlg::CZulExceptionDlg(const CZulException& exception, unsigned int messageId, const CZulString& caughtFile,
                                   int caughtLine) {
  Take(exception, caughtFile, caughtLine);
  const char* message = FindString(StringId{messageId});
  SetMessage(message ? message : "");
}

CZulExceptionDlg::~CZulExceptionDlg() = default;

void CZulExceptionDlg::init() {
  if (!m_Dialog) m_Dialog = std::make_unique<CZulErrorDialog>();
}

void CZulExceptionDlg::SetExtraDetailInformation(const CZulString& information) {
  init();
  dialog()->m_ExtraDetail = information.ToUtf8();
}

void CZulExceptionDlg::Take(const CZulException& exception, const CZulString& caughtFile, int caughtLine) {
  init();
  m_Turn = AwaitTurn();
  char field[kFieldSize];
  CZulErrorDialog& window = *dialog();
  window.m_RaisedFile = exception.GetFile(field, kFieldSize);
  window.m_Description = exception.GetError(field, kFieldSize);
  window.m_RaisedLine = exception.GetLine();
  window.m_CaughtFile = caughtFile.ToUtf8();
  window.m_CaughtLine = caughtLine;
}

void CZulExceptionDlg::SetMessage(std::string message) {
  dialog()->m_Message = std::move(message);
  dialog()->m_MessageSet = true;
}
