// The operation-account grids: building them from list 5, the cells of an
// account row at its first fill and at each update, the total row, and the
// end of a flash.
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <iterator>
#include <utility>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRows.h"
#include "ReportNotify.h"
#include "CVirtualAccountView.h"
#include "Kelvo_String.h"
#include "PublicData.h"
#include "ReportAlignment.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SystemConfigManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualBatchRow.h"

using namespace AccountGridColumns;

namespace {

// Given by WriteAccountCells to a risk degree above 75.
constexpr int32_t kRiskHigh = 0x4D7CE5;
// For a risk degree above 65 and up to 75 inclusive.
constexpr int32_t kRiskNear = 0x14C7DE;

// The format must take exactly one double: "%.2f%%" with 12.5 gives "12.50%". Text beyond 63
// characters is cut.
std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Suffix(float unit) {
  Kelvo_String suffix;
  PublicData::AppendUnitSuffix(unit, suffix);
  return suffix.c_str();
}

// R = numerator / equity x 100; an equity too small to divide by gives the
// unbounded ratio instead of inf or a negative figure.
double RiskPercent(double numerator, double equity) {
  // Negative equity ends here too. Otherwise 50 used of an equity of 200 gives 25, a percentage
  // and not a fraction.
  if (equity <= 0.00001) return VirtualAccount::kRatioUnbounded * 100;
  return numerator / equity * 100;
}

// The band keeps rounding noise uncoloured: with a band of 0.1, 0.2 gives 0x0000FF, -0.2 gives
// 0x00C800, and 0.05 or exactly 0.1 gives -1.
int32_t SignColor(double value, double band) { return value > band ? 0x0000FF : (value < -band ? 0x00C800 : -1); }

}  // namespace

// ---- building ----

void CVirtualAccountView::CreateAccountGrid(int pixelsPerInch) {
  // The order matters below: columns are read and bound before rows are added, because
  // AddAccountRow makes a cell for each layout column and CellOf finds cells through m_columns.
  ReportPaneLayout& layout = m_accountPane.GetLayout();
  m_wndAccountGrid.SetControlId(kAccountGridId);
  layout.PrepareGrid();
  // The flag tells OnGridNotify which grid spoke: false here, true from the batch grid. The lambda
  // holds this view, so the view must outlive the watching.
  WatchGrid(m_wndAccountGrid, [this](const ReportNotify& notify) { OnGridNotify(notify, false); });
  m_wndAccountGrid.SetFullColumnScrolling(false);
  // Batch groups come later, so the grid drags rows within itself only.
  m_wndAccountGrid.EnableDragDrop("VirtaulList", 7);
  layout.SetAccountForm(true);
  layout.SetRiskRows(m_accountPane.GetTable(), Caption(AccountId));
  layout.SetFailureTexts("<Error> Read virtual report columns Fail", "<Error> Read Virtual report style Fail");
  if (m_ctx.db != nullptr && layout.ReadColumns(*m_ctx.db, m_ctx.log)) {
    m_nColumnCount = layout.GetColumnCount();
    BindColumns();
    layout.SetCaptionFont(pixelsPerInch);
    m_wndAccountGrid.GetPaintManager()->m_clrSecondBack.SetCustomValue(0xF5F5F5);
    layout.ReadStyle(*m_ctx.db, m_ctx.log);
  }
  // Sorting comes before the display order is walked, and the remarks before the rows, since
  // FillRow copies each remark into its cell.
  m_ctx.accounts->SortAccounts();
  m_ctx.accounts->LoadStopProfit();
  m_ctx.accounts->LoadRemarks();
  // FillRow adds to this count as the rows are filled, so it has to start from zero.
  m_nPinnedCount = 0;
  for (VirtualAccount* account : m_ctx.accounts->GetDisplayOrder()) {
    if (account == nullptr) continue;
    // A single pinned account switches header sorting off for the whole grid.
    if (account->pinned != 0) m_wndAccountGrid.GetReportHeader()->AllowColumnSort(false);
    AddAccountRow(account);
  }
  // GetTotalRecord finds this footer row; until it exists UpdateTotals returns without writing.
  // The larger of the two column counts is used, so the row reaches across whichever is wider.
  AccountPaneParts::AddTotalRow(m_wndAccountGrid, m_columns[AccountId],
                                std::max(m_nColumnCount, m_accountPane.GetTable()->GetColumnCount()), true);
  m_accountPane.Refresh();
}

// Maps each column id to the grid column that shows it. An id the layout does not have is bound to
// null, and CellOf then gives no cell for it.
void CVirtualAccountView::BindColumns() {
  ReportPaneLayout& layout = m_accountPane.GetLayout();
  for (int column = 0; column < Count; ++column) {
    CKelvoReportColumn* found = AccountGridColumns::FindColumn(layout, column);
    m_columns[column] = found;
    // The null is stored before this test, so absent columns are recorded as such. OpenStatus
    // keeps the alignment it already has.
    if (found == nullptr || column == OpenStatus) continue;
    if (IsLeftAligned(column)) {
      found->SetAlignment(kAlignVCenter | kAlignLeft);
    } else {
      found->SetAlignment(kAlignVCenter | kAlignRight);
      // Group gets right-aligned cells but keeps its header as it was.
      if (column != Group) found->SetHeaderAlignment(kAlignRight);
    }
  }
  // Hiding does not unbind: the cells of these columns are still found and written, except where
  // the writer asks for visibility, as it does for Exposure.
  if (m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform()) {
    for (int column : {UnitNetValue, TotalNetValue, MaxDrawdown, DrawdownFromBegin, Profit, ProfitRate, Exposure,
                       Shares})
      if (m_columns[column] != nullptr) m_columns[column]->SetVisible(false);
  }
}

