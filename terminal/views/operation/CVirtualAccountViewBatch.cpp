// The batch-group grid's rows: a group row per batch group with the sums of
// its members, or in the paging layout the member rows of the group shown;
// both written again whenever the accounts' figures change.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "CDropListDlg.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRow.h"
#include "CVirtualAccountView.h"
#include "CVirtualGroupInfoDlg.h"
#include "CommonHelpers.h"
#include "MainFrameServices.h"
#include "ReportNotify.h"
#include "SystemConfigItem.h"
#include "VirtualAccountQueue.h"
#include "Kelvo_String.h"
#include "PublicData.h"
#include "ReportCell.h"
#include "StoreSystemSetting.h"
#include "SystemConfigManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualBatchAccountGroup.h"
#include "VirtualBatchRow.h"

using namespace AccountGridColumns;

namespace {

// Key under which LoadShowBatchOption reads and StoreShowBatch writes the grid switch. Both must
// use the same number, or the choice is not found again.
constexpr int kSettingShowBatch = 8;

// Builds a row but does not insert it. The raw pointer has no owner until the caller hands it to
// the table, which both callers do at once. The level must match what object points to: readers
// cast the bookmark back to a group or an account by the level alone, so a mismatch would read the
// wrong type.
VirtualBatchRow* NewBatchRow(void* object, VirtualBatchRow::Level level, ReportPaneLayout& layout, bool groupRow,
                             PaneRow::Registry* registry, uint32_t id) {
  auto* row = new VirtualBatchRow(object, level, registry, id);
  if (groupRow) {
    AccountPaneParts::AddGroupRowCells(row, layout);
    return row;
  }
  // Columns that come back null get no cell, which is one reason the code that writes cells tests
  // for a null cell first.
  for (int i = 0; i < layout.GetColumnCount(); ++i)
    if (CKelvoReportColumn* column = layout.GetColumnAt(i)) row->SetCell(column, new ReportCell());
  return row;
}

// The marks sit on the account, not on a row, so an account shown under two groups shares one set
// between both rows.
void SetBatchMarks(VirtualAccount& account) {
  std::fill(std::begin(account.batchChangedColumns), std::end(account.batchChangedColumns), 1);
}

void ClearBatchMarks(VirtualAccount& account) {
  std::fill(std::begin(account.batchChangedColumns), std::end(account.batchChangedColumns), 0);
}

}  // namespace

// In the group layout this adds one row with its fixed texts only. The sums stay blank until
// RefreshBatchRows, RefreshBatchRowsOf or RefreshGroupRows runs FillGroupRow. In the paging layout
// there is no group row, just the members.
void CVirtualAccountView::AddBatchGroupRows(VirtualBatchAccountGroup* group) {
  if (group == nullptr) return;
  ReportTable* table = m_batchPane.GetTable();
  ReportPaneLayout& layout = m_batchPane.GetLayout();
  if (!m_bPagingMode) {
    VirtualBatchRow* row = NewBatchRow(group, VirtualBatchRow::GroupLevel, layout, true, GetRows(), GetFlashEnds().NextNumber());
    table->AddRow(row);
    auto put = [&](int column, const char* text) {
      if (ReportCell* cell = CellOf(row, column)) cell->SetText(text);
    };
    put(AccountId, group->name.c_str());
    put(Alias, group->secondText.c_str());
    for (int column : {Name, Phone, OpenStatus}) put(column, "-");
    return;
  }
  // Inserting at 0 pushes rows already there down and does not replace them, so the table has to
  // be emptied before another group's page is put in, as RebuildBatchView does through
  // ClearBatchRows.
  InsertMemberRows(0, group);
  m_batchPane.Refresh();
  GetFlashEnds().Arm();
}

