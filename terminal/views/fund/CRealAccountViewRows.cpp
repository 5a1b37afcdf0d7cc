// The rows of the fund-account pane and every cell they carry: the account
// grid's rows, and the batch-group grid's account and group rows.
#include <cmath>

#include "BatchAccountGroup.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CRealAccountView.h"
#include "FundCells.h"
#include "PaneRow.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ReportCell.h"
#include "ReportRow.h"

using namespace FundGridColumns;
using namespace FundCells;

namespace {

// Rows of the fund-account grid are filled here from the figures of RealAccount. AddAccountRow
// creates a complete row and links it to the account through viewRow; UpdateMoneyCells later
// follows that link and rewrites the money cells, with the changedColumns marks deciding which of
// the marked cells are written and may flash. Both go through the same Write helpers for derived
// figures, where a flag tells the first fill from a refresh. Many cells carry a numeric key beside
// their text, so the two have to be changed together.
bool Within(double value, double band) { return value >= -band && value <= band; }

// Net value N and whether it came from an equity of exactly 0.
struct NetFigure {
  double value;
  bool fromZeroEquity;
};

// With a positive base the net value is the base plus the day's result: 100000 with 500 closed
// profit, 1500 position profit and 20 commission gives 101980. Without a base the equity stands
// in, and an equity of exactly 0 is flagged so that the cell can show a dash.
NetFigure NetValueOf(const RealAccount& a) {
  const double base = a.amountValues.reser2;
  if (base > 0.000001) return {base + a.closeProfit + a.positionProfit - a.commission, false};
  return {a.dinamicProfit, a.dinamicProfit == 0};
}

// Margin as a percentage of market-value equity: 20000 plus 5000 frozen against 100000 gives 25,
// or 20 when frozen margin is left out. There is no test for zero here, so the caller must rule
// out an equity near 0 first.
double MarketEquityRisk(const RealAccount& a, bool excludeFrozen) {
  const double exposure = excludeFrozen ? a.margin : a.margin + a.frozenMargin;
  return exposure / a.marketValueEquity * 100;
}

// When an account has several group links, the name of the last one is shown.
std::string GroupText(const RealAccount& a) {
  const auto& links = a.GetGroupLinks();
  return links.empty() ? std::string("未分组") : Format("%s", links.back()->groupName.c_str());
}

}  // namespace

// The cast is unchecked, so only rows created as PaneRow may be passed in.
CRealAccountView::RowKind CRealAccountView::KindOf(const ReportRow* row) {
  return static_cast<RowKind>(static_cast<const PaneRow*>(row)->GetKind());
}

// The bookmark is read as an account only after the row's kind was checked, since it is an untyped
// pointer. A null row or a row of another kind gives null.
RealAccount* CRealAccountView::AccountOf(const ReportRow* row) {
  return row != nullptr && KindOf(row) == AccountRow ? static_cast<RealAccount*>(row->GetBookmark()) : nullptr;
}

void CRealAccountView::SetRowTextColor(int32_t color, ReportRow* row) {
  // Only grey is taken as given; any other colour is replaced by the current text colour.
  const int32_t shown = color == kGrey ? kGrey : TextColor();
  CKelvoReportColumns* columns = m_accountGrid.GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i) {
    CKelvoReportColumn* column = columns->GetAt(i);
    // The connection cell is left out because its look follows the connection state and not the
    // account's status.
    if (column == m_slots[ConnectStatus]) continue;
    if (ReportCell* cell = row->FindCell(column)) cell->SetForeColor(shown);
  }
}

