#include <zul/desktop/CZulNewUserDlg.h>
#include <zul/desktop/CZulPresenter.h>

const char* CZulNewUserDialog::GetTitle() const { return "Tolvex Kindrel Login"; }

int CZulNewUserDialog::ShowWith(CZulPresenter& presenter) { return presenter.ShowNewUser(*this); }

CZulNewUserDlg::CZulNewUserDlg() = default;

void CZulNewUserDlg::init() {
  if (!m_Dialog) m_Dialog = std::make_unique<CZulNewUserDialog>();
}
