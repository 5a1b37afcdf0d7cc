#pragma once
// A fund account (资金账户): an account at a broker, known by broker id and
// account id. Its identity comes from the investor answer, its money from the
// server's money record, its limits from the account's global configuration,
// and its status and amount figures from their answers; it owns its positions
// (one per instrument and direction), its trades of the day, its cancel counts
// and its product-group links, and derives equity, withdrawable funds, the risk
// degree, market values and the margin and exposure measures.
//
// Threads: an account is used by the one thread of the store that owns it (the
// application's store on the user-interface thread, the risk engine's copies on
// the data manager thread); it holds no lock. Prices and greeks are read
// through the instrument store's locked getters.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "AccountGroupLink.h"
#include "CancelTimesInfo.h"
#include "Kelvo_String.h"
#include "PositionInfo.h"
#include "RiskDegreeLevel.h"
#include "SubTrade.h"

class AccountDetailView;
template <typename Positions>
class ExchangeMarginRules;
class InstrumentInfo;
class InstrumentManager;
class Kelvo_Log;
class PoolInfo;
class QuotedPositionIndex;
struct AccountAmountField;
struct AccountGlobleConfigField;
struct AccountGroupField;
struct AccountStatusField;
struct DepthMarketData;
struct InvestorField;
struct InvestorMoneyField;
struct TradeField;

class RealAccount {
 public:
  // Positions by "instrument+direction" ('0' long, '1' short), byte-wise
  // ascending: the order of every walk over the positions.
  using PositionMap = std::map<std::string, std::unique_ptr<PositionInfo>, std::less<>>;
  // Columns of changedColumns and flashColumns.
  enum MoneyColumn {
    ColumnDynamicEquity = 0,  // dinamicProfit and withQutoa
    ColumnMargin = 1,
    ColumnAvailable = 2,
    ColumnFrozenMargin = 3,
    ColumnFrozenCommission = 4,
    ColumnPositionProfit = 5,
    ColumnCloseProfit = 6,
    ColumnCommission = 7,
    ColumnProfitRatio = 8,
    MoneyColumnCount = 9,
  };
  // The figures of the account-amount answer, in the record's order.
  struct AmountValues {
    double frzamo = 0;
    double oriamo = 0;
    int32_t shar = 0;
    double reser1 = 0;
    double reser2 = 0;
  };

  // The instrument store is borrowed and may be null (then no instrument is
  // known); the log is the application's (GetTerminalLog) at this moment.
  explicit RealAccount(InstrumentManager* instruments);
  ~RealAccount();
  RealAccount(const RealAccount&) = delete;
  RealAccount& operator=(const RealAccount&) = delete;

  Kelvo_String accountId;
  Kelvo_String accountName;  // 姓名
  Kelvo_String telephone;
  Kelvo_String brokerId;  // never empty for a fund account
  Kelvo_String investorNote;
  // Money record figures; see ApplyMoney for where each comes from.
  double beginBalance = 0;  // 上日结存
  double preCredit = 0;
  double preMortgage = 0;
  double mortgage = 0;
  double margin = 0;          // 保证金 in use
  double positionProfit = 0;  // 持盈
  double dinamicProfit = 0;   // 动态权益, by UpdateDynamicEquity
  double positionByMoney = 0;  // stays 0 for fund accounts
  double commission = 0;
  double closeProfit = 0;
  double avalible = 0;   // 可用
  double withQutoa = 0;  // 可取 = dinamicProfit - margin - frozenMargin
  double credit = 0;     // from pushed money records only
  double despositWithdraw = 0;  // Deposit - Withdraw of the day
  double deposit = 0;
  double Withdraw = 0;
  double frozenMargin = 0;
  double frozenComm = 0;
  double positionBalance = 0;      // position margin limit; 0 no limit
  double positionMarketValue = 0;  // sum of the positions' MarketValue
  // Per-column redraw and flash marks of the fund-account view (MoneyColumn).
  uint8_t changedColumns[MoneyColumnCount];
  uint8_t flashColumns[MoneyColumnCount];
  uint8_t pinned = 0;          // 置顶, from table AccountSort
  uint8_t pushSubscribed = 0;  // the view has subscribed the pushes after a position query
  int32_t positionVolume = 0;  // position volume limit; 0 no limit
  int32_t cancelTimes = 0;     // cancel-count setting
  float riskDegree = 100.0f;   // 风险度, by UpdateRiskDegree
  RiskDegreeLevel riskLevel = RiskDegreeNormal;
  float profitRatio = 0;  // 持盈比例 = positionProfit / margin, 0 for a margin of at most 0.1
  char accountStatus = '0';
  AmountValues amountValues;
  double HistoryMaxP = 0;
  double deliveryMargin = 0;
  double availableMortgage = 0;
  double cashIn = 0;
  double premium = 0;            // 权利金收支
  double marketValueEquity = 0;  // 市值权益
  double netMarginRatio = 0;     // set by the fund-account view
  void* viewRow = nullptr;       // the fund-account view's grid row; borrowed, that view's only
  Kelvo_String remark;           // 备注
  // The fund-account view's: connection state ('0' connected, '1' cut, else
  // unknown), position in its display order and the broker company's name.
  char connectStatus = '2';
  int32_t displayIndex = 0;
  Kelvo_String brokerName;  // 期货公司名称
  Kelvo_String brokerText;  // the broker record's text at offset 24, kept unused
  int32_t dumpCounter = 0;       // DumpMoney calls since the last line

