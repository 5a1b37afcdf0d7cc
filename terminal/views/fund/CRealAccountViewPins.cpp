// The user's own order of the fund-account pane: pinned accounts (置顶) at the
// top of the account grid, saved as panel 6 of table AccountSort when the
// frame closes, and rows dragged within either grid (not saved).
#include "CKelvoReportControl.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRow.h"
#include "CRealAccountView.h"
#include "CommonHelpers.h"
#include "KelvoDBParam.h"
#include "LayoutWriter.h"
#include "RealAccount.h"
#include "ReportCell.h"
#include "ReportNotify.h"
#include "ReportRow.h"
#include "ReportTable.h"

namespace {

// Pinned accounts are kept at the top by moving rows in the report table, and their row numbers
// are written to AccountSort between one Begin and Commit. A pin click flips account.pinned, moves
// the row to one end of the table and adjusts m_nPinnedCount, which AddAccountRow also raises
// while it builds rows. Dragging takes two calls: OnBeginDrag remembers the row and its start
// height in the members of the grid concerned, and OnDrop hands them to the shared drop code.
constexpr int kPanelId = 6;
constexpr int kPinnedIcon = 10;
constexpr int kUnpinnedIcon = 11;

}  // namespace

void CRealAccountView::OnPinClick(RealAccount* account) {
  LogUi("Click Real top Col");
  auto* row = static_cast<ReportRow*>(account->viewRow);
  if (row == nullptr) return;
  ReportTable* table = GetAccountTable();
  ReportCell* cell = row->FindCell(m_slots[FundGridColumns::Pin]);
  if (account->pinned != 0) {
    account->pinned = 0;
    if (cell != nullptr) cell->SetIcon(kUnpinnedIcon);
    // An unpinned row goes to the very end of the table, not back to the place it had before it
    // was pinned.
    table->MoveRow(table->GetRowCount() - 1, row);
    // Header sorting comes back only with the last pin: with two pinned accounts the first click
    // leaves a count of 1 and sorting stays off, the second reaches 0.
    if (--m_nPinnedCount == 0) m_accountGrid.GetReportHeader()->AllowColumnSort(true);
  } else {
    account->pinned = 1;
    if (cell != nullptr) cell->SetIcon(kPinnedIcon);
    // The newest pin takes row 0 and so stands above the earlier ones.
    table->MoveRow(0, row);
    m_accountGrid.GetReportHeader()->AllowColumnSort(false);
    ++m_nPinnedCount;
  }
  m_accountPane.Refresh();
}

void CRealAccountView::OnBeginDrag(const ReportNotify& notify, bool batch) {
  CKelvoReportControl& grid = batch ? m_batchGrid : m_accountGrid;
  CKelvoReportRow* hit = grid.HitTest(notify.x, notify.y);
  if (hit == nullptr || hit->GetType() != CKelvoReportRow::kBodyRow) return;
  (batch ? m_pBatchDragRow : m_pDragRow) = (batch ? GetBatchTable() : GetAccountTable())->GetRow(hit->GetIndex());
  (batch ? m_nBatchDragStartY : m_nDragStartY) = notify.y;
}

void CRealAccountView::OnDrop(const ReportNotify& notify, bool batch) {
  AccountPaneParts::DropDraggedRow(batch ? m_batchPane : m_accountPane, batch ? m_batchGrid : m_accountGrid,
                                   batch ? m_pBatchDragRow : m_pDragRow, batch ? m_nBatchDragStartY : m_nDragStartY,
                                   notify);
}

bool CRealAccountView::SaveAccountSort(LayoutWriter& writer) {
  const int failures = writer.GetFailureCount();
  writer.Begin();
  // The panel's old rows go first, so an account unpinned since the last save drops out of the
  // table.
  writer.Execute("delete from AccountSort where panelid = ?;", {KelvoDBParam::MakeInt(kPanelId)});
  ReportTable* table = GetAccountTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    const RealAccount* account = AccountOf(table->GetRow(i));
    if (account == nullptr || account->pinned == 0) continue;
    writer.Execute("insert into AccountSort(panelid,accountid,number) values(?,?,?);",
                   {KelvoDBParam::MakeInt(kPanelId), KelvoDBParam::MakeText(account->accountId.c_str()),
                    KelvoDBParam::MakeInt(i)});
  }
  // Failures are compared with the count at entry, so statements that failed earlier in the same
  // writer do not make this save report false.
  return writer.Commit() && writer.GetFailureCount() == failures;
}