// One account can touch several rows: its own row under each expanded group it belongs to, and the
// group row of each of those groups. The loop therefore runs through the whole table and does not
// stop at the first match.
void CVirtualAccountView::RefreshBatchRowsOf(VirtualAccount* account) {
  if (account == nullptr) return;
  ReportTable* table = m_batchPane.GetTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    // The cast holds because the rows put into this table here all come from NewBatchRow.
    auto* row = static_cast<VirtualBatchRow*>(table->GetRow(i));
    if (row->GetLevel() == VirtualBatchRow::AccountLevel) {
      if (row->GetBookmark() != account) continue;
      FillBatchAccountRow(row, account);
      if (IsFlick()) Flash(row);
      continue;
    }
    auto* group = static_cast<VirtualBatchAccountGroup*>(row->GetBookmark());
    if (std::find(group->members.begin(), group->members.end(), account) == group->members.end()) continue;
    // The group is summed again from all its members, not adjusted by a difference, so no earlier
    // figure has to be remembered.
    AccountPaneParts::AccountSums totals;
    totals.AddAll(group->members);
    FillGroupRow(row, totals);
  }
  // Clearing waits until the loop is over because a second row of the same account may still have
  // to be filled from the same marks.
  for (auto& entry : m_ctx.accounts->GetAccounts()) ClearBatchMarks(*entry.second);
  GetFlashEnds().Arm();
}

void CVirtualAccountView::RefreshBatchRows() {
  ReportTable* table = m_batchPane.GetTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    auto* row = static_cast<VirtualBatchRow*>(table->GetRow(i));
    if (row->GetLevel() == VirtualBatchRow::AccountLevel) {
      FillBatchAccountRow(row, static_cast<VirtualAccount*>(row->GetBookmark()));
      if (IsFlick()) Flash(row);
      continue;
    }
    // Sums come from the group's member list, not from the rows below it, so a collapsed group
    // shows the same totals as an expanded one.
    AccountPaneParts::AccountSums totals;
    totals.AddAll(static_cast<VirtualBatchAccountGroup*>(row->GetBookmark())->members);
    FillGroupRow(row, totals);
  }
  for (auto& entry : m_ctx.accounts->GetAccounts()) ClearBatchMarks(*entry.second);
  GetFlashEnds().Arm();
}

// Writes the sums only. Member rows are not touched and the accounts' change marks stay set, so a
// later refresh of the member rows still finds them.
void CVirtualAccountView::RefreshGroupRows() {
  ReportTable* table = m_batchPane.GetTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    auto* row = static_cast<VirtualBatchRow*>(table->GetRow(i));
    if (row->GetLevel() != VirtualBatchRow::GroupLevel) continue;
    AccountPaneParts::AccountSums totals;
    totals.AddAll(static_cast<VirtualBatchAccountGroup*>(row->GetBookmark())->members);
    FillGroupRow(row, totals);
  }
}

