#include <zul/desktop/CZulDialog.h>
#include <zul/desktop/CZulPresenter.h>

CZulDialogWindow::~CZulDialogWindow() = default;

CZulDialog::CZulDialog() = default;

CZulDialog::~CZulDialog() = default;

int CZulDialog::DoModal() {
  if (!m_Dialog) init();
  m_Dialog->OnInitDialog();
  return m_Dialog->ShowWith(CZulPresenter::Get());
}
