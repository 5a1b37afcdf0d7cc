// The batch-group grid's rows: a group row per batch group with the sums of
// its members, or in group page mode the member rows of the group shown.
#include "BatchAccountGroup.h"
#include "CKelvoReportColumns.h"
#include "CRealAccountView.h"
#include "FundCells.h"
#include "PaneRow.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ReportCell.h"

using namespace FundGridColumns;
using namespace FundCells;

namespace {

// Both ends count as inside. It serves to show tiny values as a fixed text and to keep divisors
// near zero out of the ratios.
bool Within(double value, double band) { return value >= -band && value <= band; }

// The marks tell FillBatchAccountRow which columns to write again. They may go only when the
// account's rows have been filled, since the fill itself leaves them set.
void ClearBatchMarks(RealAccount& account) {
  for (uint8_t& mark : account.flashColumns) mark = 0;
}

}  // namespace

// Outside page mode one group row goes to the end of the table. In page mode the members are
// inserted from the top, so the caller empties the table first, as FillPageGroup does. The group
// must not be null.
void CRealAccountView::AddBatchGroupRows(BatchAccountGroup* group) {
  ReportTable* table = GetBatchTable();
  CKelvoReportColumns* columns = m_batchGrid.GetColumns();
  const int count = GetBatchLayout().GetColumnCount();
  if (!m_bGroupPageMode) {
    auto* row = NewRow(group, GroupRow);
    AccountPaneParts::AddGroupRowCells(row, GetBatchLayout());
    SetText(CellOf(row, m_batchSlots[Account]), group->name.c_str());
    for (int column : {Name, Phone, Status}) SetText(CellOf(row, m_batchSlots[column]), "-");
    AccountPaneParts::AccountSums sums;
    sums.AddAll(group->members);
    FillBatchGroupRow(row, sums);
    table->AddRow(row);
    return;
  }
  int index = 0;
  for (RealAccount* member : group->members) {
    auto* row = NewRow(member, AccountRow);
    // The cells must exist before the fill, which writes into them but creates none.
    for (int i = 0; i < count; ++i) row->SetCell(columns->GetAt(i), new ReportCell());
    table->InsertRow(index++, row);
    // Marks the whole range, because the fill skips these columns when their mark is not set and
    // the new row would be left blank there.
    for (int mark = RealAccount::ColumnMargin; mark <= RealAccount::ColumnProfitRatio; ++mark)
      member->flashColumns[mark] = 1;
    FillBatchAccountRow(row, member);
  }
  // Left set, the marks would make the next fill write all these columns again without any change.
  for (RealAccount* member : group->members) ClearBatchMarks(*member);
  m_batchPane.Refresh();
}

// Works from the sums alone, so it serves a new row and a refreshed one alike. The caller adds up
// the members first.
void CRealAccountView::FillBatchGroupRow(ReportRow* row, const AccountPaneParts::AccountSums& sums) {
  auto cell = [&](int column) { return CellOf(row, m_batchSlots[column]); };
  // Sums below the band, negative ones too, show "0.00".
  for (auto [column, sum] : {std::pair{BeginBalance, sums.beginBalance}, std::pair{Margin, sums.margin},
                             std::pair{Commission, sums.commission}, std::pair{Withdrawable, sums.withdrawable},
                             std::pair{FrozenMargin, sums.frozenMargin},
                             std::pair{FrozenCommission, sums.frozenCommission}, std::pair{ShareCount, sums.shares},
                             std::pair{Deposit, sums.deposit}, std::pair{Withdraw, sums.withdraw},
                             std::pair{DepositWithdraw, sums.depositWithdraw}})
    SetText(cell(column), sum < 0.00001 ? std::string("0.00") : Amount(sum));
  // These sums may well be negative and keep their sign, unlike the ones above.
  for (auto [column, sum] : {std::pair{PositionProfit, sums.positionProfit}, std::pair{DynamicEquity, sums.equity},
                             std::pair{CloseProfit, sums.closeProfit}, std::pair{Available, sums.available},
                             std::pair{MarketValueEquity, sums.marketValueEquity},
                             std::pair{AvailableMortgage, sums.availableMortgage}, std::pair{Mortgage, sums.mortgage}})
    SetText(cell(column), Amount(sum));
  // Each member's drawdown from its high, summed.
  SetText(cell(MaxDrawdown), Within(sums.drawdown, 0.00001) ? std::string("0.00") : Amount(sums.drawdown));
  // The change in equity since the beginning balance, as a fraction of that balance: 1000 at the
  // beginning and 900 now give -0.1. A balance near zero shows "-", since it is the divisor.
  const double begin = sums.beginBalance;
  SetText(cell(MaxDrawdownYesterday), Within(begin, 0.00001) ? std::string("-") : Amount((sums.equity - begin) / begin));
  SetText(cell(TotalProfit), Amount(sums.closeProfit + sums.positionProfit));
}