void CRealAccountView::AddAccountRow(RealAccount* account) {
  // The store's degree starts at 100: an account without money must show 0.
  account->UpdateRiskDegree(m_bExcludeFrozen, m_nRiskFormula);
  auto* row = NewRow(account, AccountRow);
  CKelvoReportColumns* columns = m_accountGrid.GetColumns();
  // Cells are created for the layout's whole column count at once, because the writes below fill
  // existing cells and do not create them. The layout and the grid must therefore agree on the
  // number of columns.
  for (int i = 0; i < GetAccountLayout().GetColumnCount(); ++i) row->SetCell(columns->GetAt(i), new ReportCell());
  const RealAccount& a = *account;
  const int32_t text = TextColor();
  auto cell = [&](int column) { return CellOf(row, m_slots[column]); };

  if (ReportCell* status = cell(Status)) {
    status->SetIcon(a.accountStatus == '0' ? 3 : 4);
    status->SetDoubleKey(static_cast<unsigned char>(a.accountStatus));
  }
  // Has to come before the amounts: it paints nearly the whole row and would otherwise wipe out
  // the red and green set by the cells below.
  SetRowTextColor(a.accountStatus == '0' ? text : kGrey, row);
  SetText(cell(Account), a.accountId.c_str());
  SetAmount(cell(BeginBalance), a.beginBalance, "0.00");
  SetAmount(cell(Margin), a.margin, "0");
  SetSigned(cell(PositionProfit), a.positionProfit, 0.001, "0", text);
  if (ReportCell* ratio = cell(ProfitRatio)) {
    const double r = a.profitRatio;
    // A ratio within 0.00001 of zero shows as "0.00%" in the plain colour; 0.0123 shows as "1.23%"
    // in red and -0.0123 in green.
    if (r > 0.00001 || r < -0.00001)
      SetText(ratio, Format("%.2f%%", r * 100), r > 0 ? kRed : kGreen);
    else
      SetText(ratio, "0.00%", text);
    // The key keeps the unrounded ratio, so two accounts that show the same text can still differ.
    ratio->SetDoubleKey(r);
  }
  WriteRiskDegreeCell(row, a);
  SetSigned(cell(CloseProfit), a.closeProfit, 0.0000001, "0", text);
  SetAmount(cell(Available), a.avalible, "0.00");
  SetAmount(cell(Withdrawable), a.withQutoa, "0.00");
  SetAmount(cell(Credit), a.credit, "0.00");
  SetAmount(cell(DepositWithdraw), a.despositWithdraw, "0.00");
  SetAmount(cell(DynamicEquity), a.dinamicProfit, "0.00");
  WriteDepositCells(row, a);
  SetAmount(cell(Commission), a.commission, "0.00");
  SetAmount(cell(FrozenMargin), a.frozenMargin, "0.00");
  SetAmount(cell(FrozenCommission), a.frozenComm, "0.00");
  AccountPaneParts::WriteConnectState(cell(ConnectStatus), a.connectStatus);
  if (m_slots[Pin] != nullptr && m_slots[Pin]->IsVisible()) {
    ReportCell* pin = cell(Pin);
    if (a.pinned) {
      pin->SetIcon(10);
      // Pinned rows are numbered 1, 2, 3 as they are built. It is the same counter OnPinClick
      // lowers to decide when sorting may return.
      pin->SetDoubleKey(++m_nPinnedCount);
    } else {
      pin->SetIcon(11);
    }
  }
  SetText(cell(Name), a.accountName.c_str());
  SetText(cell(Phone), a.telephone.c_str());
  SetText(cell(Remark), a.remark.c_str());
  // Three related sums follow. With 500 closed profit, 1500 position profit and 20 commission, net
  // profit is 480, day profit 1980 and total profit 2000, the last one before commission.
  const double netProfit = a.closeProfit - a.commission;
  SetTextKey(cell(NetProfit), Format("%.2lf", netProfit), netProfit);
  const double dayProfit = a.positionProfit + a.closeProfit - a.commission;
  SetTextKey(cell(DayProfit), Format("%.2lf", dayProfit), dayProfit);
  SetSigned(cell(TotalProfit), a.positionProfit + a.closeProfit, 0.001, "0", text);
  SetText(cell(Group), GroupText(a));
  SetTextKey(cell(LockedAmount), Amount(a.amountValues.frzamo), a.amountValues.frzamo);
  SetTextKey(cell(InitialFund), Format("%.2lf", a.amountValues.oriamo), a.amountValues.oriamo);
  WriteProfitPercentCell(row, a, true);
  WriteShareCells(row, a, true);
  SetAmount(cell(DeliveryMargin), a.deliveryMargin, "0");
  SetSigned(cell(Premium), a.premium, 0.001, "0", text);
  SetSigned(cell(MarketValueEquity), a.marketValueEquity, 0.001, "0", text);
  WriteMarketEquityRiskCell(cell(MarketValueEquityRisk), a, true);
  SetTextKey(cell(AvailableMortgage), Amount(a.availableMortgage), a.availableMortgage);
  if (ReportCell* mortgage = cell(Mortgage)) {
    if (Within(a.mortgage, 0.00001))
      SetTextKey(mortgage, "-", 0);
    else
      SetTextKey(mortgage, Amount(a.mortgage), a.mortgage);
  }
  // From here on updates can reach the row through the account; the row joins the table only after
  // its cells are filled.
  account->viewRow = row;
  GetAccountTable()->AddRow(row);
}

