#pragma once
// The columns of the operation-account grids (list 5) by caption; the grids
// find them in their stored layout. Index order is only this table's.
class CKelvoReportColumn;
class ReportPaneLayout;

namespace AccountGridColumns {

enum Column {
  Pinned, OpenStatus, AccountId, Alias, Name, Phone, BeginBalance, Deposit, Withdraw, PriorityFund,
  Margin, PositionProfit, Premium, MarketValue, MarketValueRisk, NetDeposit, TradeProfit, ProfitRatio,
  CloseProfit, Commission, MaxDrawdown, DrawdownFromBegin, Available, Withdrawable, Equity, Profit,
  ProfitRate, RiskDegree, RiskValue, FrozenMargin, FrozenCommission, ConnectState, NetProfit, DayProfit,
  Shares, UnitNetValue, TotalNetValue, NetPositionCost, Exposure, CloseByTrade, TotalProfit, Group, Remark,
  OneSideRisk, WarningLine, ForceCloseLine, Count
};

const char* Caption(int column);
// Left-aligned text columns; the others are right-aligned with a right header.
bool IsLeftAligned(int column);
// The grid's column of this index by caption; the profit column is stored as
// "利润/利润率" or "利润" and is captioned "利润" once found.
CKelvoReportColumn* FindColumn(const ReportPaneLayout& layout, int column);

}  // namespace AccountGridColumns