// Writes one group row from sums already made. Money is divided by m_fMoneyUnit, which must not be
// zero, and gets the unit's suffix. The two ratio columns get neither, as the unit cancels out.
void CVirtualAccountView::FillGroupRow(ReportRow* row, const AccountPaneParts::AccountSums& t) {
  const float unit = m_fMoneyUnit;
  Kelvo_String suffixText;
  PublicData::AppendUnitSuffix(unit, suffixText);
  const std::string suffix = suffixText.c_str();
  // Scratch buffer lent to each FormatAmount call. Every result is turned into its own string
  // before the next call reuses it.
  std::string text;
  auto put = [&](int column, const std::string& value) {
    if (ReportCell* cell = CellOf(row, column)) cell->SetText(value);
  };
  // With a unit of 10000, a sum of 25000 goes to FormatAmount as 2.5 and the suffix is added
  // behind it.
  auto amount = [&](double value) { return FormatAmount(value / unit, text) + suffix; };
  // Sums that cannot be negative show "0.00" below the band, negative ones too.
  auto floored = [&](double value) { return value / unit < 0.00001 ? std::string("0.00") : amount(value); };
  put(BeginBalance, floored(t.beginBalance));
  put(Margin, floored(t.margin));
  put(PositionProfit, amount(t.positionProfit));
  put(Equity, amount(t.equity));
  put(Commission, floored(t.commission));
  put(CloseProfit, amount(t.closeProfit));
  put(Available, amount(t.available));
  put(Withdrawable, floored(t.withdrawable));
  put(FrozenMargin, floored(t.frozenMargin));
  put(FrozenCommission, floored(t.frozenCommission));
  put(TradeProfit, amount(t.tradeProfit));
  put(Shares, floored(t.shares));
  put(Deposit, floored(t.deposit));
  put(Withdraw, floored(t.withdraw));
  put(NetDeposit, floored(t.netDeposit));
  // Distance of the summed equity from the summed historyMax, as a fraction. With equity 150 and
  // historyMax 200 it is (150 - 200) / 200 = -0.25. A historyMax within 0.00001 of zero gives 0,
  // which avoids the division.
  const double drawdown = std::fabs(t.historyMax) <= 0.00001 ? 0 : (t.equity - t.historyMax) / t.historyMax;
  put(MaxDrawdown, std::fabs(drawdown) <= 0.00001 ? std::string("0.00") : FormatAmount(drawdown, text));
  // Without a begin balance there is no base to compare with, so the cell shows "-". With begin
  // balance 100 and equity 110 the value is 0.1.
  put(DrawdownFromBegin, std::fabs(t.beginBalance) <= 0.00001
                             ? std::string("-")
                             : FormatAmount((t.equity - t.beginBalance) / t.beginBalance, text));
  put(PriorityFund, floored(t.priorityFund));
  put(NetPositionCost, std::fabs(t.netPositionCost) <= 0.00001 ? std::string("0.00") : amount(t.netPositionCost));
  put(CloseByTrade, amount(t.closeByTrade));
  // Not a sum of its own: it is closed plus open profit, worked out the same way in
  // UpdateBatchFooter. A change to one has to be made in both.
  put(TotalProfit, amount(t.closeProfit + t.positionProfit));
  put(MarketValue, amount(t.marketValueEquity));
}

void CVirtualAccountView::FillBatchAccountRow(ReportRow* row, VirtualAccount* account) {
  WriteAccountCells(row, account, true);
}

// ---- the footer ----

void CVirtualAccountView::UpdateBatchFooter() {
  // The footer covers what the layout shows: in the paging layout only the member rows now in the
  // table, otherwise the members of all groups, expanded or not. In the paging layout the rows
  // must therefore be in place before this runs.
  AccountPaneParts::AccountSums t;
  if (m_bPagingMode) {
    ReportTable* table = m_batchPane.GetTable();
    for (int i = 0; i < table->GetRowCount(); ++i) {
      auto* row = static_cast<VirtualBatchRow*>(table->GetRow(i));
      if (row->GetLevel() == VirtualBatchRow::AccountLevel)
        t.Add(*static_cast<const VirtualAccount*>(row->GetBookmark()));
    }
  } else {
    // A member of two groups counts twice, as the group rows show it twice.
    for (const auto& entry : m_ctx.accounts->GetBatchGroups()) t.AddAll(entry.second->members);
  }
  const float unit = m_fMoneyUnit;
  Kelvo_String suffixText;
  PublicData::AppendUnitSuffix(unit, suffixText);
  const std::string suffix = suffixText.c_str();
  std::string text;
  // Unlike the floored cells of a group row, a footer sum keeps its sign and its suffix even at
  // zero. Columns without a footer item are skipped.
  auto sum = [&](int column, double value) {
    if (CKelvoReportRecordItem* item = AccountPaneParts::TotalItem(m_wndBatchGrid, m_batchColumns[column])) {
      item->SetCaption(FormatAmount(value / unit, text) + suffix);
      item->SetSortPriority(static_cast<int>(value));
    }
  };
  auto ratio = [&](int column, double value) {
    if (CKelvoReportRecordItem* item = AccountPaneParts::TotalItem(m_wndBatchGrid, m_batchColumns[column]))
      item->SetCaption(std::fabs(value) <= 0.00001 ? std::string("0.00") : FormatAmount(value, text));
  };
  sum(BeginBalance, t.beginBalance);
  sum(Margin, t.margin);
  sum(PositionProfit, t.positionProfit);
  sum(Equity, t.equity);
  sum(Commission, t.commission);
  sum(CloseProfit, t.closeProfit);
  sum(Available, t.available);
  sum(FrozenMargin, t.frozenMargin);
  sum(FrozenCommission, t.frozenCommission);
  sum(TradeProfit, t.tradeProfit);
  sum(Deposit, t.deposit);
  sum(PriorityFund, t.priorityFund);
  sum(Withdraw, t.withdraw);
  sum(NetDeposit, t.netDeposit);
  sum(Withdrawable, t.withdrawable);
  sum(NetPositionCost, t.netPositionCost);
  sum(CloseByTrade, t.closeByTrade);
  sum(TotalProfit, t.closeProfit + t.positionProfit);
  sum(MarketValue, t.marketValueEquity);
  ratio(MaxDrawdown, std::fabs(t.historyMax) <= 0.00001 ? 0 : (t.equity - t.historyMax) / t.historyMax);
  // A missing begin balance gives 0 here and so reads "0.00", where the group row shows "-".
  ratio(DrawdownFromBegin, std::fabs(t.beginBalance) <= 0.00001 ? 0 : (t.equity - t.beginBalance) / t.beginBalance);
}