// Shows the degree as a percentage in the colour of the account's risk level, which is read here
// and not worked out.
void CRealAccountView::WriteRiskDegreeCell(ReportRow* row, const RealAccount& a) {
  ReportCell* risk = CellOf(row, m_slots[RiskDegree]);
  if (risk == nullptr) return;
  const double d = a.riskDegree;
  const int32_t color = a.riskLevel == 2 ? kRiskLevel2 : a.riskLevel == 1 ? kRiskLevel1 : TextColor();
  SetText(risk, Format("%.2f%%", d * 100), color);
  // The key is the percentage as well, but a negative or tiny degree gets 0: 0.85 gives 85, -0.1
  // shows "-10.00%" with the key 0.
  risk->SetDoubleKey(d > 0.00001 ? d * 100 : 0);
}

void CRealAccountView::WriteDepositCells(ReportRow* row, const RealAccount& a) {
  if (m_slots[Deposit] != nullptr && m_slots[Deposit]->IsVisible())
    SetAmount(CellOf(row, m_slots[Deposit]), a.deposit, "0.00");
  if (m_slots[Withdraw] != nullptr && m_slots[Withdraw]->IsVisible())
    SetAmount(CellOf(row, m_slots[Withdraw]), a.Withdraw, "0.00");
}

// Gain on the initial fund: 100000 grown to an equity of 103000 shows "3.000%". The colour follows
// the gain itself, so it is also set when the text is a dash; refreshes pass false and leave the
// colour alone.
void CRealAccountView::WriteProfitPercentCell(ReportRow* row, const RealAccount& a, bool colour) {
  ReportCell* cell = CellOf(row, m_slots[ProfitPercent]);
  if (cell == nullptr) return;
  const double initial = a.amountValues.oriamo;
  const double gain = a.dinamicProfit - initial;
  // The dash avoids a division by zero; only an initial fund of exactly 0 takes this path.
  if (initial == 0) {
    cell->SetText("-");
  } else {
    cell->SetText(Format("%.03f%%", gain * 100 / initial));
  }
  if (colour) cell->SetForeColor(gain > 0.000001 ? kRed : gain < -0.000001 ? kGreen : TextColor());
}