// Fills the batch grid with a single group in paging mode and with every group otherwise. Columns
// are bound first because the rows look their cells up through m_batchColumns.
void CVirtualAccountView::CreateBatchGrid(int pixelsPerInch) {
  ReportPaneLayout& layout = m_batchPane.GetLayout();
  m_wndBatchGrid.SetControlId(kBatchGridId);
  layout.PrepareGrid();
  WatchGrid(m_wndBatchGrid, [this](const ReportNotify& notify) { OnGridNotify(notify, true); });
  m_wndBatchGrid.GetPaintManager()->SetGridStyle(false, 4);
  m_wndBatchGrid.GetPaintManager()->SetGridStyle(true, 4);
  m_wndBatchGrid.GetReportHeader()->AllowColumnSort(false);
  if (m_ctx.db != nullptr && layout.ReadColumns(*m_ctx.db, m_ctx.log)) {
    m_nBatchColumnCount = layout.GetColumnCount();
    for (int column = 0; column < Count; ++column) {
      // DayProfit is not looked up for this grid, so the loop leaves its slot untouched.
      if (column == DayProfit) continue;
      // The profit column may carry a combined caption for profit and profit rate; that one is
      // tried first, and the plain profit caption only if it is absent.
      m_batchColumns[column] = layout.FindColumn(column == Profit ? "利润/利润率" : Caption(column));
      if (column == Profit && m_batchColumns[column] == nullptr) m_batchColumns[column] = layout.FindColumn("利润");
    }
    if (m_batchColumns[Pinned] != nullptr) m_batchColumns[Pinned]->SetVisible(false);
    if (m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform())
      for (int column : {UnitNetValue, TotalNetValue, Profit, ProfitRate, MaxDrawdown, DrawdownFromBegin, Exposure})
        if (m_batchColumns[column] != nullptr) m_batchColumns[column]->SetVisible(false);
    layout.SetCaptionFont(pixelsPerInch);
    m_wndBatchGrid.GetPaintManager()->m_clrSecondBack.SetCustomValue(0xF5F5F5);
    layout.ReadStyle(*m_ctx.db, m_ctx.log);
  }
  // The groups are kept by name, so the first is the first in name order.
  const auto& groups = m_ctx.accounts->GetBatchGroups();
  if (m_bPagingMode) {
    if (!groups.empty()) {
      // A borrowed pointer: the group belongs to the manager's map, so this must be changed before
      // that group is removed.
      m_pCurrentPageGroup = groups.begin()->second.get();
      AddBatchGroupRows(m_pCurrentPageGroup);
    }
  } else {
    for (const auto& entry : groups) AddBatchGroupRows(entry.second.get());
  }
  // The batch grid's total row stays pinned under the rows.
  AccountPaneParts::AddTotalRow(m_wndBatchGrid, m_batchColumns[AccountId], m_nBatchColumnCount, false);
  m_batchPane.Refresh();
}

// The account grid's total row, or null until one has been added.
CKelvoReportRecord* CVirtualAccountView::GetTotalRecord() const {
  CKelvoReportRecords* footer = m_wndAccountGrid.GetFooterRecords();
  return footer->GetCount() > 0 ? footer->GetAt(0) : nullptr;
}

// ---- rows ----

bool CVirtualAccountView::IsBatchRow(const ReportRow* row) {
  // The table a row sits in decides its grid, which lets CellOf and EndFlash serve both grids. A
  // null row counts as no batch row.
  return row != nullptr && row->GetTable() == m_batchPane.GetTable();
}

// Picks the column set by the row's grid and makes the cell if the row has none yet. The result is
// null for a null row or an unbound column, so callers must test it.
ReportCell* CVirtualAccountView::CellOf(ReportRow* row, int column) {
  if (row == nullptr) return nullptr;
  CKelvoReportColumn* const owner = IsBatchRow(row) ? m_batchColumns[column] : m_columns[column];
  if (owner == nullptr) return nullptr;
  ReportCell* cell = row->FindCell(owner);
  if (cell == nullptr) {
    cell = new ReportCell();
    row->SetCell(owner, cell);
  }
  return cell;
}

// ConnectState is left out because its look follows the connection and not the row. Cells missing
// so far are created on the way, as CellOf does.
void CVirtualAccountView::SetRowTextColor(ReportRow* row, int32_t color) {
  for (int column = 0; column < Count; ++column) {
    if (column == ConnectState) continue;
    if (ReportCell* cell = CellOf(row, column)) cell->SetForeColor(color);
  }
}

