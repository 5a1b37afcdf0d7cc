// The footer rows "合 计:" of both grids: sums of the accounts' money and
// the ratios of those sums.
#include "BatchAccountGroup.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CRealAccountView.h"
#include "FundCells.h"
#include "RealAccount.h"
#include "RealAccountManager.h"

using namespace FundGridColumns;
using namespace FundCells;

namespace {

// The band is open and symmetric: 0.000009 counts as zero, 0.00001 does not. It keeps rounding
// residue in a sum from being used as a divisor.
bool IsZero(double value) { return value > -0.00001 && value < 0.00001; }

// Relative change as a fraction, not a percentage: 900 against a base of 1000 gives -0.1. A base
// near zero gives 0 instead of a huge quotient.
double Ratio(double value, double base) { return IsZero(base) ? 0 : (value - base) / base; }

}  // namespace

// A non-zero formula gives exposure over equity, zero gives the inverse. With margin 300, frozen
// 100, delivery 0 and equity 1000 the results are 0.4 and 2.5; with excludeFrozen the first
// becomes 0.3. The delivery margin counts in both cases.
double CRealAccountView::TotalRiskDegree(double margin, double frozenMargin, double deliveryMargin, double equity,
                                         bool excludeFrozen, int formula) {
  const double exposure = (excludeFrozen ? margin : margin + frozenMargin) + deliveryMargin;
  // No exposure means degree 0 under either formula, and this test also protects the division in
  // the last line.
  if (exposure < 0.00001) return 0;
  // Without equity the total is the rows' 99999, never a negative degree.
  if (formula != 0) return equity <= 0.00001 ? 99999 : exposure / equity;
  return equity / exposure;
}

void CRealAccountView::UpdateAccountTotals() {
  AccountPaneParts::AccountSums t;
  // Every money answer sums all accounts: the display order, a plain vector of
  // every account once the grid is built, is walked faster than the store's map.
  if (m_ctx.accounts != nullptr &&
      m_ctx.accounts->GetDisplayOrder().size() == static_cast<size_t>(m_ctx.accounts->GetAccountCount())) {
    // Equal sizes are the sign that the display order holds every account. While they differ, the
    // map is summed instead, so the footer does not miss accounts the order lacks.
    t.AddAll(m_ctx.accounts->GetDisplayOrder());
  } else if (m_ctx.accounts != nullptr) {
    for (const auto& entry : m_ctx.accounts->GetAccounts()) t.Add(*entry.second);
  }
  const int32_t text = TextColor();
  // The lookup can yield null for a column, so every use below tests the item before writing to
  // it.
  auto item = [&](int column, bool visibleOnly = false) {
    return AccountPaneParts::TotalItem(m_accountGrid, m_slots[column], visibleOnly);
  };
  auto amount = [&](int column, double value, bool visibleOnly = false) {
    if (CKelvoReportRecordItem* i = item(column, visibleOnly)) i->SetCaption(Amount(value));
  };
  // The colour is written on each pass, also for a value near zero, so a sum that returns to zero
  // loses the red or green of an earlier pass.
  auto signedAmount = [&](int column, double value) {
    if (CKelvoReportRecordItem* i = item(column)) {
      i->SetCaption(Amount(value));
      i->SetTextColor(value > 0.00001 ? kRed : value < -0.00001 ? kGreen : text);
    }
  };
  amount(BeginBalance, t.beginBalance);
  amount(Margin, t.margin);
  signedAmount(PositionProfit, t.positionProfit);
  signedAmount(Premium, t.premium);
  signedAmount(MarketValueEquity, t.marketValueEquity);
  // The exposure here leaves out the delivery margin, unlike TotalRiskDegree. Margin 300 plus
  // frozen 100 over a market value equity of 2000 shows "20.00%".
  if (CKelvoReportRecordItem* i = item(MarketValueEquityRisk)) {
    const double exposure = m_bExcludeFrozen ? t.margin : t.margin + t.frozenMargin;
    i->SetCaption(IsZero(t.marketValueEquity) ? std::string("-")
                                              : Format("%.2f%%", exposure / t.marketValueEquity * 100));
  }
  // The ratio is taken from the sums, not averaged over accounts: profits 10 and 0 on margins 100
  // and 300 give 10 / 400, "2.50%", where the average of the two would be 5%. The colour follows
  // the profit, not the quotient.
  if (CKelvoReportRecordItem* i = item(ProfitRatio)) {
    i->SetCaption(t.margin != 0 ? Format("%.2lf%%", t.positionProfit / t.margin * 100) : std::string("0%"));
    i->SetTextColor(t.positionProfit > 0.00001 ? kRed : t.positionProfit < -0.00001 ? kGreen : text);
  }
  amount(DynamicEquity, t.equity);
  amount(Commission, t.commission);
  signedAmount(CloseProfit, t.closeProfit);
  amount(Available, t.available);
  amount(Withdrawable, t.withdrawable);
  amount(Deposit, t.deposit, true);
  amount(Withdraw, t.withdraw, true);
  amount(MarketValue, t.marketValue, true);
  // Both drawdowns are shown as fractions through Amount, without a percent sign, and are negative
  // while equity is below its base.
  amount(MaxDrawdown, Ratio(t.equity, t.historyMax));
  amount(MaxDrawdownYesterday, Ratio(t.equity, t.beginBalance));
  amount(Mortgage, t.mortgage);
  amount(FrozenMargin, t.frozenMargin);
  amount(FrozenCommission, t.frozenCommission);
  if (CKelvoReportRecordItem* i = item(RiskDegree)) {
    const double risk =
        TotalRiskDegree(t.margin, t.frozenMargin, t.deliveryMargin, t.equity, m_bExcludeFrozen, m_nRiskFormula);
    i->SetCaption(Format("%.2f%%", risk * 100));
  }
  // Commission is a positive cost and is subtracted. Close profit 500, position profit 200 and
  // commission 30 give a net profit of 470 and a day profit of 670.
  signedAmount(NetProfit, t.closeProfit - t.commission);
  signedAmount(DayProfit, t.positionProfit + t.closeProfit - t.commission);
  // Net value is plain equity unless a base exists; then it is the base plus both profits less
  // commission, and equity of exactly 0 no longer forces the dash. The next two columns both
  // depend on this pair.
  double net = t.equity;
  bool netDash = t.equity == 0;
  if (t.netValueBase != 0) {
    net = t.netValueBase + t.closeProfit + t.positionProfit - t.commission;
    netDash = false;
  }
  if (CKelvoReportRecordItem* i = item(NetValue)) i->SetCaption(netDash ? std::string("-") : Amount(net));
  // The extra zero test is needed because a net value built from the base can come out at zero
  // with netDash false.
  if (CKelvoReportRecordItem* i = item(MarketValueRatio))
    i->SetCaption(netDash || IsZero(net) ? std::string("-") : Format("%.2f", t.marketValue / net));
  if (CKelvoReportRecordItem* i = item(DeliveryMargin))
    i->SetCaption(t.deliveryMargin > -0.0001 && t.deliveryMargin < 0.0001 ? std::string("0")
                                                                          : Amount(t.deliveryMargin));
  signedAmount(TotalProfit, t.totalProfit);
  amount(AvailableMortgage, t.availableMortgage);
}