  // The five texts, and a copy of every product-group link appended. Nothing
  // else: this is how an account is handed to the risk engine.
  void CopyFrom(const RealAccount& other);

  // The fields of the server's records. The investor answer sets the five texts.
  void SetInvestor(const InvestorField& investor);
  // Appends a link with the group's name, alias and id.
  void AddGroupLink(const AccountGroupField& group);
  void SetGlobalConfig(const AccountGlobleConfigField& config);
  void SetAccountStatus(const AccountStatusField& status);
  void SetAmountValues(const AccountAmountField& amount);
  // Applies a money record: copies its figures (a pushed one also takes
  // Credit), marks every column (queried) or the columns whose value changed
  // (pushed), and recomputes profitRatio, the dynamic equity, withQutoa and the
  // risk degree with the two risk-degree settings. A pushed record is then
  // dumped (DumpMoney) into the account's log. keepPushedProfit: a pushed
  // record leaves the position profit as it is (an answer still takes it).
  void ApplyMoney(const InvestorMoneyField& money, bool pushed, bool excludeFrozen, int formula,
                  bool keepPushedProfit = false);

  // Positions.
  // Null when absent.
  PositionInfo* GetPosition(const char* instrumentId, char direction) const;
  // Takes ownership. True when inserted; a position whose instrument and
  // direction the account already holds is freed instead, the held one stays.
  bool AddPosition(PositionInfo* position);
  // Frees the position and drops its entry, then RecalcMarketValue (which alone
  // happens when the pointer is not the account's).
  void RemovePosition(PositionInfo* position);
  // Frees every position; positionMarketValue becomes 0.
  void ClearPositions();
  // Frees every position; positionMarketValue stays.
  void DeletePositions();
  int GetPositionCount() const { return static_cast<int>(m_positions.size()); }
  const PositionMap& GetPositions() const { return m_positions; }

  // Cancel counts. Takes ownership.
  void AddCancelTimes(CancelTimesInfo* cancelTimes);
  // The first entry of exactly that instrument id; null when none.
  CancelTimesInfo* FindCancelTimes(const char* instrumentId) const;
  int GetCancelTimesCount() const { return static_cast<int>(m_cancelCounts.size()); }
  // Null outside 0 .. count - 1.
  CancelTimesInfo* GetCancelTimesAt(int index) const;

  // Appends the trade unless a trade of the same OrderSysID and TradeID is held.
  void AddSubTrade(const TradeField& trade);
  const std::vector<std::unique_ptr<SubTrade>>& GetSubTrades() const { return m_subTrades; }