// Writes the cells built on shares, net value and drawdown. building is true for the first fill
// and false for a refresh, and it changes number formats as well as the fallback for the unit
// value.
void CRealAccountView::WriteShareCells(ReportRow* row, const RealAccount& a, bool building) {
  const double shares = a.amountValues.reser1;
  const double base = a.amountValues.reser2;
  const int32_t shareCount = a.amountValues.shar;
  if (ReportCell* cell = CellOf(row, m_slots[ShareCount])) {
    // The fractional share count wins whenever it is not 0; the whole-number count is shown only
    // in its absence.
    if (shares != 0)
      SetTextKey(cell, Amount(shares), shares);
    else
      SetTextKey(cell, Format("%d", shareCount), shareCount);
  }
  if (ReportCell* cell = CellOf(row, m_slots[UnitNetValue])) {
    double unit = 0;
    bool dash = false;
    // With both a share count and a base, the unit value is the net value per share: 101980 over
    // 100000 shares gives 1.0198.
    if (shares > 0.000001 && base > 0.000001) {
      unit = (base + a.closeProfit + a.positionProfit - a.commission) / shares;
    } else if (building) {
      // The fallbacks divide equity by a share count, the whole-number one on the first fill and
      // the fractional one on a refresh. Each shows a dash when its divisor is not positive.
      dash = shareCount <= 0;
      if (!dash) unit = a.dinamicProfit / shareCount;
    } else {
      dash = shares <= 0.000001;
      if (!dash) unit = a.dinamicProfit / shares;
    }
    SetTextKey(cell, dash ? std::string("-") : Format("%.4f", unit), dash ? 0 : unit);
  }
  const NetFigure net = NetValueOf(a);
  if (ReportCell* cell = CellOf(row, m_slots[NetValue])) {
    // A net value of 0 reached through the base is printed as a number; the dash is kept for an
    // account without base and equity.
    if (net.fromZeroEquity)
      SetTextKey(cell, "-", 0);
    else
      SetTextKey(cell, building ? Format("%.05f", net.value) : Amount(net.value), net.value);
  }
  if (ReportCell* cell = CellOf(row, m_slots[MarketValueRatio])) {
    // The net value is the divisor here, so values near 0 show a dash with key 0.
    if (Within(net.value, 0.00001))
      SetTextKey(cell, "-", 0);
    else
      SetTextKey(cell, Format(building ? "%.2lf" : "%.2f", a.positionMarketValue / net.value),
                 a.positionMarketValue / net.value);
  }
  auto drawdown = [&](int column, double reference) {
    ReportCell* cell = CellOf(row, m_slots[column]);
    if (cell == nullptr) return;
    if (Within(reference, 0.00001)) {
      SetTextKey(cell, "-", 0);
      return;
    }
    // The distance from the reference is a plain fraction, negative below it: an equity of 90000
    // against 100000 shows "-0.10", not -10 %.
    const double fraction = (a.dinamicProfit - reference) / reference;
    SetTextKey(cell, Format(building ? "%.2lf" : "%.2f", fraction), fraction);
  };
  drawdown(MaxDrawdown, a.HistoryMaxP);
  drawdown(MaxDrawdownYesterday, a.beginBalance);
}

void CRealAccountView::WriteMarketEquityRiskCell(ReportCell* cell, const RealAccount& a, bool withKey) {
  if (cell == nullptr) return;
  // The guard MarketEquityRisk relies on: an equity within 0.00001 of zero never reaches its
  // division.
  if (Within(a.marketValueEquity, 0.00001)) {
    cell->SetText("-");
    if (withKey) cell->SetDoubleKey(0);
    return;
  }
  const double percent = MarketEquityRisk(a, m_bExcludeFrozen);
  cell->SetText(Format("%.2f%%", percent));
  // The key is cut to whole hundredths of a percent, not rounded: 25.678 shows "25.68%" and has
  // the key 2567.
  if (withKey) cell->SetDoubleKey(static_cast<double>(static_cast<int64_t>(percent * 100)));
}

void CRealAccountView::UpdateMoneyCells(RealAccount* account) { UpdateMoneyCells(account, IsFlick()); }