// ---- expanding and collapsing ----

void CVirtualAccountView::InsertMemberRows(int position, VirtualBatchAccountGroup* group) {
  ReportTable* table = m_batchPane.GetTable();
  ReportPaneLayout& layout = m_batchPane.GetLayout();
  // Null members are passed over without using up a position, so the rows stay together and in the
  // order of the member list.
  for (VirtualAccount* member : group->members) {
    if (member == nullptr) continue;
    VirtualBatchRow* row =
        NewBatchRow(member, VirtualBatchRow::AccountLevel, layout, false, GetRows(), GetFlashEnds().NextNumber());
    table->InsertRow(position++, row);
    // A new row starts with empty cells, so all columns are marked as changed before the fill, not
    // just those that changed last.
    SetBatchMarks(*member);
    FillBatchAccountRow(row, member);
    if (IsFlick()) Flash(row);
  }
  for (VirtualAccount* member : group->members)
    if (member != nullptr) ClearBatchMarks(*member);
}

// Does not test whether the group is already expanded. Callers must, because a second call would
// insert the members again.
void CVirtualAccountView::ExpandGroup(VirtualBatchAccountGroup* group, ReportRow* groupRow) {
  if (group == nullptr || groupRow == nullptr) return;
  const int index = groupRow->GetIndex();
  // A row without a place in the table leaves the mark as it was, so the mark does not claim rows
  // that were never inserted.
  if (index < 0) return;
  group->expanded = 1;
  InsertMemberRows(index + 1, group);
}

void CVirtualAccountView::CollapseGroup(VirtualBatchAccountGroup* group, ReportRow* groupRow) {
  if (group == nullptr || groupRow == nullptr) return;
  ReportTable* table = m_batchPane.GetTable();
  const int index = groupRow->GetIndex();
  if (index < 0) return;
  group->expanded = 0;
  // Members are whatever account rows directly follow the group row, so the rows must stay in that
  // order. For G1, A, B, G2 and index 0, row 1 is removed twice, then row 1 is G2 and the loop
  // stops. Behind the last group the loop ends when GetRow gives null.
  while (auto* next = static_cast<VirtualBatchRow*>(table->GetRow(index + 1))) {
    if (next->GetLevel() != VirtualBatchRow::AccountLevel) break;
    table->RemoveRow(next);
  }
  // The row being dragged may be among those just removed, so its pointer has to be dropped before
  // anything uses it.
  ForgetRemovedBatchDrag();
}

void CVirtualAccountView::ExpandAllGroups() {
  // From the top after each expansion: the rows behind the group moved.
  ReportTable* table = m_batchPane.GetTable();
  // The row count is read anew on each turn because the table grows inside the loop. The members
  // just inserted come next and are skipped by the level test.
  for (int i = 0; i < table->GetRowCount(); ++i) {
    auto* row = static_cast<VirtualBatchRow*>(table->GetRow(i));
    if (row->GetLevel() != VirtualBatchRow::GroupLevel) continue;
    auto* group = static_cast<VirtualBatchAccountGroup*>(row->GetBookmark());
    if (group->expanded != 0) continue;
    group->expanded = 1;
    InsertMemberRows(i + 1, group);
  }
}

