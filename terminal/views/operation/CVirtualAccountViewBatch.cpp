// The batch-group grid's rows: a group row per batch group with the sums of
// its members, or in the paging layout the member rows of the group shown;
// both written again whenever the accounts' figures change.
#include <algorithm>
#include <cmath>

#include "CVirtualAccountView.h"
#include "Kelvo_String.h"
#include "PublicData.h"
#include "ReportCell.h"
#include "SystemConfigManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualBatchAccountGroup.h"
#include "VirtualBatchRow.h"

using namespace AccountGridColumns;

namespace {

constexpr int32_t kGroupBack = 0xFDC2AE;

VirtualBatchRow* NewBatchRow(void* object, VirtualBatchRow::Level level, ReportPaneLayout& layout, bool groupRow,
                             PaneRow::Registry* registry, uint32_t id) {
  auto* row = new VirtualBatchRow(object, level, registry, id);
  for (int i = 0; i < layout.GetColumnCount(); ++i) {
    CKelvoReportColumn* column = layout.GetColumnAt(i);
    if (column == nullptr) continue;
    auto* cell = new ReportCell();
    if (groupRow) {
      cell->SetBackColor(kGroupBack);
      cell->SetBold(true);
    }
    row->SetCell(column, cell);
  }
  return row;
}

void SetBatchMarks(VirtualAccount& account) {
  std::fill(std::begin(account.batchChangedColumns), std::end(account.batchChangedColumns), 1);
}

void ClearBatchMarks(VirtualAccount& account) {
  std::fill(std::begin(account.batchChangedColumns), std::end(account.batchChangedColumns), 0);
}

}  // namespace

void CVirtualAccountView::AddBatchGroupRows(VirtualBatchAccountGroup* group) {
  if (group == nullptr) return;
  ReportTable* table = m_batchPane.GetTable();
  ReportPaneLayout& layout = m_batchPane.GetLayout();
  if (!m_bPagingMode) {
    VirtualBatchRow* row = NewBatchRow(group, VirtualBatchRow::GroupLevel, layout, true, &m_rows, m_flash.NextNumber());
    table->AddRow(row);
    auto put = [&](int column, const char* text) {
      if (ReportCell* cell = CellOf(row, column)) cell->SetText(text);
    };
    put(AccountId, group->name.c_str());
    put(Alias, group->secondText.c_str());
    for (int column : {Name, Phone, OpenStatus}) put(column, "-");
    return;
  }
  int position = 0;
  for (VirtualAccount* member : group->members) {
    if (member == nullptr) continue;
    VirtualBatchRow* row = NewBatchRow(member, VirtualBatchRow::AccountLevel, layout, false, &m_rows, m_flash.NextNumber());
    table->InsertRow(position++, row);
    SetBatchMarks(*member);
    FillBatchAccountRow(row, member);
    if (IsFlick()) Flash(row);
  }
  for (VirtualAccount* member : group->members)
    if (member != nullptr) ClearBatchMarks(*member);
  m_batchPane.Refresh();
  m_flash.Arm();
}

void CVirtualAccountView::RefreshBatchRowsOf(VirtualAccount* account) {
  if (account == nullptr) return;
  ReportTable* table = m_batchPane.GetTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    auto* row = static_cast<VirtualBatchRow*>(table->GetRow(i));
    if (row->GetLevel() == VirtualBatchRow::AccountLevel) {
      if (row->GetBookmark() != account) continue;
      FillBatchAccountRow(row, account);
      if (IsFlick()) Flash(row);
      continue;
    }
    auto* group = static_cast<VirtualBatchAccountGroup*>(row->GetBookmark());
    if (std::find(group->members.begin(), group->members.end(), account) == group->members.end()) continue;
    GroupTotals totals;
    SumGroupTotals(*group, totals);
    FillGroupRow(row, totals);
  }
  for (auto& entry : m_ctx.accounts->GetAccounts()) ClearBatchMarks(*entry.second);
  m_flash.Arm();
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
    GroupTotals totals;
    SumGroupTotals(*static_cast<VirtualBatchAccountGroup*>(row->GetBookmark()), totals);
    FillGroupRow(row, totals);
  }
  for (auto& entry : m_ctx.accounts->GetAccounts()) ClearBatchMarks(*entry.second);
  m_flash.Arm();
}

void CVirtualAccountView::SumGroupTotals(const VirtualBatchAccountGroup& group, GroupTotals& t) {
  for (const VirtualAccount* m : group.members) {
    if (m == nullptr) continue;
    t.beginBalance += m->BeginBalance, t.margin += m->margin, t.positionProfit += m->positionProfit;
    t.equity += m->DanimicProfit, t.commission += m->commission, t.closeProfit += m->closeProfit;
    t.available += m->avalible, t.withdrawable += m->withQutoa, t.frozenMargin += m->frozenMargin;
    t.frozenCommission += m->frozenCommission, t.tradeProfit += m->tradeProfit, t.shares += m->shares;
    t.deposit += m->Deposit, t.withdraw += m->Withdraw, t.netDeposit += m->totalDeposit;
    t.priorityFund += m->priorityFund, t.netPositionCost += m->netPositionCost, t.closeByTrade += m->CloseByVol;
    t.marketValue += m->marketValueEquity, t.historyMax += m->HistoryMaxP;
  }
}

void CVirtualAccountView::FillGroupRow(ReportRow* row, const GroupTotals& t) {
  const float unit = m_fMoneyUnit;
  Kelvo_String suffixText;
  PublicData::AppendUnitSuffix(unit, suffixText);
  const std::string suffix = suffixText.c_str();
  std::string text;
  auto put = [&](int column, const std::string& value) {
    if (ReportCell* cell = CellOf(row, column)) cell->SetText(value);
  };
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
  const double drawdown = std::fabs(t.historyMax) <= 0.00001 ? 0 : (t.equity - t.historyMax) / t.historyMax;
  put(MaxDrawdown, std::fabs(drawdown) <= 0.00001 ? std::string("0.00") : FormatAmount(drawdown, text));
  put(DrawdownFromBegin, std::fabs(t.beginBalance) <= 0.00001
                             ? std::string("-")
                             : FormatAmount((t.equity - t.beginBalance) / t.beginBalance, text));
  put(PriorityFund, floored(t.priorityFund));
  put(NetPositionCost, std::fabs(t.netPositionCost) <= 0.00001 ? std::string("0.00") : amount(t.netPositionCost));
  put(CloseByTrade, amount(t.closeByTrade));
  put(TotalProfit, amount(t.closeProfit + t.positionProfit));
  put(MarketValue, amount(t.marketValue));
}

void CVirtualAccountView::FillBatchAccountRow(ReportRow* row, VirtualAccount* account) {
  WriteAccountCells(row, account, true);
}
