#pragma once
// An operation account (操作账户): a trader's account that the risk server keeps
// apart from the broker accounts. Its identity comes from the investor answer,
// its money from the server's money record, its limits from the account's
// global configuration; it owns its positions (at most one per instrument and
// direction), order-cancel counts and per-product position-limit states, and
// derives dynamic equity, the risk value of the configured kind, the status
// text, limit tests and the margin, market-value and exposure figures
// (VirtualAccountMeasures.cpp).
//
// Threads: an account is used by the one thread of the store that owns it (the
// application's store on the user-interface thread, the risk engine's copies
// and snapshots on the data manager thread); it holds no lock.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CancelTimesInfo.h"
#include "Kelvo_String.h"
#include "PositionInfo.h"
#include "PositionLimitState.h"
#include "VirtualRiskKind.h"

class InstrumentInfo;
template <typename Positions>
class ExchangeMarginRules;
class InstrumentManager;
class Kelvo_Log;
class PoolManager;

class VirtualAccount {
 public:
  // Columns of changedColumns and flashColumns used by the operation-account view.
  static constexpr int kChangedColumnCount = 12;
  static constexpr int kFlashColumnCount = 10;
  // The batch-group grid's own marks of the same columns as changedColumns 0 .. 10.
  static constexpr int kBatchChangedColumnCount = 11;
  // What GetRiskRatio returns for a ratio that cannot be formed.
  static constexpr double kRatioUnbounded = 99999;

  // Both borrowed; either may be null (no instrument is then known, nothing is logged).
  VirtualAccount(InstrumentManager* instruments, Kelvo_Log* log);
  // A snapshot: marked as one, with no instrument store. It carries what its
  // maker copies into it (the account id and position copies) and is only read.
  explicit VirtualAccount(Kelvo_Log* log);
  ~VirtualAccount();
  VirtualAccount(const VirtualAccount&) = delete;
  VirtualAccount& operator=(const VirtualAccount&) = delete;

  Kelvo_Log* log;  // borrowed
  Kelvo_String accountId;
  Kelvo_String alias;         // 别名
  Kelvo_String investorName;  // 姓名
  Kelvo_String investorNote;
  int32_t groupId = -1;    // server-side account group; -1 until the group answer names one
  Kelvo_String groupName;  // 分组; the views show "未分组" while empty
  int32_t shares = 0;      // 份额
  Kelvo_String phone;      // 电话
  Kelvo_String riskStatusText;
  double BeginBalance = 0;  // 上日结存
  double margin = 0;          // 保证金 in use
  double positionProfit = 0;  // 持盈, marked to market
  double tradeProfit = 0;     // 逐笔盈亏
  double DanimicProfit = 0;   // 动态权益, by UpdateDynamicProfit
  double positionByMoney = 0;  // carried for the debug dump only
  double commission = 0;
  double closeProfit = 0;  // 平盈, marked to market
  double avalible = 0;     // 可用
  double withQutoa = 0;    // 可取
  double Deposit = 0;      // 入金 of the day
  double Withdraw = 0;     // 出金 of the day
  Kelvo_String remark;     // 备注
  double CloseByVol = 0;   // 逐笔平盈
  double customProfit = 0;  // read by UpdateRiskStatusText; no record fills it
  double frozenMargin = 0;
  double frozenCommission = 0;
  double preCredit = 0;
  double positionBalance = 0;  // position margin limit; 0 no limit
  double append = 0.35;        // 追保 line
  double forceClose = 0;       // 强平 line
  double totalDeposit = 0;     // 总出入金; profit is DanimicProfit - totalDeposit
  int32_t positionCount = 0;   // read by UpdateRiskStatusText; no record fills it
  int32_t cancelLimit = 0;     // order-cancel limit; 0 none
  int32_t positionVolume = 0;  // position volume limit; 0 no limit
  int32_t cancelTimes = 0;     // cancel-count setting
  int32_t openStatus = '0';    // '0' 允许开仓, anything else 不允许开仓
  float riskValue = 100.0f;    // 当前风险度值, stored by the operation-account view
  float profitRatio = 0;       // 持盈比例 = positionProfit / margin, set when margin > 0.1
  uint8_t changedColumns[kChangedColumnCount];
  uint8_t snapshotMark = 0;
  uint8_t flashColumns[kFlashColumnCount];
  uint8_t snapshotMark2 = 0;
  uint8_t spareMark = 0;
  // Read and cleared by the batch-group grid only; all 1 at construction.
  uint8_t batchChangedColumns[kBatchChangedColumnCount];
  int32_t connectState = 0;  // a character: the trader's connection state, set by the view
  double spareFigures[2] = {0, 0};
  double preMortgage = 0;
  double mortgage = 0;
  double HistoryMaxP = 0;  // highest equity so far (base of 最大回撤)
  double cashIn = 0;
  uint8_t pinned = 0;            // 置顶
  double premium = 0;            // 权利金收支
  double marketValueEquity = 0;  // 市值权益
  double priorityFund = 0;       // 优先资金, the base of risk kind '4'
  double netPositionCost = 0;    // 净持仓成本, from the risk engine
  double oneSideRisk = 0;        // 单边风险度, from the risk engine
  double stopProfitLine = 0;     // 止盈线; 0 none
  double exposureValue = 0;      // 敞口市值, from the risk engine; shown as its absolute value
  uint8_t stopProfitAuto = 0;    // 1 close automatically at the stop-profit line, 0 ask
  void* viewRow = nullptr;       // the operation-account view's grid row; borrowed, that view's only
  std::vector<std::unique_ptr<PositionInfo>> positions;  // in arrival order
  std::vector<std::unique_ptr<CancelTimesInfo>> cancelCounts;
  std::vector<std::unique_ptr<PositionLimitState>> positionLimits;
  InstrumentManager* instruments;  // borrowed; null in a snapshot
  int32_t dumpCounter = 0;         // DumpMoney calls since the last line
  // Raised account-level limit alerts: 0 volume near its limit (kind 14),
  // 1 volume limit reached (12), 2 margin limit reached (11), 3 margin near its limit (13).
  uint8_t alertFlags[4] = {0, 0, 0, 0};

