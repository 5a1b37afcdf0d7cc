/*
 * Fills in the pieces that two kinds of account panes have in common, one working on RealAccount
 * and the other on VirtualAccount. Money goes from the accounts through an Add overload into an
 * AccountSums, and a caller can then write it to the items that TotalItem finds in the footer
 * record made by AddTotalRow. The other functions write single cells, post a cancel count, set
 * tooltips, finish a row drag and limit repainting to rows on screen. Nothing is kept between
 * calls; the grid, the table and the caller's variables hold all state.
 */
#include "AccountPaneParts.h"

#include <algorithm>
#include <unordered_set>

#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "MainFrameServices.h"
#include "PostWndMessage.h"
#include "RealAccount.h"
#include "ReportCell.h"
#include "ReportControlView.h"
#include "ReportPaneGrid.h"
#include "ReportPaneLayout.h"
#include "ReportNotify.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "VirtualAccount.h"
#include "WndMessageIds.h"

namespace AccountPaneParts {

// Call once per grid: the record is appended to the footer, while TotalItem reads footer record 0
// only, so a second total row would never be filled. The items start empty, and itemCount has to
// cover the item positions of the columns that are to show a total.
void AddTotalRow(CKelvoReportControl& grid, CKelvoReportColumn* accountColumn, int itemCount, bool scrolls) {
  auto* total = new CKelvoReportRecord();
  for (int i = 0; i < std::max(itemCount, 1); ++i) total->AddItem(new CKelvoReportRecordItem(""));
  grid.GetFooterRecords()->Add(total);
  if (accountColumn != nullptr)
    if (CKelvoReportRecordItem* item = total->GetItem(accountColumn)) item->SetCaption(kTotalCaption);
  grid.ShowFooterRows(true);
  if (!scrolls) return;
  grid.PinFooterRows(false);
  grid.GetPaintManager()->SetFooterRowsDividerStyle(1);
}

// Callers must expect null and skip the column. The visibility test saves formatting a total that
// nobody sees, but a column skipped this way has no fresh total when it is shown again, until the
// totals are next written.
CKelvoReportRecordItem* TotalItem(const CKelvoReportControl& grid, const CKelvoReportColumn* column, bool visibleOnly) {
  if (column == nullptr || (visibleOnly && !column->IsVisible())) return nullptr;
  CKelvoReportRecords* footer = grid.GetFooterRecords();
  CKelvoReportRecord* total = footer->GetCount() > 0 ? footer->GetAt(0) : nullptr;
  return total != nullptr ? total->GetItem(column) : nullptr;
}

// Adds one fund account; nothing is reset, so a new total needs a new AccountSums. Ratios are
// added like amounts: profitRatio ends as a sum of ratios, not the ratio of the sums.
void AccountSums::Add(const RealAccount& a) {
  beginBalance += a.beginBalance;
  margin += a.margin;
  positionProfit += a.positionProfit;
  equity += a.dinamicProfit;
  commission += a.commission;
  closeProfit += a.closeProfit;
  available += a.avalible;
  withdrawable += a.withQutoa;
  frozenMargin += a.frozenMargin;
  frozenCommission += a.frozenComm;
  deposit += a.deposit;
  withdraw += a.Withdraw;
  premium += a.premium;
  marketValueEquity += a.marketValueEquity;
  historyMax += a.HistoryMaxP;
  totalProfit += a.positionProfit + a.closeProfit;
  depositWithdraw += a.despositWithdraw;
  marketValue += a.positionMarketValue;
  mortgage += a.mortgage;
  deliveryMargin += a.deliveryMargin;
  availableMortgage += a.availableMortgage;
  netValueBase += a.amountValues.reser2;
  shares += a.amountValues.shar;
  profitRatio += a.profitRatio;
  // The test keeps a high of about zero out of the divisor. Equity 90 against a high of 120 adds
  // (90 - 120) / 120 = -0.25, and a second account at -0.10 brings the sum to -0.35.
  if (a.HistoryMaxP < -0.00001 || a.HistoryMaxP > 0.00001) drawdown += (a.dinamicProfit - a.HistoryMaxP) / a.HistoryMaxP;
}

// The operation account's counterpart: several sources are spelled differently, and netDeposit
// comes from totalDeposit and closeByTrade from CloseByVol. Fields not named here, such as
// marketValue and drawdown, are left as they were.
void AccountSums::Add(const VirtualAccount& a) {
  beginBalance += a.BeginBalance;
  margin += a.margin;
  positionProfit += a.positionProfit;
  equity += a.DanimicProfit;
  commission += a.commission;
  closeProfit += a.closeProfit;
  available += a.avalible;
  withdrawable += a.withQutoa;
  frozenMargin += a.frozenMargin;
  frozenCommission += a.frozenCommission;
  deposit += a.Deposit;
  withdraw += a.Withdraw;
  premium += a.premium;
  marketValueEquity += a.marketValueEquity;
  historyMax += a.HistoryMaxP;
  totalProfit += a.positionProfit + a.closeProfit;
  shares += a.shares;
  tradeProfit += a.tradeProfit;
  netDeposit += a.totalDeposit;
  priorityFund += a.priorityFund;
  netPositionCost += a.netPositionCost;
  exposure += a.exposureValue;
  closeByTrade += a.CloseByVol;
}

// Cells are made for hidden columns too, and empty; the caller writes the texts afterwards. A null
// column slot is skipped.
void AddGroupRowCells(ReportRow* row, const ReportPaneLayout& layout) {
  for (int i = 0; i < layout.GetColumnCount(); ++i) {
    CKelvoReportColumn* column = layout.GetColumnAt(i);
    if (column == nullptr) continue;
    auto* cell = new ReportCell();
    cell->SetBold(true);
    cell->SetBackColor(kGroupBack);
    row->SetCell(column, cell);
  }
}

void WriteConnectState(ReportCell* cell, char state) {
  if (cell == nullptr) return;
  cell->SetText(state == '0' ? "已连接" : state == '1' ? "已断开" : "未知");
  cell->SetForeColor(state == '0' ? kConnectedGreen : kRed);
}

// The answer depends on status alone, so it is also right for a null cell, when nothing is
// written.
bool WriteOpenStatus(ReportCell* cell, char status) {
  const bool open = status == '0';
  if (cell == nullptr) return open;
  // The cast keeps the sort key non-negative where char is signed: a status byte of 0x80 gives
  // 128, not -128.
  cell->SetDoubleKey(static_cast<unsigned char>(status));
  cell->SetIcon(open ? 3 : 4);
  return open;
}

void TellCancelTimes(MainFrameServices* frame, bool detailShowsAccount, const CancelTimesInfo& info) {
  const WndHandle wnd = frame != nullptr ? frame->GetAccountInfoWnd() : 0;
  if (!detailShowsAccount || wnd == 0) return;
  // The message gets its own copy because the account's count may change again before the window
  // handles it.
  auto copy = std::make_unique<CancelTimesInfo>();
  copy->CopyFrom(info);
  PostWndMessage(wnd, UM_CancelTimesChanged, copy);
}

void ShowRiskTooltips(ReportPaneGrid& pane, CKelvoReportColumn* riskDegree, CKelvoReportColumn* marketValueRisk,
                      const RiskTooltips& texts) {
  pane.SetColumnTooltip(riskDegree, texts.riskDegree);
  pane.SetColumnTooltip(marketValueRisk, texts.marketValueRisk);
  pane.GetGrid()->RedrawControl();
}

// dragged is the caller's variable and is set to null here when the drag ends, so a later call
// returns at once. It stays set when the drop hits no body row.
void DropDraggedRow(ReportPaneGrid& pane, CKelvoReportControl& grid, ReportRow*& dragged, int startY,
                    const ReportNotify& notify) {
  if (dragged == nullptr) return;
  // The row may have left the table during the drag, so the pointer is looked up before anything
  // else is done with it.
  if (!pane.GetTable()->Contains(dragged)) {
    dragged = nullptr;
    return;
  }
  const int halfRow = grid.GetPaintManager()->GetRowHeight() / 2;
  // With rows 20 pixels high, a drag from y 100 dropped at 45 tests y 55, and one dropped at 160
  // tests y 150. A row is therefore displaced only once the pointer has passed about half of it.
  const int y = startY > notify.y ? notify.y + halfRow : notify.y - halfRow;
  CKelvoReportRow* hit = grid.HitTest(notify.x, y);
  if (hit == nullptr || hit->GetType() != CKelvoReportRow::kBodyRow) return;
  pane.GetTable()->MoveRow(hit->GetIndex(), dragged);
  pane.Refresh();
  dragged = nullptr;
}

// Row i of the table must be row i of the grid, so call this only while both have the same order;
// after a sort or a move the grid has to be refreshed first.
void RedrawPushedRows(CKelvoReportControl& grid, const ReportTable& table, const std::vector<const ReportRow*>& pushed) {
  ReportControlView* view = grid.GetView();
  int first = 0;
  int count = 0;
  if (view == nullptr || !view->GetShownRows(first, count)) {
    grid.RedrawControl();
    return;
  }
  // The totals change with any push, so the footer is redrawn even when no pushed row is on
  // screen.
  view->RedrawFooter();
  if (count <= 0) return;
  // The set makes each shown row a single lookup, which matters when a push covers thousands of
  // accounts and the screen shows a few dozen.
  std::unordered_set<const ReportRow*> changed(pushed.begin(), pushed.end());
  CKelvoReportRows* rows = grid.GetRows();
  for (int i = first; i < first + count && i < rows->GetCount(); ++i)
    if (changed.count(table.GetRow(i)) != 0) view->RedrawRow(rows->GetAt(i));
}

}  // namespace AccountPaneParts