void CVirtualAccountView::AddAccountRow(VirtualAccount* account) {
  auto* row = new PaneRow(account, 0, GetRows(), GetFlashEnds().NextNumber());
  // Must be set before FillRow, which calls UpdateAccountRow; that finds the row through the
  // account and would write nothing while this is null.
  account->viewRow = row;
  // Walks the layout's columns and not the ids, so columns that no id is bound to get a cell as
  // well.
  for (int i = 0; i < m_accountPane.GetLayout().GetColumnCount(); ++i)
    if (CKelvoReportColumn* column = m_accountPane.GetLayout().GetColumnAt(i)) row->SetCell(column, new ReportCell());
  FillRow(row, account);
  m_accountPane.GetTable()->AddRow(row);
}

// The row must already be the account's viewRow. Cells written here and in UpdateAccountRow end
// with this method's text, and the colours are settled last.
void CVirtualAccountView::FillRow(ReportRow* row, VirtualAccount* a) {
  const float unit = m_fMoneyUnit;
  const std::string suffix = Suffix(unit);
  // With a unit of 10000, 25000 becomes "2.50" and the suffix. The zero test looks at the
  // undivided value and also keeps "-0.00" from showing.
  auto amount = [&](double value) {
    return (std::fabs(value) <= 0.001 ? std::string("0.00") : Printf("%.2lf", value / unit)) + suffix;
  };
  // The key keeps the full figure in its original unit, whatever the text shows. Text columns pass
  // 0.
  auto put = [&](int column, const std::string& text, double key) {
    if (ReportCell* cell = CellOf(row, column)) {
      cell->SetText(text);
      cell->SetDoubleKey(key);
    }
  };
  // A cell for this account row proves that the column is bound, so m_columns[Pinned] may be
  // followed without a null test.
  if (ReportCell* cell = CellOf(row, Pinned); cell != nullptr && m_columns[Pinned]->IsVisible()) {
    // Each fill of a pinned account adds one, so the counter has to be zeroed before the rows are
    // built again.
    if (a->pinned != 0) ++m_nPinnedCount;
    cell->SetIcon(a->pinned != 0 ? 10 : 11);
  }
  const bool open = a->openStatus == '0';
  if (ReportCell* cell = CellOf(row, OpenStatus)) {
    cell->SetDoubleKey(a->openStatus);
    // Without the force-close right the icon is 11 whatever the status; with it, 3 stands for open
    // and 4 for anything else.
    cell->SetIcon(m_ctx.forceCloseRight ? (open ? 3 : 4) : 11);
  }
  // The derived cells (risk degrees, ratios, shares) are the update's; the
  // first fill then writes its own amounts over it.
  UpdateAccountRow(a);
  put(AccountId, a->accountId.c_str(), 0);
  put(Alias, a->alias.c_str(), 0);
  put(Name, a->investorName.c_str(), 0);
  put(Phone, a->phone.c_str(), 0);
  put(BeginBalance, amount(a->BeginBalance), a->BeginBalance);
  if (m_columns[Deposit] != nullptr && m_columns[Deposit]->IsVisible()) put(Deposit, amount(a->Deposit), a->Deposit);
  if (m_columns[Withdraw] != nullptr && m_columns[Withdraw]->IsVisible())
    put(Withdraw, amount(a->Withdraw), a->Withdraw);
  // The key is hundredths cut to a whole number: 1234.567 gives 123456. WriteAccountCells builds
  // the same key, so both writers agree.
  put(PriorityFund, amount(a->priorityFund), static_cast<double>(static_cast<int64_t>(a->priorityFund * 100)));
  put(Margin, amount(a->margin), a->margin);
  put(PositionProfit, amount(a->positionProfit), a->positionProfit);
  put(Premium, amount(a->premium), a->premium);
  put(MarketValue, amount(a->marketValueEquity), a->marketValueEquity);
  put(TradeProfit, amount(a->tradeProfit), a->tradeProfit);
  put(CloseProfit, amount(a->closeProfit), a->closeProfit);
  // Commission stays in the base currency: it is not divided by the unit and has no suffix.
  put(Commission, std::fabs(a->commission) <= 0.001 ? "0.00" : Printf("%.2lf", a->commission), a->commission);
  put(Available, amount(a->avalible), a->avalible);
  put(Withdrawable, (std::fabs(a->withQutoa) <= 0.001 ? std::string("0.00") : Printf("%.2lf", a->withQutoa / unit)) +
                        suffix, a->withQutoa);
  // The equity column is fed from DanimicProfit, here and in the updates.
  put(Equity, amount(a->DanimicProfit), a->DanimicProfit);
  put(FrozenMargin, amount(a->frozenMargin), a->frozenMargin);
  put(FrozenCommission, Printf("%.2lf", a->frozenCommission), a->frozenCommission);
  AccountPaneParts::WriteConnectState(CellOf(row, ConnectState), static_cast<char>(a->connectState));
  // With a close profit of 100, a commission of 30 and a position profit of 50, NetProfit is 70,
  // DayProfit 120 and TotalProfit 150, as the last leaves commission out.
  put(NetProfit, Printf("%.2lf", a->closeProfit - a->commission), a->closeProfit - a->commission);
  put(DayProfit, Printf("%.2lf", a->positionProfit + a->closeProfit - a->commission),
      a->positionProfit + a->closeProfit - a->commission);
  put(NetPositionCost, Printf("%.2lf", a->netPositionCost), a->netPositionCost);
  put(TotalProfit, amount(a->positionProfit + a->closeProfit), a->positionProfit + a->closeProfit);
  put(Group, a->groupName.c_str()[0] == 0 ? "未分组" : a->groupName.c_str(), 0);
  put(Remark, a->remark.c_str(), 0);
  // A row that may not open is grey but for the cells with colours of their own.
  const ReportCell* risk = CellOf(row, RiskDegree);
  // Read after UpdateAccountRow has coloured the cell and before the loop below. A degree above 65
  // has a warning colour, which then survives in a grey row.
  const bool riskColored = risk != nullptr && risk->GetForeColor() != -1;
  for (int column = 0; column < Count; ++column) {
    if (column == ConnectState || column == Exposure || (column == RiskDegree && riskColored)) continue;
    if (ReportCell* cell = CellOf(row, column)) cell->SetForeColor(open ? -1 : kGrey);
  }
}