  // Product groups.
  bool IsInGroup(int groupId) const;
  // Frees every link; true when none is left.
  bool ClearGroupLinks();
  const std::vector<std::unique_ptr<AccountGroupLink>>& GetGroupLinks() const { return m_groupLinks; }

  // Money, risk and quotes.
  void UpdateDynamicEquity();
  // Formula 1 is margin over equity, any other equity over margin.
  void UpdateRiskDegree(bool excludeFrozen, int formula);
  // Every hundredth call writes the money figures at level 4 into log (may be null).
  void DumpMoney(Kelvo_Log* log);
  // Revalues the positions in the quoted instrument and refreshes the
  // underlying values of the options that follow it; the account-detail view
  // hears of each refreshed option position while it shows this account. True
  // when the account holds a position in the quoted instrument; false, and
  // nothing changes, when the instrument store does not know it.
  bool OnMarketPrice(const DepthMarketData& quote);
  void RecalcMarketValue();

  // Margins (speculation plus hedge) by side.
  double GetLongMargin() const;
  double GetShortMargin() const;
  double GetLongMarginByProduct(const char* productId) const;
  double GetShortMarginByProduct(const char* productId) const;

  // Measures over the positions and trades (RealAccountMeasures.cpp). Long is
  // direction '0', short '1'; m is a position's Margin + HedgeMargin. Out
  // arguments are set to 0 first, except that a pool the pool store does not
  // hold leaves them untouched and gives 0. "includeBond" false leaves out the
  // bond futures products T, TS, TF, TL. Kind 1 sums the long side, kind 2 the
  // short side, kind 3 what the exchanges' larger-side rules charge.
  int GetTotalVolume() const;
  int GetNetVolume(int& longVolume, int& shortVolume) const;
  double GetMarketValue(bool includeBond) const;
  double GetFuturesMarketValue(double& longValue, double& shortValue, bool includeBond) const;
  double GetMargins(double& longMargin, double& shortMargin, bool includeBond) const;
  // |delta| x underlying value, side A (long call, short put) minus side B.
  double GetOptionDeltaValue(double& sideA, double& sideB) const;
  // Delta values of the option positions that counted accepts, by side.
  double SumOptionDeltaValue(const std::function<bool(const PositionInfo&)>& counted, double& sideA,
                             double& sideB) const;
  double GetOptionPremiumValue() const;
  double GetOptionMargin(int kind) const;
  // Kind 3 charges each CFFEX futures family (bond, stock index) as a whole.
  double GetFuturesMargin(int kind, bool includeBond) const;
  double GetTotalTradeValue() const;
  double GetNetLoss() const;
  bool IsAllCffex() const;

  int GetProductVolume(const char* productId) const;
  double GetProductMarketValue(const char* productId) const;
  int GetProductNetVolume(const char* productId, int& longVolume, int& shortVolume) const;
  double GetProductMargins(const char* productId, double& longMargin, double& shortMargin) const;
  double GetProductFuturesMarketValue(const char* productId, double& longValue, double& shortValue) const;
  double GetProductOptionDeltaValue(const char* productId, double& sideA, double& sideB) const;
  // 0 unless enabled is 1; kind 3 is |long - short| of what the rules charge.
  double GetProductFuturesMargin(const char* productId, int enabled, int kind) const;
  double GetProductOptionMargin(const char* productId, int enabled, int kind) const;
  double GetProductTradeValue(const char* productId) const;
  double GetInstrumentTradeValue(const char* instrumentId) const;

  // Contributions added into the caller's map by product.
  void AddFuturesMarketValueByProduct(std::map<std::string, double>& byProduct, bool includeBond) const;
  void AddNetExposureByProduct(std::map<std::string, double>& byProduct, bool includeBond) const;
  void AddOptionDeltaByUnderlying(std::map<std::string, double>& byProduct) const;