// Fills the batch grid's footer from one of two sources, depending on the page. Unlike the account
// grid's footer, it sets captions only and no colours.
void CRealAccountView::UpdateBatchTotals() {
  AccountPaneParts::AccountSums t;
  if (m_bGroupPageMode) {
    ReportTable* table = GetBatchTable();
    // On a group page the rows themselves are walked, so the sums cover just what the grid holds;
    // rows without an account are skipped.
    for (int i = 0; i < table->GetRowCount(); ++i)
      if (const RealAccount* account = AccountOf(table->GetRow(i))) t.Add(*account);
  } else if (m_ctx.accounts != nullptr) {
    // A member of two groups counts twice, as the group rows show it twice.
    for (const auto& entry : m_ctx.accounts->GetBatchGroups()) t.AddAll(entry.second->members);
  }
  auto amount = [&](int column, double value) {
    if (CKelvoReportRecordItem* i = AccountPaneParts::TotalItem(m_batchGrid, m_batchSlots[column])) i->SetCaption(Amount(value));
  };
  amount(AvailableMortgage, t.availableMortgage);
  amount(Mortgage, t.mortgage);
  amount(BeginBalance, t.beginBalance);
  amount(Margin, t.margin);
  amount(PositionProfit, t.positionProfit);
  amount(DynamicEquity, t.equity);
  amount(Commission, t.commission);
  amount(CloseProfit, t.closeProfit);
  amount(Available, t.available);
  amount(FrozenMargin, t.frozenMargin);
  amount(FrozenCommission, t.frozenCommission);
  amount(Deposit, t.deposit);
  amount(Withdraw, t.withdraw);
  // These two are fractions, so they get a zero test of their own: anything inside the 0.00001
  // band gets the fixed text "0.00".
  for (auto [column, value] : {std::pair{MaxDrawdown, Ratio(t.equity, t.historyMax)},
                               std::pair{MaxDrawdownYesterday, Ratio(t.equity, t.beginBalance)}})
    if (CKelvoReportRecordItem* i = AccountPaneParts::TotalItem(m_batchGrid, m_batchSlots[column]))
      i->SetCaption(IsZero(value) ? std::string("0.00") : Amount(value));
  amount(DepositWithdraw, t.depositWithdraw);
  amount(Withdrawable, t.withdrawable);
  amount(TotalProfit, t.totalProfit);
  amount(MarketValueEquity, t.marketValueEquity);
}