void CVirtualAccountView::CollapseAllGroups() {
  ReportTable* table = m_batchPane.GetTable();
  // CollapseGroup removes rows behind i only, so i still names the group row and i + 1 is then the
  // next group.
  for (int i = 0; i < table->GetRowCount(); ++i) {
    auto* row = static_cast<VirtualBatchRow*>(table->GetRow(i));
    if (row->GetLevel() != VirtualBatchRow::GroupLevel) continue;
    auto* group = static_cast<VirtualBatchAccountGroup*>(row->GetBookmark());
    if (group->expanded == 0) continue;
    CollapseGroup(group, row);
  }
}

// Finds the group under the focus by using the grid row's index in the pane's table, so both must
// number their rows alike. When it returns null, groupRow is left unwritten, so callers set their
// pointer beforehand.
VirtualBatchAccountGroup* CVirtualAccountView::FocusedGroup(ReportRow** groupRow) {
  CKelvoReportRow* focused = m_wndBatchGrid.GetFocusedRow();
  // Only body rows have a counterpart in the table, so any other row type ends here before its
  // index is used.
  if (focused == nullptr || focused->GetType() != CKelvoReportRow::kBodyRow) return nullptr;
  auto* row = static_cast<VirtualBatchRow*>(m_batchPane.GetTable()->GetRow(focused->GetIndex()));
  if (row == nullptr || row->GetLevel() != VirtualBatchRow::GroupLevel) return nullptr;
  if (groupRow != nullptr) *groupRow = row;
  return static_cast<VirtualBatchAccountGroup*>(row->GetBookmark());
}

void CVirtualAccountView::OnExpand() {
  ReportRow* row = nullptr;
  VirtualBatchAccountGroup* group = FocusedGroup(&row);
  if (group == nullptr) return;
  if (group->expanded != 0)
    CollapseGroup(group, row);
  else
    ExpandGroup(group, row);
  m_batchPane.Refresh();
  GetFlashEnds().Arm();
}

void CVirtualAccountView::OnExpandAll() {
  // A single collapsed group is enough to make the command expand. With two of three groups open,
  // the first call opens the third and the next call closes all three.
  bool someCollapsed = false;
  for (const auto& entry : m_ctx.accounts->GetBatchGroups()) someCollapsed |= entry.second->expanded == 0;
  if (someCollapsed)
    ExpandAllGroups();
  else
    CollapseAllGroups();
  m_batchPane.Refresh();
  GetFlashEnds().Arm();
}

void CVirtualAccountView::OnUpdateExpand(PaneMenuItem& item) {
  // With no group row focused, the item's check mark stays as the caller set it.
  if (VirtualBatchAccountGroup* group = FocusedGroup(nullptr)) item.checked = group->expanded != 0;
}

void CVirtualAccountView::OnUpdateExpandAll(PaneMenuItem& item) {
  if (m_wndBatchGrid.GetFocusedRow() == nullptr) return;
  ReportTable* table = m_batchPane.GetTable();
  // Judged by the group rows in the table, and the loop ends at the first collapsed one.
  bool all = true;
  for (int i = 0; i < table->GetRowCount() && all; ++i) {
    auto* row = static_cast<VirtualBatchRow*>(table->GetRow(i));
    if (row->GetLevel() == VirtualBatchRow::GroupLevel)
      all = static_cast<VirtualBatchAccountGroup*>(row->GetBookmark())->expanded != 0;
  }
  item.checked = all;
}

// Only a double click on a group row does anything. The paging layout has member rows alone, so
// there it has no effect.
void CVirtualAccountView::OnBatchDoubleClick(const ReportNotify& notify) {
  if (notify.pRow == nullptr || notify.pRow->GetType() != CKelvoReportRow::kBodyRow) return;
  auto* row = static_cast<VirtualBatchRow*>(m_batchPane.GetTable()->GetRow(notify.pRow->GetIndex()));
  if (row == nullptr || row->GetLevel() != VirtualBatchRow::GroupLevel) return;
  auto* group = static_cast<VirtualBatchAccountGroup*>(row->GetBookmark());
  if (group->expanded != 0)
    CollapseGroup(group, row);
  else
    ExpandGroup(group, row);
  m_batchPane.Refresh();
}