void CVirtualAccountView::UpdateAccountRow(VirtualAccount* a) {
  WriteAccountCells(static_cast<ReportRow*>(a->viewRow), a, false);
}

// Each grid has its own set of marks, so writing the account row, which clears its marks, does not
// hide the change from the batch rows.
void CVirtualAccountView::MarkChanged(VirtualAccount& account, int mark) {
  account.changedColumns[mark] = 1;
  account.batchChangedColumns[mark] = 1;
}

// The batch grid's rows show what the account grid's update shows, with the
// batch marks, and besides: the texts the account grid writes only once, the
// risk lines and one-sided ratio, 入金/出金 whether visible or not, and no
// 敞口市值 (the risk engine's answer writes it).
void CVirtualAccountView::WriteAccountCells(ReportRow* row, VirtualAccount* a, bool batch) {
  // Uses the flick setting of this moment; RefreshAccountRow calls the longer form with the
  // setting kept from when the change came.
  WriteAccountCells(row, a, batch, IsFlick());
}

// Cells with a mark are written only when it is set; the rest are written on every call. During
// flick, marked cells take the flick colour, and EndFlash later gives them their resting one.
void CVirtualAccountView::WriteAccountCells(ReportRow* row, VirtualAccount* a, bool batch, bool flick) {
  if (row == nullptr) return;
  uint8_t* const marks = batch ? a->batchChangedColumns : a->changedColumns;
  CKelvoReportColumn* const* const columns = batch ? m_batchColumns : m_columns;
  const float unit = m_fMoneyUnit;
  const std::string suffix = Suffix(unit);
  const int32_t flickColor = GetFlickColor();
  std::string text;
  auto amountNoSuffix = [&](double value) {
    return std::fabs(value) <= 0.001 ? std::string("0.00") : FormatAmount(value / unit, text);
  };
  auto amount = [&](double value) { return amountNoSuffix(value) + suffix; };
  // For figures shown in the base currency: neither divided by the unit nor given a suffix.
  auto raw = [&](double value) { return std::fabs(value) <= 0.001 ? std::string("0.00") : FormatAmount(value, text); };
  auto put = [&](int column, const std::string& value, double key) -> ReportCell* {
    ReportCell* cell = CellOf(row, column);
    if (cell != nullptr) {
      cell->SetText(value);
      cell->SetDoubleKey(key);
    }
    return cell;
  };
  auto marked = [&](int mark) {
    const bool set = marks[mark] != 0;
    // Reading a mark uses it up for the account row. Batch marks stay set, so a further batch row
    // of the same account still sees them.
    if (!batch) marks[mark] = 0;
    return set;
  };
  // Without flick, a value within 0.001 of zero is also rewritten as a bare "0.00", dropping the
  // suffix that put had written.
  auto signed_ = [&](ReportCell* cell, double value) {
    if (cell == nullptr) return;
    if (flick) {
      cell->SetForeColor(flickColor);
    } else {
      cell->SetForeColor(SignColor(value, 0.001));
      if (std::fabs(value) <= 0.001) cell->SetText("0.00");
    }
  };
  auto flash = [&](ReportCell* cell) {
    if (cell != nullptr && flick) cell->SetForeColor(flickColor);
  };
  // A batch column counts as visible once it is bound; an account column must also be shown.
  auto visible = [&](int column) { return columns[column] != nullptr && (batch || columns[column]->IsVisible()); };
  // Frozen margin counts as used unless the setting excludes it: a margin of 60000 with 10000
  // frozen gives 70000 used, or 60000. Both risk percentages below divide this figure.
  const double frozen = m_bFrozenNotInRisk ? 0 : a->frozenMargin;
  const double used = a->margin + frozen;

  // Peeked at directly and not through marked, which would clear them for the account row; the
  // PositionProfit and CloseProfit cells further down still need these marks.
  const bool positionMarked = marks[MarkPositionProfit] != 0;
  const bool closeMarked = marks[MarkCloseProfit] != 0;
  if (positionMarked || closeMarked)
    signed_(put(TotalProfit, amount(a->positionProfit + a->closeProfit), a->positionProfit + a->closeProfit),
            a->positionProfit + a->closeProfit);
  // The test has no fabs, so a negative margin shows as "0.00" too, while the key keeps the real
  // figure.
  if (marked(MarkMargin)) flash(put(Margin, a->margin < 0.001 ? "0.00" + suffix : amount(a->margin), a->margin));
  put(BeginBalance, amount(a->BeginBalance), a->BeginBalance);
  if (visible(Deposit)) put(Deposit, amount(a->Deposit), a->Deposit);
  if (visible(Withdraw)) put(Withdraw, amount(a->Withdraw), a->Withdraw);
  put(PriorityFund, amount(a->priorityFund), static_cast<double>(static_cast<int64_t>(a->priorityFund * 100)));
  if (marked(MarkPositionProfit)) signed_(put(PositionProfit, amount(a->positionProfit), a->positionProfit), a->positionProfit);
  // Written without suffix or colour. The sign colour of premium and market value comes when a
  // flash ends.
  put(Premium, amountNoSuffix(a->premium), a->premium);
  put(MarketValue, amountNoSuffix(a->marketValueEquity), a->marketValueEquity);
  // 70000 used of a market value of 280000 gives "25.00%". A market value too near zero to divide
  // by shows "-" with key 0.
  put(MarketValueRisk,
      std::fabs(a->marketValueEquity) >= 0.00001 ? Printf("%.2f%%", used / a->marketValueEquity * 100) : "-",
      std::fabs(a->marketValueEquity) >= 0.00001 ? used / a->marketValueEquity * 100 : 0);
  if (marked(MarkTradeProfit)) signed_(put(TradeProfit, amount(a->tradeProfit), a->tradeProfit), a->tradeProfit);
  put(NetDeposit, FormatAmount(a->totalDeposit / unit, text) + suffix, a->totalDeposit);
  if (marked(MarkProfitRatio)) {
    const double ratio = a->profitRatio;
    // The ratio is a fraction: 0.1234 shows as "12.34%" and keeps 0.1234 as its key.
    ReportCell* cell = put(ProfitRatio, std::fabs(ratio) >= 0.0001 ? Printf("%.2f%%", ratio * 100) : "0.00%", ratio);
    if (cell != nullptr) cell->SetForeColor(flick ? flickColor : SignColor(ratio, 0.00001));
  }
  put(Withdrawable, amount(a->withQutoa), a->withQutoa);
  if (marked(MarkCloseProfit)) signed_(put(CloseProfit, amount(a->closeProfit), a->closeProfit), a->closeProfit);
  if (marked(MarkCommission)) flash(put(Commission, raw(a->commission), a->commission));
  // The drop is a signed fraction of the highest figure: 90 now against a high of 100 gives -0.1.
  // Without a high there is nothing to divide by.
  if (std::fabs(a->HistoryMaxP) >= 0.001)
    put(MaxDrawdown, FormatAmount((a->DanimicProfit - a->HistoryMaxP) / a->HistoryMaxP, text),
        (a->DanimicProfit - a->HistoryMaxP) / a->HistoryMaxP);
  else
    put(MaxDrawdown, batch ? "0.00" : "-", 0);
  if (std::fabs(a->BeginBalance) > 0.001)
    put(DrawdownFromBegin, FormatAmount((a->DanimicProfit - a->BeginBalance) / a->BeginBalance, text),
        (a->DanimicProfit - a->BeginBalance) / a->BeginBalance);
  else
    put(DrawdownFromBegin, "-", 0);
  if (marked(MarkAvailable)) flash(put(Available, amount(a->avalible), a->avalible));
  // Called only to clear the mark; equity is written on every update, so the answer is not needed.
  marked(MarkEquity);
  put(Equity, amount(a->DanimicProfit), a->DanimicProfit);
  // Profit is what equity exceeds the net deposit by: 110000 against 100000 deposited gives 10000
  // and a rate of "10.00%". A deposit near zero makes the rate 0.
  const double profit = a->DanimicProfit - a->totalDeposit;
  put(Profit, FormatAmount(profit / unit, text) + suffix, profit);
  const double rate = std::fabs(a->totalDeposit) <= 0.0001 ? 0 : profit / a->totalDeposit;
  put(ProfitRate, Printf("%.2lf%%", rate * 100), rate);
  if (ReportCell* cell = CellOf(row, RiskDegree)) {
    // Usage is tested before equity, so an account with nothing used shows "0%" even when its
    // equity is zero, and not the unbounded ratio.
    const double r = used > 0.00001 ? RiskPercent(used, a->DanimicProfit) : 0;
    cell->SetText(used > 0.00001 ? Printf("%.2f%%", r) : "0%");
    cell->SetDoubleKey(r);
    // Both bounds are exclusive: 75 exactly still gets kRiskNear, and 65 exactly gets no colour.
    cell->SetForeColor(r > 75 ? kRiskHigh : (r > 65 ? kRiskNear : -1));
  }
  // Kind '2' yields a plain number, shown as it is; the other kinds are fractions, shown as
  // percentages. Without public data kind '0' applies.
  const char kind = m_ctx.publicData != nullptr ? m_ctx.publicData->VirtualRiskKind : '0';
  const double ratio = a->GetRiskRatio(kind);
  put(RiskValue, kind == '2' ? FormatAmount(ratio, text) : Printf("%.2f%%", ratio * 100), ratio);
  if (marked(MarkFrozenMargin)) flash(put(FrozenMargin, amount(a->frozenMargin), a->frozenMargin));
  if (marked(MarkFrozenCommission)) flash(put(FrozenCommission, raw(a->frozenCommission), a->frozenCommission));
  const double net = a->closeProfit - a->commission;
  // Net and day profit take their sign colour at once, even during flick, as they have no mark and
  // do not flash.
  if (ReportCell* cell = put(NetProfit, raw(net), net)) cell->SetForeColor(SignColor(net, 0.00001));
  const double day = a->positionProfit + net;
  if (ReportCell* cell = put(DayProfit, raw(day), day)) cell->SetForeColor(SignColor(day, 0.00001));
  put(Shares, a->shares > 0 ? std::to_string(a->shares) : "0", a->shares);
  // A market value of 1050000 over 1000000 shares gives "1.0500"; without shares there is no unit
  // value.
  put(UnitNetValue, a->shares > 0 ? Printf("%.04f", a->marketValueEquity / a->shares) : "-",
      a->shares > 0 ? a->marketValueEquity / a->shares : 0);
  // Without shares the cell is not touched and keeps what it held.
  if (a->shares > 0) put(TotalNetValue, Printf("%.03f", a->DanimicProfit / unit) + suffix, a->DanimicProfit);
  put(NetPositionCost, batch ? FormatAmount(a->netPositionCost, text) : Printf("%.2f", a->netPositionCost),
      a->netPositionCost);
  // The size of the exposure is shown without its sign, and black replaces any colour set before.
  if (!batch && visible(Exposure)) {
    const double exposure = std::fabs(a->exposureValue);
    if (ReportCell* cell = put(Exposure, exposure < 0.001 ? "0.00" : FormatAmount(exposure, text), exposure))
      cell->SetForeColor(0x000000);
  }
  if (marked(MarkCloseByTrade) || batch) {
    const char* zero = batch ? "0.00" : "0";
    ReportCell* cell = put(CloseByTrade, std::fabs(a->CloseByVol) <= 0.001 ? zero : FormatAmount(a->CloseByVol / unit, text),
                           a->CloseByVol);
    if (cell != nullptr) cell->SetForeColor(flick ? flickColor : SignColor(a->CloseByVol, 0.001));
  }
  // Account rows stop here: FillRow has written their texts, and ShowRiskLines writes their two
  // risk lines.
  if (!batch) return;
  put(AccountId, a->accountId.c_str(), 0);
  put(Name, a->investorName.c_str(), 0);
  put(Alias, a->alias.c_str(), 0);
  put(Phone, a->phone.c_str(), 0);
  put(Remark, a->remark.c_str(), 0);
  put(Group, a->groupName.c_str()[0] == 0 ? "未分组" : a->groupName.c_str(), 0);
  put(WarningLine, Printf("%.2f", a->append), a->append);
  put(ForceCloseLine, Printf("%.2f", a->forceClose), a->forceClose);
  // Text and key scale differently: a ratio of 0.256 shows as "25.60%" with the key 25600.
  put(OneSideRisk, Printf("%.2lf%%", a->oneSideRisk * 100), a->oneSideRisk * 100000);
}

