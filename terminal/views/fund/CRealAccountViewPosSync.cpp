// Menu A's position sync of an operation account's instrument, which for now
// only reads the chooser's answer and logs it: nothing goes to the server.
#include "CKelvoReportRow.h"
#include "CPosSyncSelectDlg.h"
#include "CRealAccountView.h"
#include "Kelvo_Log.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "VirtualAccount.h"

void CRealAccountView::OnPosSync(KelvoPrompt& prompt) {
  RealAccount* account = GetFocusedAccount();
  if (account == nullptr || !m_ctx.runPosSyncDlg) return;
  CPosSyncSelectDlg dialog({m_ctx.operationAccounts, m_ctx.accounts}, m_ctx.instruments, prompt);
  dialog.SetRealAccount(account);
  if (m_ctx.runPosSyncDlg(dialog) != CPosSyncSelectDlg::kIdOk) return;
  const VirtualAccount* operation = dialog.GetVirtualAccount();
  const std::string instrument = dialog.GetInstrument();
  if (m_ctx.log != nullptr)
    m_ctx.log->Trace(3, "<App> RealVew PosSync [%s][%s][%s]", account->accountId.c_str(),
                     operation != nullptr ? operation->accountId.c_str() : "", instrument.c_str());
}
