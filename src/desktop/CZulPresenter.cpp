#include <atomic>

#include <zul/desktop/CZulExceptionDlg.h>
#include <zul/desktop/CZulPresenter.h>
#include <zul/foundation/CZulString.h>

#include "desktop/TerminalPresenter.h"
#include "foundation/Messages.h"

using namespace zul;

namespace {

constinit TerminalPresenter terminalPresenter;
constinit std::atomic<CZulPresenter*> installed = nullptr;

bool PresentMessage(const Message& message) {
  return CZulPresenter::Get().ShowMessageBox(
      {.title = message.title, .text = message.text, .details = message.details, .offerRetry = message.offerRetry});
}

void PresentException(const CZulException& exception, std::string_view extraDetail, const CZulString& caughtFile,
                      int caughtLine) {
  CZulExceptionDlg dialog(exception, caughtFile, caughtLine);
  if (!extraDetail.empty()) dialog.SetExtraDetailInformation(CZulString(extraDetail));
  dialog.DoModal();
}

/// From the library's loading on, its messages and error dialogs go to the presenter.
[[maybe_unused]] const bool hooksInstalled = (SetMessageHook(PresentMessage), SetExceptionHook(PresentException), true);

}  // namespace

CZulPresenter::~CZulPresenter() = default;

void CZulPresenter::CancelLogin() {}

void CZulPresenter::ResumeLogin() {}

CZulPresenter& CZulPresenter::Get() {
  CZulPresenter* presenter = installed.load();
  return presenter ? *presenter : terminalPresenter;
}

CZulPresenter* CZulPresenter::Install(CZulPresenter* presenter) { return installed.exchange(presenter); }