  // Every field but the log, alias, snapshot marks, exposureValue, viewRow, the
  // instrument store, dumpCounter and cancel counts; a copy of each of other's
  // positions is appended to those held, and a copy of each position-limit
  // state takes the place of the held one of its product. How the
  // user-interface thread hands an account to the risk engine, whose limit
  // alerts need the limits.
  void CopyFrom(const VirtualAccount& other);

  // Collections, in vector order. The Add operations take ownership.
  void AddPosition(PositionInfo* position);
  void AddCancelTimes(CancelTimesInfo* cancelTimes);
  void AddPositionLimit(PositionLimitState* limit);
  int GetPositionCount() const { return static_cast<int>(positions.size()); }
  int GetCancelTimesCount() const { return static_cast<int>(cancelCounts.size()); }
  // Null outside 0 .. count - 1.
  PositionInfo* GetPositionAt(int index) const;
  CancelTimesInfo* GetCancelTimesAt(int index) const;
  // Exact ids; null when none.
  PositionInfo* FindPosition(const char* instrumentId, char direction) const;
  CancelTimesInfo* FindCancelTimes(const char* instrumentId) const;
  PositionLimitState* FindPositionLimit(const char* productId) const;
  // 1 when a long ('0') / short ('1') position of the instrument is held, else 0.
  int HasLongPosition(const char* instrumentId) const;
  int HasShortPosition(const char* instrumentId) const;
  // Frees the position and drops it; nothing when the pointer is not held.
  void RemovePosition(PositionInfo* position);
  // Free every position and position-limit state; cancel counts stay.
  void ClearPositionsAndLimits();
  void DeletePositionsAndLimits();
  bool ClearPositionLimits();
  // Free every position; the position-limit states keep their limits and lose
  // their figures and alert marks (a new login brings the positions again).
  void ClearPositionsKeepingLimits();
  int GetVolumeByProduct(const char* productId) const;
  // Speculation plus hedge margin.
  double GetMarginByProduct(const char* productId) const;
  double GetLongMargin() const;
  double GetShortMargin() const;
  // Sum of the current volumes of the position-limit states.
  int GetLimitedVolume() const;

  // Money and risk.
  void UpdateDynamicProfit();
  double GetRiskRatio(VirtualRiskKind kind) const;
  void UpdateRiskStatusText();
  bool HasMoneyData() const;
  // The level at which the view warns before the 追保 / 强平 line: up gives
  // line x percent/100, down line x (2 - percent/100); 0 without a line.
  double GetWarningPreLine(int percent, bool up) const;
  double GetForceClosePreLine(int percent, bool up) const;
  // Every tenth call writes the money figures at level 4 into log (may be null).
  void DumpMoney(Kelvo_Log* log);

