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

VirtualBatchRow* NewBatchRow(void* object, VirtualBatchRow::Level level, ReportPaneLayout& layout, bool groupRow,
                             PaneRow::Registry* registry, uint32_t id) {
  auto* row = new VirtualBatchRow(object, level, registry, id);
  if (groupRow) {
    AccountPaneParts::AddGroupRowCells(row, layout);
    return row;
  }
  for (int i = 0; i < layout.GetColumnCount(); ++i)
    if (CKelvoReportColumn* column = layout.GetColumnAt(i)) row->SetCell(column, new ReportCell());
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
  int position = 0;
  for (VirtualAccount* member : group->members) {
    if (member == nullptr) continue;
    VirtualBatchRow* row = NewBatchRow(member, VirtualBatchRow::AccountLevel, layout, false, GetRows(), GetFlashEnds().NextNumber());
    table->InsertRow(position++, row);
    SetBatchMarks(*member);
    FillBatchAccountRow(row, member);
    if (IsFlick()) Flash(row);
  }
  for (VirtualAccount* member : group->members)
    if (member != nullptr) ClearBatchMarks(*member);
  m_batchPane.Refresh();
  GetFlashEnds().Arm();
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
    AccountPaneParts::AccountSums totals;
    totals.AddAll(group->members);
    FillGroupRow(row, totals);
  }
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
    AccountPaneParts::AccountSums totals;
    totals.AddAll(static_cast<VirtualBatchAccountGroup*>(row->GetBookmark())->members);
    FillGroupRow(row, totals);
  }
  for (auto& entry : m_ctx.accounts->GetAccounts()) ClearBatchMarks(*entry.second);
  GetFlashEnds().Arm();
}

void CVirtualAccountView::FillGroupRow(ReportRow* row, const AccountPaneParts::AccountSums& t) {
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
  put(MarketValue, amount(t.marketValueEquity));
}

void CVirtualAccountView::FillBatchAccountRow(ReportRow* row, VirtualAccount* account) {
  WriteAccountCells(row, account, true);
}
