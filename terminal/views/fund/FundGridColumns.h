#pragma once
// The captions list 6 may hold, one slot each in the fund-account pane's
// grids, with their alignment and what each grid does with them at creation.
namespace FundGridColumns {

enum Column {
  Status,
  Account,
  BeginBalance,
  Margin,
  PositionProfit,
  ProfitRatio,
  RiskDegree,
  CloseProfit,
  Available,
  Withdrawable,
  Credit,
  DepositWithdraw,
  Commission,
  DynamicEquity,
  FrozenMargin,
  FrozenCommission,
  ConnectStatus,
  Name,
  Phone,
  NetProfit,
  Group,
  LockedAmount,
  InitialFund,
  ProfitPercent,
  ShareCount,
  UnitNetValue,
  NetValue,
  MarketValue,
  Deposit,
  Withdraw,
  SingleSideRisk,
  MarketValueRatio,
  BrokerName,
  Mortgage,
  Premium,
  MarketValueEquity,
  MarketValueEquityRisk,
  AvailableMortgage,
  TotalProfit,
  MaxDrawdown,
  MaxDrawdownYesterday,
  DayProfit,
  Pin,
  DeliveryMargin,
  Remark,
  Count
};

struct Info {
  const char* caption;
  bool left;            // left aligned; else right with a right header
  bool headerLeft;      // the header is left aligned too
  bool inBatch;         // the batch-group grid has a slot for it
  bool hiddenInAccount; // hidden in the account grid at creation
  bool hiddenInBatch;   // hidden in the batch-group grid at creation
  bool groupPlatformHidden;
};

const Info& InfoOf(int column);

}  // namespace FundGridColumns