// Adds up all accounts, hidden columns or not, and works the ratios out of the sums. Two accounts
// using 10 and 80 of an equity of 100 each show 45%, from 90 over 200.
void CVirtualAccountView::UpdateTotals() {
  if (GetTotalRecord() == nullptr) return;
  AccountPaneParts::AccountSums t;
  for (auto& entry : m_ctx.accounts->GetAccounts()) t.Add(*entry.second);
  const double begin = t.beginBalance, deposit = t.deposit, withdraw = t.withdraw, priority = t.priorityFund;
  const double margin = t.margin, position = t.positionProfit, premium = t.premium, market = t.marketValueEquity;
  const double equity = t.equity, commission = t.commission, history = t.historyMax, close = t.closeProfit;
  const double available = t.available, withdrawable = t.withdrawable, frozen = t.frozenMargin;
  const double frozenCommission = t.frozenCommission, trade = t.tradeProfit, netDeposit = t.netDeposit;
  const double cost = t.netPositionCost, exposure = t.exposure, closeByTrade = t.closeByTrade;
  const float unit = m_fMoneyUnit;
  const std::string suffix = Suffix(unit);
  std::string text;
  // An unbound column gives no item, and with visibleOnly a hidden one is passed over as well; the
  // caller then gets null and must not colour it.
  auto set = [&](int column, const std::string& caption, bool visibleOnly = false) -> CKelvoReportRecordItem* {
    CKelvoReportRecordItem* it = AccountPaneParts::TotalItem(m_wndAccountGrid, m_columns[column], visibleOnly);
    if (it != nullptr) it->SetCaption(caption);
    return it;
  };
  auto unitAmount = [&](double value) { return FormatAmount(value / unit, text) + suffix; };
  auto sign = [&](CKelvoReportRecordItem* it, double value) {
    if (it != nullptr) it->SetTextColor(SignColor(value, 0.00001));
  };
  set(BeginBalance, unitAmount(begin));
  set(Deposit, unitAmount(deposit), true);
  set(Withdraw, unitAmount(withdraw), true);
  set(PriorityFund, unitAmount(priority));
  set(Margin, unitAmount(margin));
  sign(set(PositionProfit, unitAmount(position)), position);
  sign(set(Premium, unitAmount(premium)), premium);
  sign(set(MarketValue, unitAmount(market)), market);
  // The same rule as in WriteAccountCells, so the total's percentages count frozen margin just
  // when the rows do.
  const double used = margin + (m_bFrozenNotInRisk ? 0 : frozen);
  set(MarketValueRisk, std::fabs(market) >= 0.00001 ? Printf("%.2f%%", used / market * 100) : "-");
  // Derived from the summed position profit and margin, not from the accounts' own ratios: 500 on
  // a margin of 10000 gives "5.00%". The colour follows the profit's sign.
  sign(set(ProfitRatio, margin != 0 ? Printf("%.2lf%%", position / margin * 100) : "0%"), position);
  set(Equity, unitAmount(equity));
  set(Commission, FormatAmount(commission, text));
  set(MaxDrawdown, FormatAmount(std::fabs(history) < 0.00001 ? 0 : (equity - history) / history, text));
  set(DrawdownFromBegin, FormatAmount(std::fabs(begin) < 0.00001 ? 0 : (equity - begin) / begin, text));
  sign(set(CloseProfit, unitAmount(close)), close);
  set(Available, unitAmount(available));
  set(Withdrawable, unitAmount(withdrawable));
  set(FrozenMargin, unitAmount(frozen));
  set(FrozenCommission, FormatAmount(frozenCommission, text));
  set(TradeProfit, FormatAmount(trade / unit, text));
  set(NetDeposit, unitAmount(netDeposit));
  set(Profit, unitAmount(equity - netDeposit));
  set(ProfitRate, Printf("%.2lf%%", netDeposit == 0 ? 0 : (equity - netDeposit) / netDeposit * 100));
  set(RiskDegree, used > 0.00001 ? Printf("%.2f%%", RiskPercent(used, equity)) : "0%");
  sign(set(NetProfit, FormatAmount(close - commission, text)), close - commission);
  sign(set(DayProfit, FormatAmount(position + close - commission, text)), position + close - commission);
  set(NetPositionCost, Printf("%.2f", cost));
  if (CKelvoReportRecordItem* it =
          set(Exposure, (std::fabs(exposure) < 0.001 ? std::string("0.00") : FormatAmount(std::fabs(exposure), text)) +
                            suffix,
              true))
    it->SetTextColor(0x000000);
  sign(set(CloseByTrade, FormatAmount(closeByTrade / unit, text)), closeByTrade);
  sign(set(TotalProfit, unitAmount(close + position)), close + position);
}

