/*
 * Holds the error rows of a batch import and a shown flag, but no window: SetShown stores the flag
 * and tells the visibility handler. ShowErrors only fills the grid, and Show is a separate call.
 * Both ways out end in OnCancel, which empties the grid before hiding.
 */
#include "CBatchOrderErrorDlg.h"

#include <cstdio>

#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "FixedColumnGrid.h"
#include "MainFrameServices.h"
#include "PostWndMessage.h"
#include "ReportAlignment.h"
#include "WndMessageIds.h"

CBatchOrderErrorDlg::CBatchOrderErrorDlg(MainFrameServices* frame) : m_pFrame(frame) {}

void CBatchOrderErrorDlg::OnInitDialog() {
  // ShowErrors calls this each time, so without the guard every list would add the two columns
  // again.
  if (m_bInitialised) return;
  m_bInitialised = true;
  ApplyFixedGridSettings(m_grid, kGridId);
  ApplyDialogGridLook(m_grid, kDragKey);
  CKelvoReportColumn* line = m_grid.AddColumn(new CKelvoReportColumn(0, "错误行号", 80, true));
  CKelvoReportColumn* text = m_grid.AddColumn(new CKelvoReportColumn(1, "错误信息", 200, true));
  for (CKelvoReportColumn* column : {line, text}) {
    column->SetAlignment(kAlignVCenter);
    column->SetSortable(false);
  }
  m_grid.Populate();
}

void CBatchOrderErrorDlg::ShowErrors(const std::vector<std::unique_ptr<BatchOrderError>>& errors) {
  OnInitDialog();
  m_grid.GetRecords()->RemoveAll();
  for (const auto& error : errors) {
    if (error == nullptr) continue;
    // The longest int, "-2147483648", takes 12 bytes with its NUL, so 16 are enough.
    char number[16];
    std::snprintf(number, sizeof number, "%d", error->m_nLine);
    auto* record = new CKelvoReportRecord();
    // Items are added in column order; GetLineText reads item 0 and GetErrorText item 1.
    record->AddItem(new CKelvoReportRecordItem(number));
    record->AddItem(new CKelvoReportRecordItem(error->m_strText.c_str()));
    m_grid.AddRecord(record);
  }
  m_grid.Populate();
}

void CBatchOrderErrorDlg::ClearErrors() {
  m_grid.GetRecords()->RemoveAll();
  m_grid.Populate();
  m_grid.RedrawControl();
}

void CBatchOrderErrorDlg::OnCancel() {
  ClearErrors();
  SetShown(false);
}

void CBatchOrderErrorDlg::OnContinue() {
  // With no frame or a zero window handle nothing is posted, but the list is still emptied and
  // hidden.
  const WndHandle view = m_pFrame != nullptr ? m_pFrame->GetVirtualAccountWnd() : 0;
  if (view != 0) PostWndMessage(view, UM_ContinueBatchOrder, 0, 0);
  OnCancel();
}

void CBatchOrderErrorDlg::Show() { SetShown(true); }

void CBatchOrderErrorDlg::SetShown(bool shown) {
  // The flag is set before the handler runs, so a handler that asks IsShown gets the new state.
  // The handler is called even when the state did not change.
  m_bShown = shown;
  if (m_onVisibility) m_onVisibility(shown);
}

int CBatchOrderErrorDlg::GetRowCount() { return m_grid.GetRecords()->GetCount(); }

std::string CBatchOrderErrorDlg::GetLineText(int row) {
  // Rows are counted at the time of the call, so after ClearErrors even row 0 gives "".
  if (row < 0 || row >= GetRowCount()) return "";
  const CKelvoReportRecordItem* item = m_grid.GetRecords()->GetAt(row)->GetItem(0);
  return item != nullptr ? item->GetCaption() : "";
}

std::string CBatchOrderErrorDlg::GetErrorText(int row) {
  if (row < 0 || row >= GetRowCount()) return "";
  const CKelvoReportRecordItem* item = m_grid.GetRecords()->GetAt(row)->GetItem(1);
  return item != nullptr ? item->GetCaption() : "";
}