void CRealAccountView::UpdateMoneyCells(RealAccount* account, bool flash) {
  auto* row = static_cast<ReportRow*>(account->viewRow);
  // Without a row the method leaves before the marks are cleared, so the changes noted so far are
  // still pending when a row exists.
  if (row == nullptr) return;
  RealAccount& a = *account;
  const int32_t text = TextColor();
  const int32_t flashColor = GetFlickColor();
  // One mark per watched column, nonzero when its value changed since the last refresh. Cells tied
  // to a mark are skipped while it is 0.
  uint8_t* marks = a.changedColumns;
  auto cell = [&](int column) { return CellOf(row, m_slots[column]); };
  auto flashCell = [&](ReportCell* c) {
    if (c != nullptr && flash) c->SetForeColor(flashColor);
  };
  // A profit cell: the amount, then the flash colour or the sign's colour.
  auto profitCell = [&](ReportCell* c, double value) {
    if (c == nullptr) return;
    SetAmount(c, value, "0.00");
    if (flash)
      c->SetForeColor(flashColor);
    else
      SetColorOnly(c, value, 0.1, text);
  };

  SetAmount(cell(BeginBalance), a.beginBalance, "0.00");
  if (marks[RealAccount::ColumnMargin]) {
    SetAmount(cell(Margin), a.margin, "0");
    flashCell(cell(Margin));
  }
  const bool positionMark = marks[RealAccount::ColumnPositionProfit] != 0;
  const bool closeMark = marks[RealAccount::ColumnCloseProfit] != 0;
  if (positionMark) profitCell(cell(PositionProfit), a.positionProfit);
  if (ReportCell* ratio = cell(ProfitRatio); ratio != nullptr && marks[RealAccount::ColumnProfitRatio]) {
    const double r = a.profitRatio;
    if (r > 0.00001 || r < -0.00001)
      SetText(ratio, Format("%.2f%%", r * 100), r > 0 ? kRed : kGreen);
    else
      SetText(ratio, "0.00%", text);
    ratio->SetDoubleKey(r);
    // Comes after the sign's colour, so that the flash colour wins when flashing is on.
    flashCell(ratio);
  }
  WriteRiskDegreeCell(row, a);
  if (closeMark) profitCell(cell(CloseProfit), a.closeProfit);
  if (marks[RealAccount::ColumnAvailable]) {
    SetAmount(cell(Available), a.avalible, "0.00");
    flashCell(cell(Available));
  }
  SetAmount(cell(Withdrawable), a.withQutoa, "0.00");
  SetAmount(cell(Credit), a.credit, "0.00");
  SetAmount(cell(DepositWithdraw), a.despositWithdraw, "0.00");
  SetAmount(cell(DynamicEquity), a.dinamicProfit, "0.00");
  WriteDepositCells(row, a);
  struct Marked {
    int column;
    int mark;
    double value;
  };
  // Pairs each grid column with its mark and value, because the two enums number the columns
  // differently and must not be swapped.
  for (const Marked& m : {Marked{Commission, RealAccount::ColumnCommission, a.commission},
                          Marked{FrozenMargin, RealAccount::ColumnFrozenMargin, a.frozenMargin},
                          Marked{FrozenCommission, RealAccount::ColumnFrozenCommission, a.frozenComm}}) {
    if (!marks[m.mark]) continue;
    SetAmount(cell(m.column), m.value, "0.00");
    flashCell(cell(m.column));
  }
  const double netProfit = a.closeProfit - a.commission;
  SetTextKey(cell(NetProfit), Amount(netProfit), netProfit);
  // Net and day profit have no marks of their own. They are rewritten on each refresh and take the
  // colour of their sign without flashing.
  SetColorOnly(cell(NetProfit), netProfit, 0.00001, text);
  const double dayProfit = a.positionProfit + a.closeProfit - a.commission;
  SetTextKey(cell(DayProfit), Amount(dayProfit), dayProfit);
  SetColorOnly(cell(DayProfit), dayProfit, 0.00001, text);
  // The total is the sum of both profits, so a change in either one has to rewrite it.
  if (positionMark || closeMark) profitCell(cell(TotalProfit), a.positionProfit + a.closeProfit);
  SetTextKey(cell(LockedAmount), Amount(a.amountValues.frzamo), a.amountValues.frzamo);
  SetTextKey(cell(InitialFund), Amount(a.amountValues.oriamo), a.amountValues.oriamo);
  WriteProfitPercentCell(row, a, false);
  WriteShareCells(row, a, false);
  if (ReportCell* mortgage = cell(Mortgage)) {
    if (Within(a.mortgage, 0.00001))
      SetTextKey(mortgage, "0", 0);
    else
      SetTextKey(mortgage, Amount(a.mortgage), a.mortgage);
  }
  SetAmount(cell(DeliveryMargin), a.deliveryMargin, "0", 0.0001);
  SetAmount(cell(Premium), a.premium, "0.00");
  SetAmount(cell(MarketValueEquity), a.marketValueEquity, "0.00");
  WriteMarketEquityRiskCell(cell(MarketValueEquityRisk), a, true);
  SetTextKey(cell(AvailableMortgage), Amount(a.availableMortgage), a.availableMortgage);
  // Cleared last, after the tests above have read them. The loop relies on the marks being
  // numbered without a break from ColumnMargin to ColumnProfitRatio; a new mark outside that range
  // would never be reset here.
  for (int mark = RealAccount::ColumnMargin; mark <= RealAccount::ColumnProfitRatio; ++mark) marks[mark] = 0;
}