// ---- the end of a flash ----

namespace {

// The columns a flash end colours again, and the bound columns of a grid
// among them in address order, so each row is looked through once.
constexpr int kFlashedColumns[] = {Margin,       Available,     FrozenMargin,  Commission,  MaxDrawdown,
                                   DrawdownFromBegin, FrozenCommission, PositionProfit, Premium, MarketValue,
                                   TradeProfit,  CloseProfit,   ProfitRatio,   CloseByTrade, TotalProfit};
// Upper bound for the arrays below; a grid that lacks some of the columns uses fewer entries.
constexpr int kFlashedCount = static_cast<int>(std::size(kFlashedColumns));

}  // namespace

// The two arrays run in parallel: columns[i] shows the id in ids[i], and only the first count
// entries are set. The bindings are copied when it is built, so it must be built anew after
// columns are bound again.
struct CVirtualAccountView::FlashedColumns {
  const CKelvoReportColumn* columns[kFlashedCount];
  int ids[kFlashedCount];
  int count = 0;

  // Collects the bound columns, then sorts them by insertion, which is cheap for at most 15
  // entries.
  explicit FlashedColumns(CKelvoReportColumn* const* bound) {
    for (int id : kFlashedColumns)
      if (bound[id] != nullptr) {
        columns[count] = bound[id];
        ids[count++] = id;
      }
    // std::less gives a total order over pointers to unrelated objects, which a plain < does not
    // promise.
    for (int i = 1; i < count; ++i)
      for (int j = i; j > 0 && std::less<const CKelvoReportColumn*>()(columns[j], columns[j - 1]); --j) {
        // Both arrays are swapped together, or a cell would later be coloured by another column's
        // figure.
        std::swap(columns[j], columns[j - 1]);
        std::swap(ids[j], ids[j - 1]);
      }
  }
};