// Writes most columns on each call, but those with a mark only when the mark is set. The marks are
// read and not cleared here, because the same account may have further rows to fill; that is left
// to the callers.
void CRealAccountView::FillBatchAccountRow(ReportRow* row, RealAccount* account) {
  const RealAccount& a = *account;
  const uint8_t* marks = a.flashColumns;
  const int32_t text = TextColor();
  const bool flash = IsFlick();
  const int32_t flashColor = GetFlickColor();
  auto cell = [&](int column) { return CellOf(row, m_batchSlots[column]); };
  auto flashCell = [&](ReportCell* c) {
    if (c != nullptr && flash) c->SetForeColor(flashColor);
  };
  // 持盈, 平盈 and 总盈亏: the flash colour first, else the sign's.
  auto profitCell = [&](ReportCell* c, double value) {
    if (c == nullptr) return;
    if (flash) {
      SetText(c, Amount(value), flashColor);
    } else if (value < -0.001 || value > 0.001) {
      // Red for a gain and green for a loss, as usual on Chinese markets. With 120 the cell is
      // red, with -120 green, while 0.0005 lies inside the band and becomes a plain "0.00".
      SetText(c, Amount(value), value > 0 ? kRed : kGreen);
    } else {
      SetText(c, "0.00", text);
    }
  };

  SetText(cell(Account), a.accountId.c_str());
  SetText(cell(Name), a.accountName.c_str());
  SetText(cell(Phone), a.telephone.c_str());
  SetText(cell(BrokerName), a.brokerName.c_str());
  for (auto [column, value] : {std::pair{BeginBalance, a.beginBalance}, std::pair{Deposit, a.deposit},
                               std::pair{Withdraw, a.Withdraw}, std::pair{AvailableMortgage, a.availableMortgage},
                               std::pair{DynamicEquity, a.dinamicProfit}})
    SetAmount(cell(column), value, "0.00");
  for (auto [column, value] : {std::pair{Premium, a.premium}, std::pair{MarketValueEquity, a.marketValueEquity},
                               std::pair{Credit, a.credit}}) {
    // A tiny remainder of either sign, such as -0.0004, is shown as a flat "0.00".
    if (ReportCell* c = cell(column))
      c->SetText(value > -0.001 && value < 0.001 ? std::string("0.00") : Amount(value));
  }
  for (auto [column, value] :
       {std::pair{DepositWithdraw, a.despositWithdraw}, std::pair{Withdrawable, a.withQutoa},
        std::pair{LockedAmount, a.amountValues.frzamo}, std::pair{InitialFund, a.amountValues.oriamo}})
    SetTextKey(cell(column), Amount(value), value);
  if (marks[RealAccount::ColumnMargin]) {
    // A negative margin shows "0.00" as well, since the test has no lower bound.
    SetText(cell(Margin), a.margin < 0.001 ? std::string("0.00") : Amount(a.margin));
    flashCell(cell(Margin));
  }
  // Ties a column to its mark and its value, so that one loop can serve the four columns that
  // follow the same rule.
  struct Marked {
    int column;
    int mark;
    double value;
  };
  for (const Marked& m : {Marked{Available, RealAccount::ColumnAvailable, a.avalible},
                          Marked{Commission, RealAccount::ColumnCommission, a.commission},
                          Marked{FrozenMargin, RealAccount::ColumnFrozenMargin, a.frozenMargin},
                          Marked{FrozenCommission, RealAccount::ColumnFrozenCommission, a.frozenComm}}) {
    // Without a mark the cell keeps both the text and the colour of an earlier fill.
    if (!marks[m.mark]) continue;
    SetAmount(cell(m.column), m.value, "0.00");
    flashCell(cell(m.column));
  }
  const bool positionMark = marks[RealAccount::ColumnPositionProfit] != 0;
  const bool closeMark = marks[RealAccount::ColumnCloseProfit] != 0;
  if (positionMark) profitCell(cell(PositionProfit), a.positionProfit);
  if (closeMark) profitCell(cell(CloseProfit), a.closeProfit);
  // The total has no mark of its own; it is out of date as soon as either of its two parts
  // changes.
  if (positionMark || closeMark) profitCell(cell(TotalProfit), a.positionProfit + a.closeProfit);
  if (ReportCell* ratio = cell(ProfitRatio); ratio != nullptr && marks[RealAccount::ColumnProfitRatio]) {
    const double r = a.profitRatio;
    // The ratio is a fraction, so 0.1234 is shown as "12.34%". Anything up to 0.01% either way
    // counts as zero.
    ratio->SetText(Within(r, 0.0001) ? std::string("0.00%") : Format("%.2f%%", r * 100));
    if (flash)
      ratio->SetForeColor(flashColor);
    else
      SetColorOnly(ratio, r, 0.00001, text);
    // The key keeps the unrounded ratio, whatever the text shows.
    ratio->SetDoubleKey(r);
  }
  if (ReportCell* risk = cell(RiskDegree)) {
    // With a margin of 600, a frozen margin of 100 and an equity of 1000 the degree is 70.00%, or
    // 60.00% when the frozen part is excluded.
    const double exposure = m_bExcludeFrozen ? a.margin : a.margin + a.frozenMargin;
    // Stays 0 when there is no exposure, so the colour and the key below hold for that case as
    // well.
    double percent = 0;
    if (exposure <= 0.00001) {
      risk->SetText("0%");
    } else {
      // Without equity the degree is the rows' 99999, not infinite or negative.
      percent = a.dinamicProfit <= 0.00001 && exposure > 0.00001 ? 9999900.0 : exposure / a.dinamicProfit * 100;
      risk->SetText(Format("%.2f%%", percent));
    }
    // The higher limit has to be tested first, as 80 is also above 65. Exactly 75 still gets the
    // first level and exactly 65 the normal colour.
    risk->SetForeColor(percent > 75 ? kRiskLevel2 : percent > 65 ? kRiskLevel1 : text);
    risk->SetDoubleKey(percent);
  }
  if (ReportCell* single = cell(SingleSideRisk)) {
    single->SetText(Format("%.2lf%%", a.netMarginRatio * 100));
    // The key has another scale than the text: a ratio of 0.25 shows "25.00%" and has the key
    // 25000. The order of the rows is the same by either.
    single->SetDoubleKey(a.netMarginRatio * 100000);
  }
  if (ReportCell* c = cell(NetProfit)) {
    // Closed profit after commission; open positions do not count, so 500 closed with a commission
    // of 20 gives 480.
    const double net = a.closeProfit - a.commission;
    c->SetText(Amount(net));
    SetColorOnly(c, net, 0.00001, text);
  }
  // The distance from the high as a fraction of it: a high of 2000 and an equity of 1500 give
  // -0.25. A high near zero shows "0.00" and is not divided by.
  SetText(cell(MaxDrawdown), Within(a.HistoryMaxP, 0.001) ? std::string("0.00")
                                                          : Amount((a.dinamicProfit - a.HistoryMaxP) / a.HistoryMaxP));
  SetText(cell(MaxDrawdownYesterday),
          Within(a.beginBalance, 0.001) ? std::string("-")
                                        : Amount((a.dinamicProfit - a.beginBalance) / a.beginBalance));
  // Without shares both cells are left as they are, which also keeps a zero out of the division.
  if (a.amountValues.shar > 0) {
    SetText(cell(ShareCount), Format("%d", a.amountValues.shar));
    SetText(cell(UnitNetValue), Format("%.04f", a.dinamicProfit / a.amountValues.shar));
  }
  const double base = a.amountValues.reser2;
  // With a base the value is built up from it: 1000 with 50 closed profit, -20 position profit and
  // 5 commission gives 1025. Without one, the equity is taken as it stands.
  const double net = base > 0.000001 ? base + a.closeProfit + a.positionProfit - a.commission : a.dinamicProfit;
  // The dash is for an equity of exactly 0 with no base. A value worked out from a base is shown
  // as an amount even when it comes to 0.
  const bool fromZero = !(base > 0.000001) && a.dinamicProfit == 0;
  SetText(cell(NetValue), fromZero ? std::string("-") : Amount(net));
  SetText(cell(MarketValueRatio), Within(net, 0.00001) ? std::string("-") : Format("%.2f", a.positionMarketValue / net));
  SetTextKey(cell(MarketValue), Format("%.2f", a.positionMarketValue), a.positionMarketValue);
  if (ReportCell* c = cell(Mortgage)) {
    c->SetText(Within(a.mortgage, 0.00001) ? std::string("-") : Format("%.2f", a.mortgage));
    c->SetDoubleKey(Within(a.mortgage, 0.001) ? 0 : a.mortgage);
  }
  if (ReportCell* c = cell(MarketValueEquityRisk)) {
    if (Within(a.marketValueEquity, 0.00001)) {
      c->SetText("-");
    } else {
      // Same exposure as for the risk degree, here measured against the market value equity. Only
      // a value near zero gives the dash, so a negative equity gives a negative percentage.
      const double exposure = m_bExcludeFrozen ? a.margin : a.margin + a.frozenMargin;
      c->SetText(Format("%.2f%%", exposure / a.marketValueEquity * 100));
    }
  }
  const auto& links = a.GetGroupLinks();
  // An account linked to several groups shows the last link. The list is tested first because
  // back() needs at least one element.
  SetText(cell(Group), links.empty() ? std::string("未分组") : std::string(links.back()->groupName.c_str()));
  if (ReportCell* c = cell(ProfitPercent)) {
    const double initial = a.amountValues.oriamo;
    // Gain or loss against the initial amount: 1000 at first and 1100 now give "10.000%".
    c->SetText(initial == 0 ? std::string("-") : Format("%.03f%%", (a.dinamicProfit - initial) * 100 / initial));
  }
}