  // Pools of the product-group view (ProductGroupPools).
  int GetPoolVolume(int poolId) const;
  int GetPoolNetVolume(int poolId, int& longVolume, int& shortVolume) const;
  double GetPoolMarketValue(int poolId, bool includeBond) const;
  double GetPoolMargins(int poolId, double& longMargin, double& shortMargin, bool includeBond) const;
  double GetPoolMargin(int kind, int poolId) const;
  double GetPoolFuturesMarketValue(int poolId, double& longValue, double& shortValue, bool includeBond) const;
  double GetPoolTradeValue(int poolId) const;
  double GetPoolOptionDeltaValue(int poolId, double& sideA, double& sideB) const;
  // absolute 1: the amount; otherwise the amount over dinamicProfit (0 when that is 0).
  double GetPoolOptionMargin(int poolId, int absolute, int kind) const;
  double GetPoolFuturesMargin(int poolId, int absolute, int kind, bool includeBond) const;
  double GetPoolOptionAbsExposure(int poolId) const;
  double GetPoolAbsExposureValue(int poolId, bool withFutures, bool withOptions, bool includeBond) const;
  // Appends the pool's instrument and product codes, nested pools expanded
  // (each pool once): a product supersedes its instruments, nothing twice.
  void ExpandPoolCodes(int poolId, std::vector<std::string>& codes) const;

  // Helpers of the measures.
  static double AbsValue(double x) { return x >= 0 ? x : -x; }
  // The product of the underlying of the position's instrument; "" when the
  // store knows either not.
  const char* GetUnderlyingProduct(const PositionInfo& position) const;
  static bool IsExcludedBond(const char* productId, bool includeBond);
  // The larger-side test: kind 1 against the other direction of the same
  // instrument, kind 2 against the other side of the product. Of equal sides
  // the long side is the smaller.
  bool IsSmallerSide(const PositionInfo& position, int kind) const;
  PoolInfo* GetInstrumentPool(int poolId) const;
  PoolInfo* FindPoolByName(const char* name) const;

 private:
  friend class QuotedPositionIndex;

  InstrumentInfo* FindInstrument(const char* instrumentId) const;
  // Quote steps: the long and then the short position of the quoted
  // instrument (either may be null; true when one is not; changed counts the
  // market values that moved), then the underlying value of one option
  // position (true when its rule applied).
  bool RevalueQuotedPositions(const DepthMarketData& quote, const InstrumentInfo& quoted, PositionInfo* longPosition,
                              PositionInfo* shortPosition, int& changed);
  bool RefreshUnderlyingValue(PositionInfo& position, const DepthMarketData& quote, const char* quotedId,
                              const InstrumentInfo& quoted) const;
  // The two rules of the underlying value; true when a value changed. Type
  // '6': at the underlying's last price, without a volume multiple. Type '2':
  // at the quoted underlying's last price times its volume multiple.
  static bool SetUnderlyingPricedValue(PositionInfo& position, double underlyingPrice);
  static bool SetQuotedUnderlyingValue(PositionInfo& position, double lastPrice, int volumeMultiple);
  // Every position of the account, in key order, with the view told of each refreshed one.
  void RefreshUnderlyingValues(const DepthMarketData& quote, const char* quotedId, const InstrumentInfo& quoted,
                               AccountDetailView* view);
  // The exchanges' margin rules over the positions, as a fund account applies them.
  ExchangeMarginRules<PositionMap> MarginRules() const;
  void MergePoolCodes(const PoolInfo& pool, std::vector<std::string>& codes,
                      std::vector<const PoolInfo*>& visited) const;
  void MergeCode(const char* name, std::vector<std::string>& codes) const;
  double ToRatio(double amount, int absolute) const;
  void DetachFromIndex();

  InstrumentManager* m_instruments;  // borrowed
  Kelvo_Log* m_log;                  // borrowed
  std::vector<std::unique_ptr<AccountGroupLink>> m_groupLinks;  // in arrival order
  PositionMap m_positions;
  std::vector<std::unique_ptr<SubTrade>> m_subTrades;  // in arrival order
  // orderSysId, a NUL and tradeId of every held trade.
  std::unordered_set<std::string> m_subTradeKeys;
  std::vector<std::unique_ptr<CancelTimesInfo>> m_cancelCounts;
  // The quote index of the store that holds the account; null outside a store.
  QuotedPositionIndex* m_quoteIndex = nullptr;
};