namespace {

// The colour a column rests in once its flash ended.
int32_t RestingColor(int column, const VirtualAccount& a) {
  // The money band of 0.1 is wider than the 0.001 used when cells are written: a close profit of
  // 0.05 is coloured on a write without flick but rests at -1. Columns not listed, such as Margin,
  // rest uncoloured.
  switch (column) {
    case PositionProfit: return SignColor(a.positionProfit, 0.1);
    case Premium: return SignColor(a.premium, 0.1);
    case MarketValue: return SignColor(a.marketValueEquity, 0.1);
    case TradeProfit: return SignColor(a.tradeProfit, 0.1);
    case CloseProfit: return SignColor(a.closeProfit, 0.1);
    case ProfitRatio: return SignColor(a.profitRatio, 0.00001);
    case CloseByTrade: return SignColor(a.CloseByVol, 0.1);
    case TotalProfit: return SignColor(a.closeProfit + a.positionProfit, 0.1);
    default: return -1;
  }
}

}  // namespace

// Gives the rows of a finished flash their resting colours. The two column lists are built once
// for the whole batch of rows, since sorting them for each row would be wasted work.
void CVirtualAccountView::EndFlash(const std::vector<PaneRow*>& rows) {
  const FlashedColumns accountColumns(m_columns);
  const FlashedColumns batchColumns(m_batchColumns);
  bool accountRows = false;
  bool batchRows = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    PaneRow* row = rows[i];
    // The walk reaches rows scattered in memory: fetch the next ones ahead.
    if (i + 4 < rows.size()) __builtin_prefetch(rows[i + 4]);
    // Done two rows ahead, after the row object itself was fetched four ahead, because finding the
    // slots reads that object.
    if (i + 2 < rows.size()) rows[i + 2]->PrefetchSlots();
    // Only account rows flash; a group row never does.
    const auto* a = static_cast<const VirtualAccount*>(row->GetBookmark());
    const bool batch = IsBatchRow(row);
    // The kind test must come before any use of a: a batch row of another level may carry a
    // bookmark that is not an account, and up to here the pointer is only compared with null.
    if (a == nullptr || (batch && row->GetKind() != VirtualBatchRow::AccountLevel)) continue;
    (batch ? batchRows : accountRows) = true;
    // Reached after accountRows is set, so a flash that touched nothing but stale rows still
    // redraws the grid.
    if (!batch && row->IsStale()) {
      // Its flash is over before its cells were written: they are written resting.
      RestedFigures& rested = m_deferredFlash.End(row->GetId(), IsFlick()).extra;
      // Kept now because the account's figures may move on before the row is read;
      // RefreshAccountRow colours these two cells by the values of this moment.
      rested.premium = a->premium;
      rested.marketValue = a->marketValueEquity;
      continue;
    }
    RestFlashColors(row, *a, batch ? batchColumns : accountColumns);
  }
  // One redraw per grid after the walk, and none for a grid without touched rows.
  if (accountRows) m_wndAccountGrid.RedrawControl();
  if (batchRows) m_wndBatchGrid.RedrawControl();
}