  // Limits; the near and reached tests exclude each other.
  bool IsMarginLimitReached() const;
  bool IsMarginLimitNear(int percent) const;
  bool IsVolumeLimitReached() const;
  bool IsVolumeLimitNear(int percent) const;

  // Account-level alert marks (alertFlags 0 to 3).
  void SetFlag8(uint8_t raised) { alertFlags[0] = raised; }
  uint8_t GetFlag8() const { return alertFlags[0]; }
  void SetFlag9(uint8_t raised) { alertFlags[1] = raised; }
  uint8_t GetFlag9() const { return alertFlags[1]; }
  void SetFlag10(uint8_t raised) { alertFlags[2] = raised; }
  uint8_t GetFlag10() const { return alertFlags[2]; }
  void SetFlag11(uint8_t raised) { alertFlags[3] = raised; }
  uint8_t GetFlag11() const { return alertFlags[3]; }

  // Margins, market values and exposure (VirtualAccountMeasures.cpp). A
  // position's margin is Margin + HedgeMargin; long is '0', short '1'; futures
  // are instruments of type futures, options all others. Positions whose
  // instrument the store does not know are skipped wherever the instrument is
  // needed. Mode 1 sums long margins, mode 2 short margins, mode 3 what the
  // exchanges' single-side rules charge; other modes give 0.
  double GetMarginByInstrument(const char* instrumentId) const;
  double GetLongMarketValue(const char* instrumentId) const;
  double GetShortMarketValue(const char* instrumentId) const;
  double GetMarketValueByProduct(const char* productId) const;
  // Futures only; long - short.
  double GetProductNetValue(const char* productId, double& longValue, double& shortValue) const;
  // 0 unless flag is 1; mode 3 is |long - short| of the charged margins, truncated.
  double GetProductFuturesMargin(const char* productId, int flag, int mode) const;
  double GetProductOptionMargin(const char* productId, int flag, int mode) const;
  double GetTotalMarketValue() const;
  double GetFuturesNetValue(double& longValue, double& shortValue) const;
  // Mode 3 charges CFFEX bond and stock-index futures per family.
  double GetFuturesMargin(int mode, bool includeBondFutures) const;
  double GetOptionMargin(int mode) const;
  // Product -> whole-number net value (futures) / net margin (any type), added in.
  void CollectProductNetValues(std::map<std::string, double>& byProduct) const;
  void CollectProductNetMargins(std::map<std::string, double>& byProduct) const;
  // Sums of the positive and the negative product net margins; returns the sum
  // of their absolute values.
  double GetExposureMarginTotals(double& positive, double& negative) const;
  // |sum of +long -short margins| / DanimicProfit; 1.0 when that is at most 0.000001.
  double GetNetMarginRatio() const;
  // netFuturesValue = long - short futures market value; deltaNetValue adds the
  // options' |delta| x underlying value (long call, short put long; the others short).
  void GetExposureValues(double& netFuturesValue, double& deltaNetValue) const;
  // Over the positions the pool holds; 0 without the pool. resultKind 1 gives
  // the sum, any other the sum over DanimicProfit (0 when that is 0).
  double GetPoolFuturesMargin(const PoolManager& poolManager, int poolId, int resultKind, int mode,
                              bool includeBondFutures) const;
  // Mode 3 charges per underlying product only the larger side.
  double GetPoolOptionMargin(const PoolManager& poolManager, int poolId, int resultKind, int mode) const;
  // The product of the option's underlying instrument; "" when either is unknown.
  std::string GetUnderlyingKey(const PositionInfo& position) const;
  // Whether an exchange charges this position only once for a long/short pair
  // and this is the smaller side: rule 1 by instrument, rule 2 by product.
  bool IsSmallerSide(const PositionInfo& position, int rule) const;

 private:
  InstrumentInfo* FindInstrument(const char* instrumentId) const;
  // Logs the unknown instrument and gives null.
  InstrumentInfo* FindInstrumentOrLog(const char* instrumentId) const;
  using PositionList = std::vector<std::unique_ptr<PositionInfo>>;
  // The exchanges' margin rules over the positions, as an operation account applies them.
  ExchangeMarginRules<PositionList> MarginRules() const;
  double ToPoolResult(double sum, int resultKind) const;
};
