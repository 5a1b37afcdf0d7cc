// The two position-derived cells of the account grid: 持仓市值 and 单边风险度.
#include "CKelvoReportColumn.h"
#include "CRealAccountView.h"
#include "FundCells.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ReportCell.h"

using namespace FundGridColumns;
using namespace FundCells;

void CRealAccountView::UpdateMarketValueCell(RealAccount* account) {
  CKelvoReportColumn* slot = m_slots[MarketValue];
  if (account->viewRow == nullptr || slot == nullptr || !slot->IsVisible()) return;
  SetTextKey(CellOf(static_cast<ReportRow*>(account->viewRow), slot), Format("%.2f", account->positionMarketValue),
             account->positionMarketValue);
}

void CRealAccountView::UpdateSingleSideRiskCell(RealAccount* account) {
  const double longMargin = account->GetLongMargin();
  const double shortMargin = account->GetShortMargin();
  double oneSided = 0;
  if (longMargin - shortMargin > 0.0001)
    oneSided = longMargin - shortMargin;
  else if (shortMargin - longMargin > 0.0001)
    oneSided = shortMargin - longMargin;
  ReportCell* cell = CellOf(static_cast<ReportRow*>(account->viewRow), m_slots[SingleSideRisk]);
  if (account->dinamicProfit > 0.000001) {
    account->netMarginRatio = oneSided / account->dinamicProfit;
    SetTextKey(cell, Format("%.2lf%%", account->netMarginRatio * 100), account->netMarginRatio * 100 * 100000);
  } else {
    // Without equity the key is 100000, not the 10000000 of a 100 % ratio with equity.
    account->netMarginRatio = 1.0;
    SetTextKey(cell, "100%", 100000);
  }
}

void CRealAccountView::UpdateAllMarketValueCells() {
  if (m_ctx.accounts == nullptr) return;
  for (const auto& entry : m_ctx.accounts->GetAccounts()) UpdateMarketValueCell(entry.second.get());
}
