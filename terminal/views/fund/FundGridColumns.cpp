/*
 * Builds one table with caption, alignment and per-grid visibility for each fund column, indexed
 * by the Column enum. Right and Left produce the common entries, Build places them and then
 * changes single flags for the exceptions, and InfoOf hands out entries from the finished table.
 */
#include "FundGridColumns.h"

#include <array>

namespace FundGridColumns {

namespace {

// The values follow the order of Info's members; the one true flag is inBatch, so a column has a
// batch-grid slot unless Build clears it.
constexpr Info kRight = {nullptr, false, false, true, false, false, false};

Info Right(const char* caption) {
  Info info = kRight;
  info.caption = caption;
  return info;
}

// Only the cells turn left; headerLeft stays false.
Info Left(const char* caption) {
  Info info = Right(caption);
  info.left = true;
  return info;
}

std::array<Info, Count> Build() {
  std::array<Info, Count> table{};
  const char* right[] = {"上日结存", "保证金", "持盈", "持盈比例", "风险度", "平盈", "可用",
                         "可取", "信用额度", "出入金", "手续费", "动态权益", "冻结保证金", "冻结手续费"};
  table[Status] = Left("状态");
  table[Account] = Left("账号");
  // The captions must keep the enum's order from BeginBalance to FrozenCommission: index 0 lands
  // on BeginBalance, index 4 on RiskDegree, index 13 on FrozenCommission. A column inserted into
  // that run shifts every caption after it.
  for (int i = 0; i < 14; ++i) table[BeginBalance + i] = Right(right[i]);
  table[ConnectStatus] = Left("连接状态");
  table[Name] = Left("姓名");
  table[Phone] = Left("电话");
  table[NetProfit] = Right("净盈利");
  table[Group] = Left("分组");
  table[LockedAmount] = Right("锁定金额");
  table[InitialFund] = Right("初始资金");
  table[ProfitPercent] = Right("盈利比例");
  table[ShareCount] = Right("份额");
  table[ShareCount].hiddenInAccount = true;
  table[UnitNetValue] = Right("单位净值");
  table[UnitNetValue].hiddenInAccount = true;
  table[NetValue] = Right("总净值");
  table[MarketValue] = Right("持仓市值");
  table[Deposit] = Right("入金");
  table[Withdraw] = Right("出金");
  table[SingleSideRisk] = Right("单边风险度");
  table[MarketValueRatio] = Right("市值/净值");
  table[BrokerName] = Right("期货公司名称");
  table[Mortgage] = Right("质押");
  table[Premium] = Right("权利金收支");
  table[MarketValueEquity] = Right("市值权益");
  table[MarketValueEquityRisk] = Right("市值权益风险度");
  table[AvailableMortgage] = Right("可用质押");
  table[TotalProfit] = Right("总盈亏");
  table[MaxDrawdown] = Right("最大回撤");
  table[MaxDrawdown].groupPlatformHidden = true;
  table[MaxDrawdownYesterday] = Right("最大回撤(相对昨日)");
  table[MaxDrawdownYesterday].groupPlatformHidden = true;
  table[DayProfit] = Right("日损益");
  // No slot at all in the batch grid, unlike hiddenInBatch, where the slot exists but starts
  // hidden.
  table[DayProfit].inBatch = false;
  table[Pin] = Left("置顶");
  table[Pin].headerLeft = true;
  table[Pin].inBatch = false;
  table[DeliveryMargin] = Right("投资者交割保证金");
  table[DeliveryMargin].hiddenInBatch = true;
  table[Remark] = Right("备注");
  table[Remark].hiddenInBatch = true;
  return table;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references stay valid.
// The column is not checked and must lie from 0 to Count - 1.
const Info& InfoOf(int column) {
  static const std::array<Info, Count> table = Build();
  return table[column];
}

}  // namespace FundGridColumns
