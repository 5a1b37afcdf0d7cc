/*
 * Lists the accounts with a checkbox each and, once two questions are answered with yes, has the
 * view clear the positions of the ticked ones. OnInitDialog stores each account's raw pointer as
 * its row's bookmark and OnOK reads it back, so the accounts must outlive the rows. OnInitDialog
 * must run before OnOK, which otherwise finds no rows.
 */
#include "CClearPosConfirmDlg.h"

#include "CKelvoReportColumn.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CVirtualAccountView.h"
#include "CommonHelpers.h"
#include "FixedColumnGrid.h"
#include "KelvoPrompt.h"
#include "ReportAlignment.h"
#include "ReportNotify.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

CClearPosConfirmDlg::CClearPosConfirmDlg(VirtualAccountManager& accounts, CVirtualAccountView& view,
                                         KelvoPrompt& prompt)
    : m_accounts(accounts), m_view(view), m_prompt(prompt) {}

void CClearPosConfirmDlg::OnInitDialog() {
  ApplyFixedGridSettings(m_grid, kGridId);
  ApplyDialogGridLook(m_grid, kDragKey);
  CKelvoReportColumn* state = m_grid.AddColumn(new CKelvoReportColumn(0, "状态", 60, true, kStateHeaderImage));
  CKelvoReportColumn* account = m_grid.AddColumn(new CKelvoReportColumn(1, "账号", 190, true));
  for (CKelvoReportColumn* column : {state, account}) column->SetAlignment(kAlignVCenter);
  m_grid.Populate();
  for (const auto& entry : m_accounts.GetAccounts()) {
    // Null entries get no row, so AccountOf never returns null for a row made here.
    if (entry.second == nullptr) continue;
    auto* record = new CKelvoReportRecord();
    CKelvoReportRecordItem* tick = record->AddItem(new CKelvoReportRecordItem());
    tick->HasCheckbox(true);
    tick->SetEditable(true);
    record->AddItem(new CKelvoReportRecordItem(entry.second->accountId.c_str()));
    record->SetBookmark(entry.second.get());
    m_grid.AddRecord(record);
  }
  m_grid.Populate();
}

// The cast holds because OnInitDialog sets each bookmark from a VirtualAccount pointer; rows added
// elsewhere would have to do the same.
VirtualAccount* CClearPosConfirmDlg::AccountOf(const CKelvoReportRecord* record) {
  return static_cast<VirtualAccount*>(record->GetBookmark());
}

bool CClearPosConfirmDlg::IsTicked(const CKelvoReportRecord* record) {
  const CKelvoReportRecordItem* tick = record->GetItem(0);
  return tick != nullptr && tick->IsChecked();
}

void CClearPosConfirmDlg::OnOK() {
  LogUi("Clear All Pos Confirm");
  // Set before the questions, so the flag stays true even when either answer is no and nothing is
  // cleared.
  m_bEnded = true;
  // Any answer but kYes stops here, and No is the default button. The questions come before the
  // ticks are read, so they are asked even with no account ticked.
  if (m_prompt.QuestionDefaultNo(kFirstQuestion, "") != KelvoPrompt::kYes) return;
  if (m_prompt.QuestionDefaultNo(kSecondQuestion, "") != KelvoPrompt::kYes) return;
  CKelvoReportRecords* records = m_grid.GetRecords();
  for (int i = 0; i < records->GetCount(); ++i) {
    const CKelvoReportRecord* record = records->GetAt(i);
    if (!IsTicked(record)) continue;
    VirtualAccount* account = AccountOf(record);
    // Each ticked account has both calls made in turn, this one first, before the loop goes on to
    // the next row.
    m_view.ClearSpecPositions(account);
    m_view.ClearHedgePositions(account);
  }
}