// FindCells looks all columns up in one pass and fills cells in the order of flashed.columns. A
// column for which the row has no cell falls back to CellOf, which makes one.
void CVirtualAccountView::RestFlashColors(ReportRow* row, const VirtualAccount& a, const FlashedColumns& flashed) {
  ReportCell* cells[kFlashedCount];
  row->FindCells(flashed.columns, flashed.count, cells);
  for (int i = 0; i < flashed.count; ++i) {
    ReportCell* cell = cells[i] != nullptr ? cells[i] : CellOf(row, flashed.ids[i]);
    if (cell != nullptr) cell->SetForeColor(RestingColor(flashed.ids[i], a));
  }
}

// ---- rows written when read ----

void CVirtualAccountView::RefreshAccountRow(ReportRow& row) {
  // Replays what happened while the row was stale. If position profit changed before the flash end
  // and margin after it, the first pass writes the profit and rests it, and the second writes the
  // margin in its flick colour.
  const auto deferred = m_deferredFlash.Take(static_cast<PaneRow&>(row).GetId());
  auto* a = static_cast<VirtualAccount*>(row.GetBookmark());
  // Once the account has been given another row, this one no longer speaks for it and is left
  // unwritten.
  if (a == nullptr || a->viewRow != &row) return;
  // The marks of whoever reads the row now stay theirs; the pushes' marks are
  // written as they came: those before the last flash end, which then rest,
  // and those after it.
  uint8_t reader[MarkCount];
  // WriteAccountCells reads and clears the marks in the account itself, so they are saved here,
  // replaced for each pass and put back at the end.
  std::memcpy(reader, a->changedColumns, MarkCount);
  bool after = false;
  for (uint8_t mark : deferred.after) after = after || mark != 0;
  // This pass must go first: resting colours the listed cells whether marked or not, and would
  // wipe out the flick colour of later changes.
  if (deferred.ended) {
    std::memcpy(a->changedColumns, deferred.before, MarkCount);
    WriteAccountCells(&row, a, false, deferred.flick);
    RestFlashColors(&row, *a, FlashedColumns(m_columns));
    // Nothing but a flash end colours these: they keep the figures of the last.
    if (ReportCell* cell = CellOf(&row, Premium)) cell->SetForeColor(SignColor(deferred.extra.premium, 0.1));
    if (ReportCell* cell = CellOf(&row, MarketValue)) cell->SetForeColor(SignColor(deferred.extra.marketValue, 0.1));
  }
  // Without a flash end this pass runs even when no mark is set, since the unmarked cells still
  // need writing. After an ended flash the first pass has written those, so it runs only for new
  // marks.
  if (!deferred.ended || after) {
    std::memcpy(a->changedColumns, deferred.after, MarkCount);
    WriteAccountCells(&row, a, false, deferred.flick);
  }
  std::memcpy(a->changedColumns, reader, MarkCount);
}

// Brings each account row up to date, in view or not, for work that needs the cells of the whole
// table to be current.
void CVirtualAccountView::WriteStaleRows() {
  ReportTable* table = m_accountPane.GetTable();
  for (int i = 0; i < table->GetRowCount(); ++i) table->GetRow(i)->BringUpToDate();
}