// ---- the grid switch ----

void CVirtualAccountView::LoadShowBatchOption() {
  bool found = false;
  // The call has to stand left of the && because it fills found, which is read only afterwards.
  // The grid counts as switched on only if the setting was found and is 1.
  m_bShowBatch = ReadSetting(kSettingShowBatch, &found) == 1 && found;
}

void CVirtualAccountView::StoreShowBatch() {
  if (m_ctx.systemConfig != nullptr) StoreSystemSetting(*m_ctx.systemConfig, kSettingShowBatch, m_bShowBatch ? 1 : 0);
}

// Sets the state of the grid and its menu item but neither stores the choice nor reports the
// change. OnShowBatch does both after calling it.
void CVirtualAccountView::ShowBatchGrid(bool show) {
  m_bBatchChecked = show;
  m_bBatchGridShown = show;
  if (!show) {
    if (m_bPagingMode) DestroyGroupButtons();
    return;
  }
  if (m_bPagingMode) {
    // The buttons are built first, so that there is one to select for the current group.
    BuildGroupButtons();
    LayoutWithBar();
    if (m_pCurrentPageGroup != nullptr) SelectGroupButton(m_pCurrentPageGroup->name.c_str());
    m_wndBatchGrid.GetReportHeader()->AllowColumnSort(true);
    m_wndBatchGrid.EnableDragDrop("VirtaulList", 7);
  } else {
    LayoutWithoutBar();
    // In this layout a group's members must stand right below its row, as CollapseGroup relies on
    // it. Sorting by a column would mix them, so it is allowed only in the paging layout, where
    // all rows are members.
    m_wndBatchGrid.GetReportHeader()->AllowColumnSort(false);
    m_wndBatchGrid.EnableDragDrop("VirtaulList", 1);
  }
}

void CVirtualAccountView::OnShowBatch() {
  LogUi("VirVew Show Batch");
  const bool show = !m_bBatchChecked;
  if (show) {
    ShowBatchGrid(true);
    if (m_ctx.queue != nullptr) m_ctx.queue->ReqVirAccRatiosToQueue(GetWnd());
    // Figures may have changed while the grid was hidden, so rows and footer are written again
    // before the redraw. In the paging layout the footer adds up the accounts of these rows.
    RefreshBatchRows();
    UpdateBatchFooter();
    m_wndBatchGrid.RedrawControl();
  } else {
    ShowBatchGrid(false);
    // With the batch grid hidden, the ratios are requested only if the OneSideRisk column is
    // visible. Showing the grid requests them regardless of that column.
    CKelvoReportColumn* oneSide = m_columns[OneSideRisk];
    if (oneSide != nullptr && oneSide->IsVisible() && m_ctx.queue != nullptr)
      m_ctx.queue->ReqVirAccRatiosToQueue(GetWnd());
  }
  m_bShowBatch = show;
  StoreShowBatch();
  ShownChanged();
}

// Without any group the grid is switched off and its menu item disabled. When groups exist again,
// only the item is enabled; the grid does not come back by itself. The stored setting is not
// written here.
void CVirtualAccountView::UpdateShowBatchCheck() {
  if (!m_ctx.accounts->GetBatchGroups().empty()) {
    m_bBatchEnabled = true;
  } else {
    m_bBatchChecked = false;
    m_bBatchGridShown = false;
    if (m_bPagingMode) DestroyGroupButtons();
    m_bBatchEnabled = false;
    m_bShowBatch = false;
  }
  ShownChanged();
}

void CVirtualAccountView::RunBatchGroupSettingsDialog() {
  if (m_ctx.frame != nullptr) m_ctx.frame->RunBatchGroupSettingsDlg(0);
}

// ---- building the batch view ----

void CVirtualAccountView::ForgetRemovedBatchDrag() {
  // Asks the table whether it still holds the pointer and does not read through it, since the row
  // may already be gone.
  if (m_pBatchDragRow != nullptr && !m_batchPane.GetTable()->Contains(m_pBatchDragRow)) m_pBatchDragRow = nullptr;
}