// Walks the whole table, as the account may have a row of its own and also count in the sums of
// group rows, which are added up again from all their members.
void CRealAccountView::RefreshBatchRowsOfAccount(RealAccount* account) {
  ReportTable* table = GetBatchTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    ReportRow* row = table->GetRow(i);
    if (KindOf(row) == AccountRow) {
      if (AccountOf(row) == account) FillBatchAccountRow(row, account);
      continue;
    }
    // A row that is not an account row is taken for a group row, so its bookmark must be a
    // BatchAccountGroup.
    auto* group = static_cast<BatchAccountGroup*>(row->GetBookmark());
    if (!group->HasAccount(account->accountId.c_str(), account->brokerId.c_str())) continue;
    AccountPaneParts::AccountSums sums;
    sums.AddAll(group->members);
    FillBatchGroupRow(row, sums);
  }
  // Comes after the walk, because the same marks steer the fill of every row the account has in
  // the table.
  if (m_ctx.accounts != nullptr)
    for (auto& entry : m_ctx.accounts->GetAccounts()) ClearBatchMarks(*entry.second);
}

// Refills the rows in place and neither adds nor removes any. Columns with a mark change only for
// accounts whose marks were set before the call.
void CRealAccountView::RefreshBatchGrid() {
  ReportTable* table = GetBatchTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    ReportRow* row = table->GetRow(i);
    if (KindOf(row) == AccountRow) {
      FillBatchAccountRow(row, AccountOf(row));
      continue;
    }
    auto* group = static_cast<BatchAccountGroup*>(row->GetBookmark());
    AccountPaneParts::AccountSums sums;
    sums.AddAll(group->members);
    FillBatchGroupRow(row, sums);
  }
  // All account rows are filled by now, so the marks have done their work.
  if (m_ctx.accounts != nullptr)
    for (auto& entry : m_ctx.accounts->GetAccounts()) ClearBatchMarks(*entry.second);
}