// No row is left after this, so the drag pointer is reset without a lookup.
void CVirtualAccountView::ClearBatchRows() {
  m_batchPane.GetTable()->Clear();
  m_pBatchDragRow = nullptr;
}

void CVirtualAccountView::AddGroupToBatchView(VirtualBatchAccountGroup* group) {
  // The group row has to go in first, as the members are then appended at the end of the table,
  // directly below it.
  AddBatchGroupRows(group);
  // A group still marked expanded gets its members again, so the mark and the rows agree.
  if (!m_bPagingMode && group->expanded != 0) InsertMemberRows(m_batchPane.GetTable()->GetRowCount(), group);
}

void CVirtualAccountView::RebuildBatchView() {
  // The commit replaced every group: the windows, the page and the rows name
  // old ones, so they go before anything is shown.
  CloseGroupWindows();
  m_pCurrentPageGroup = nullptr;
  ClearBatchRows();
  UpdateShowBatchCheck();
  m_groupPicker.Reset();
  // UpdateShowBatchCheck may already have removed the buttons when no group is left, so this call
  // must cope with finding none.
  DestroyGroupButtons();
  const auto& groups = m_ctx.accounts->GetBatchGroups();
  if (m_bPagingMode) {
    if (!groups.empty()) {
      AddBatchGroupRows(groups.begin()->second.get());
      m_pCurrentPageGroup = groups.begin()->second.get();
    }
    // While the grid is hidden no buttons are made. ShowBatchGrid builds them when it is switched
    // on.
    if (m_bBatchGridShown) BuildGroupButtons();
    if (m_pCurrentPageGroup != nullptr) SelectGroupButton(m_pCurrentPageGroup->name.c_str());
  } else {
    for (const auto& entry : groups) AddGroupToBatchView(entry.second.get());
  }
  // The group rows added above hold only their names and dashes; this call puts in the sums.
  RefreshBatchRows();
  UpdateBatchFooter();
  m_batchPane.Refresh();
  GetFlashEnds().Arm();
  ShownChanged();
}

// Adds rows without clearing any, so it expects an empty table; RebuildBatchView is the one that
// replaces existing rows. It writes no group sums and no footer figures, so a refresh has to
// follow.
void CVirtualAccountView::BuildBatchView() {
  const auto& groups = m_ctx.accounts->GetBatchGroups();
  if (!m_bPagingMode) {
    for (const auto& entry : groups) AddGroupToBatchView(entry.second.get());
  } else if (!groups.empty()) {
    VirtualBatchAccountGroup* first = groups.begin()->second.get();
    SelectGroupButton(first->name.c_str());
    AddBatchGroupRows(first);
    m_pCurrentPageGroup = first;
  }
  m_wndBatchGrid.ShowFooterRows(true);
  m_wndBatchGrid.PinFooterRows(false);
  m_wndBatchGrid.GetPaintManager()->m_clrFooterBack.SetCustomValue(kFooterColor);
  m_wndBatchGrid.GetPaintManager()->SetFooterRowsDividerStyle(1);
  m_batchPane.Refresh();
  GetFlashEnds().Arm();
}

// Windows are tied to groups by title, not by pointer, so they can be given the current group
// object after a change. A window whose title matches no group is left as it is.
void CVirtualAccountView::RefreshGroupWindows() {
  for (const auto& dialog : m_groupDialogs)
    if (VirtualBatchAccountGroup* group = FindGroup(dialog->GetTitle().c_str())) dialog->ShowGroup(group);
}

// The group still belongs to the account manager. The pointer is good only until the groups are
// replaced, so look it up again by name and do not keep it beyond that.
VirtualBatchAccountGroup* CVirtualAccountView::FindGroup(const char* name) const {
  if (name == nullptr) return nullptr;
  const auto& groups = m_ctx.accounts->GetBatchGroups();
  auto it = groups.find(std::string_view(name));
  return it != groups.end() ? it->second.get() : nullptr;
}

// The callback is optional; calling an empty std::function would throw.
void CVirtualAccountView::ShownChanged() {
  if (m_shownChanged) m_shownChanged();
}
