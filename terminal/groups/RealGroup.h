#pragma once
// A product group (产品): fund accounts that the risk server manages as one
// fund. It takes the group money the server pushes, sums its members' money,
// positions and margins (with each exchange's larger-side netting), and chooses
// its risk plan by unit net value and trading period.
//
// Threads: user-interface thread only, inside the product-group view, which
// creates, feeds and destroys the groups; no lock. The member accounts are that
// thread's store's; the frame, pools, log, instrument store and shared data are
// borrowed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GroupInstrumentSums.h"
#include "Kelvo_String.h"

class GroupFrame;
struct GroupCheckPass;
class InstrumentInfo;
class InstrumentManager;
class Kelvo_Log;
class NetValue2RiskPlan;
class PoolInfo;
class PositionInfo;
class ProductGroupPools;
class PublicData;
class RealAccount;
class RiskPlan;
class RiskPlanItem;
class RiskRule;
struct DepthMarketData;
struct SubTrade;

class RealGroup {
 public:
  // Product id (or an option's underlying product) to an amount, by id.
  using ProductMap = std::map<std::string, double>;

  RealGroup();
  ~RealGroup();
  RealGroup(const RealGroup&) = delete;
  RealGroup& operator=(const RealGroup&) = delete;

  // The [TIME] texts of the configuration; an empty text takes its default.
  void Init(Kelvo_Log* log, GroupFrame* frame, const char* shfx, const char* cffe, const char* night);
  // Rebuilds the six money sums; with specialLines also posts the net-value line rows.
  void UpdateFunds(bool specialLines);
  // timeText: the server time as "HH:MM:SS".
  void UpdatePlanByNetValue(const char* timeText);

  // Sums of positions and trades. Scope codes: "all", a listed exchange or a product id.
  void SumInstrumentPositions(const char* instrumentId, const char* productId);
  int GetPositionVolume(const char* code);
  double GetPositionValue(const char* code);
  double GetOpenInterestRatio(const char* code);
  int GetTotalVolume();
  double GetTotalOpenInterest();
  double GetTotalOpenInterestRatio();
  double GetTradeValue(const char* code);
  int GetNetVolume(const char* code, int& longVolume, int& shortVolume);
  double GetOptionDeltaExposure(const char* code, double& longValue, double& shortValue);
  double GetExposureValue(const char* code, double& longValue, double& shortValue, bool withFutures,
                          bool withOptions);
  double GetTotalExposureValue(double& longValue, double& shortValue, bool withFutures, bool withOptions,
                               bool withBond);
  double GetProductNettedExposureValue(double& longValue, double& shortValue, bool withFutures, bool withOptions,
                                       bool withBond);
  int GetLongShortVolume(int& longVolume, int& shortVolume);
  double GetDayLoss();
  bool AllPositionsOnCffex();
  double GetOptionPremiumValue();
  double GetMarketValueTotal(bool withBond);
  double GetTradeValueTotal();
  int GetPoolVolume(int poolId);
  double GetPoolMarketValue(int poolId, bool withBond);
  double GetPoolTradeValue(int poolId);
  int GetPoolLongShortVolume(int poolId, int& longVolume, int& shortVolume);
  double GetPoolExposureValue(int poolId, double& longValue, double& shortValue, bool withFutures, bool withOptions,
                              bool withBond);
  double GetPoolOpenInterest(int poolId);
  double GetPoolOpenInterestRatio(int poolId);
  // A whole number: the running total is cut towards 0 after each member.
  double GetPoolAbsExposureValue(int poolId, bool withCodes, bool withOptions, bool withBond);

  static bool ClassArrayHasFutures(const char* classArray);
  static bool ClassArrayHasOptions(const char* classArray);
  // "" when the store knows the instrument or its underlying not.
  const char* GetUnderlyingProduct(const PositionInfo& position) const;
  static bool IsExcludedBondFutures(const char* productId, bool withBond);
  // Scope 1 long ('0'), 2 short ('1'), 3 both.
  static bool MatchesDirection(int scope, char direction);
  static bool IsStockIndexFuturesProduct(const char* productId);
  static bool IsBondFuturesProduct(const char* productId);

  // Margin collectors: each adds into the caller's (empty) map. Side codes of
  // the measures: 1 long, 2 short, 3 what the exchanges charge; mode 1 amounts,
  // any other mode a product's amount over m_dTotalNetValue.
  void CollectOptionLongMargins(ProductMap& out);
  void CollectOptionShortMargins(ProductMap& out);
  void CollectFuturesLongMargins(ProductMap& out, bool withBond);
  void CollectFuturesShortMargins(ProductMap& out, bool withBond);
  void CollectOptionMargins(ProductMap& out);
  void CollectProductMargins(ProductMap& out, bool withBond);
  void CollectExchangeOptionLongMargins(ProductMap& out, const char* exchange);
  void CollectExchangeOptionShortMargins(ProductMap& out, const char* exchange);
  void CollectExchangeFuturesLongMargins(ProductMap& out, const char* exchange, bool withBond);
  void CollectExchangeFuturesShortMargins(ProductMap& out, const char* exchange, bool withBond);
  void CollectExchangeOptionNetMargins(ProductMap& out, const char* exchange);
  void CollectLargerSideMargins(ProductMap& out, const char* exchange);
  void CollectExchangeOptionMargins(ProductMap& out, const char* exchange);
  void CollectExchangeProductMargins(ProductMap& out, const char* exchange);

  double GetOptionMargin(const char* code, int mode, int side);
  double GetPositionMargin(const char* code, int mode, int side, bool withFutures, bool withOptions, bool withBond);
  double GetOptionMarginTotal(int side);
  double GetPositionMarginTotal(int side, bool withFutures, bool withOptions, bool withBond);
  double GetAbsMargin(double& longMargin, double& shortMargin, bool withBond);
  double GetPoolAbsMargin(int poolId, double& longMargin, double& shortMargin, bool withBond);
  double GetExposureMargin(const char* code, double& longMargin, double& shortMargin, bool withBond);
  double GetPoolOptionMargin(int poolId, int mode, int side);
  double GetPoolPositionMargin(int poolId, int mode, int side, bool withFutures, bool withOptions, bool withBond);

  // Single-rule sums over the rule's object (RiskObjType 1 instrument, 2
  // product, 3 pool): the instrument that stands out most.
  double GetMaxTradeValue(const RiskRule& rule);
  double GetMaxPositionVolume(const RiskRule& rule);
  double GetMaxExposureMargin(const RiskRule& rule);
  // Level 1 against the opposite position of the instrument, 2 against the
  // account's other side of the product.
  bool IsSmallerMarginSide(const RealAccount& account, const PositionInfo& position, int level) const;
  // Scope kind 1 all, 2 an exchange, 3 an instrument id (4 a product id, for a
  // one-member group's product-scoped rule); valueType 2 gives a ratio to the
  // amount of the denominator code.
  double GetNettedMargin(const RealAccount& account, const char* code, int scopeKind, int valueType,
                         int denominator);
  static bool IsNonZeroAmount(double amount);

  double GetMaxInstrumentValue(const RiskRule& rule);
  double GetMaxNetVolume(const RiskRule& rule);
  double GetMaxExposureRatio(const RiskRule& rule);
  double GetMaxExposureValue(const RiskRule& rule);
  double GetMaxPositionMargin(const RiskRule& rule);
  // The counted side is the rule's direction code (a market-volume rule's m_DirType; none otherwise).
  double GetMaxMarketShare(const RiskRule& rule);

  // The group amount of a denominator code (1, 2, 4, 10, 11); false for another code.
  bool GetDenominatorAmount(int code, double& amount) const;

  // Rule checks. Each posts a rule's line (UM_UpdateRiskPlanItem) to the
  // risk-plan view only when the view lists it and its value moved or the
  // plan's repost flag of the type is set, and marks the product row of the
  // accounts-at-risk view with the line's level (a level of 0, none
  // computed, marks nothing). applyRate: the Dis of the apply record in
  // force, the divisor of the rules' values before their level is taken.

  // One quote: the plan of the unit net value through the single and summed
  // rules, then the plan of -1.0 through the single rules and the price
  // fluctuation rules. False only when the unit net value's plan is missing.
  bool CheckRiskPlan(const char* instrumentId, const char* productId, const char* timeText,
                     const DepthMarketData& quote);
  // The adverse-fluctuation rules (types 30, 31, 32) for one quote.
  void CountFluctuateValue(RiskPlan& plan, const char* instrumentId, const char* productId,
                           const DepthMarketData& quote);
  // Sums of one side of a product over the members; the amounts are whole
  // numbers, the running total cut towards 0 after each position.
  int64_t SumProductLongVolume(const char* productId);
  int64_t SumProductShortVolume(const char* productId);
  int64_t SumProductLongMargin(const char* productId);
  int64_t SumProductShortMargin(const char* productId);
  int64_t SumProductLongValue(const char* productId);
  int64_t SumProductShortValue(const char* productId);
  // The long (short) volume within an adverse rule's object text ("all", an
  // exchange, an instrument); -1 for "all" when some is held but none of the
  // quoted instrument.
  int64_t CountRuleLongVolume(const char* objectText, const char* instrumentId);
  int64_t CountRuleShortVolume(const char* objectText, const char* instrumentId);
  // Types 3, 4, 5, 31, 8 and 7 whose object covers the quoted instrument.
  void CheckSingleRules(RiskPlan& plan, const char* instrumentId, const char* productId, double applyRate);
  // The summed day rules, then, inside a close window, the overnight rules.
  void CheckSummedRules(RiskPlan& plan, const char* instrumentId, double applyRate);

  // The checks the group view runs on money pushes, position changes and
  // per-instrument refreshes.
  void CheckOptionPremiumRules();
  void CheckPositionMarginRules();
  void CheckAbsExposureValueRules();
  void UpdateSumExposureMargin(double fundTotalNetValue);
  void UpdateSumAbsExposureMargin(double r6, double fundTotalNetValue);
  void CheckExposureMarginRules(const char* instrumentId);
  void CheckAdverseVolumeRules(const char* instrumentId);
  void CheckPositionVolumeRules(const char* instrumentId);
  void UpdatePositionValue(const char* instrumentId);
  void UpdateAdversePosValue(const char* instrumentId);
  void UpdateExposureVolume(const char* instrumentId);
  // A check pass: while one is open the checks compute each rule's value, the
  // fluctuation counts and the product sums once and take them again from
  // then on. The caller keeps the members' positions and money, the plans
  // and the pools as they are until it ends the pass (the group view opens
  // one around a batch of quotes or a refresh of instruments); posting and
  // marking stay as without a pass.
  void BeginCheckPass();
  void EndCheckPass();

  // The members' long minus short margin per product: the positive and the
  // negative totals, and the total of the absolute amounts as the result.
  double SumProductNetMargins(double& positive, double& negative, bool withBond);

  Kelvo_String m_strGroupName;
  Kelvo_String m_strNickName;
  int32_t m_nGroupId;
  double m_dShares;
  double m_dTotalNetValue;
  double m_dUnitNetValue;
  double m_dPositionValue;
  double m_dExposureValue;
  double m_dExposureMargin;
  double m_dAbsExposureValue;
  double m_dPriorityCapital;
  double m_dSubordinatedCapital;
  double m_dDynamicEquity;
  double m_dMargin;
  double m_dFrozenMargin;
  double m_dInitialNetValue;
  double m_dPreNetValue;
  double m_dDrawdown;
  double m_dPremium;
  double m_dMarketValueEquity;
  std::vector<RealAccount*> m_vecMembers;  // borrowed, in joining order
  void* m_pRecord;                         // the group view's grid row; borrowed
  GroupFrame* m_pMainFrame;
  GroupInstrumentSums m_InstrumentSums;
  ProductGroupPools* m_pPoolManager;
  Kelvo_Log* m_pLog;
  bool m_bPlanBindingReceived;
  int32_t m_nPlanId;
  bool m_bPlanBindingQueried;
  InstrumentManager* m_pInstrumentManager;
  PublicData* m_pPublicData;
  int32_t m_nShfxStart;
  int32_t m_nShfxEnd;
  int32_t m_nCffeStart;
  int32_t m_nCffeEnd;
  int32_t m_nNightStart;
  int32_t m_nNightEnd;
  int32_t m_nCloseTime;
  bool m_bSelected;
  bool m_bPinned;
  double m_dLongPositionValue;
  double m_dShortPositionValue;

 private:
  enum class Scope { All, Exchange, Product };
  struct PerProduct {
    double longSum = 0;
    double shortSum = 0;
  };
  // The rule's object, as the single-rule sums walk it.
  enum class RuleScope { None, All, Exchange, Id, Pool };

  InstrumentInfo* FindInstrument(const char* instrumentId) const;
  Scope ScopeOf(const char* code, bool allNoCase) const;
  bool InExchange(const PositionInfo& position, const char* exchange) const;
  double RatioToTotal(double amount) const;
  bool HasPool(int poolId) const;
  // The pool a rule's object text names; logs and gives null when absent.
  const PoolInfo* FindRulePool(const char* objectText) const;
  NetValue2RiskPlan* FindApplyRecord(const char* timeText) const;
  void PostDeleteRows();
  // Larger-side collection over futures (futures true) or options.
  void CollectLargerSide(ProductMap& out, bool futures, bool withBond);
  void CollectBySide(ProductMap& out, bool futures, char direction, const char* exchange, bool withBond);
  void CollectExchangeNetted(ProductMap& out, const char* exchange, bool futures);
  // Calls visit(member, position, instrument) for each position in the rule's
  // object. Positions without an instrument reach visit (with null) in the
  // instrument-id and product scopes, and in the pool scope when passMissing;
  // false when the pool is missing or the object type is not walked.
  template <typename Visit>
  bool WalkRulePositions(const RiskRule& rule, bool passMissing, RuleScope& scope, Visit visit);
  // How a check's line is posted.
  struct LineOptions {
    int rowKind = 0;                     // the product-row kind of the mark
    double minMove = 0.0000001;          // a move at least this large is posted
    bool strictMove = false;             // only a move larger than minMove is posted
    bool anyWindow = false;              // posted without testing the view's window
    const char* noViewLog = nullptr;     // logged when there is no plan view to post to
    bool useRepostFlag = true;
    int variant = 0;                     // the overnight rules' after-close flag, for a pass
  };
  // A check's plan: the apply record in force now and the plan it gives for
  // the net value; false (with the missing-plan line) when there is none.
  struct CheckPlan {
    RiskPlan* plan = nullptr;
    double applyRate = 0;
  };
  bool FindCheckPlan(double netValue, const char* missingPlanLine, int missingPlanLevel, CheckPlan& out);
  // A line with the rule's identifying fields (and its limits and value kind when limits).
  std::unique_ptr<RiskPlanItem> NewRuleLine(const RiskPlan& plan, const RiskRule& rule, bool limits) const;
  bool IsLineListed(const RiskPlanItem& item) const;
  bool IsListedInSecondGrid(const RiskPlan& plan, const RiskRule& rule) const;
  // The listing, unchanged and repost tests, then the mark and the post; true when posted.
  bool PublishLine(RiskPlan& plan, RiskRule& rule, std::unique_ptr<RiskPlanItem> line, const LineOptions& options);
  void PostLine(std::unique_ptr<RiskPlanItem> line, bool anyWindow = false);
  // Inside a pass: the rule's line would show what it showed when last built
  // and would not be posted (its last posted value is that, no repost flag).
  bool SkipsUnchanged(const RiskPlan& plan, RiskRule& rule, int variant);
  // The overnight half of CheckSummedRules.
  void CheckOvernightRules(RiskPlan& plan, double applyRate);
  // One adverse rule for a quote; true when both limits were passed, which ends the quote's call.
  bool EvaluateFluctuation(RiskPlan& plan, RiskRule& rule, const char* instrumentId, const char* productId,
                           const char* exchange, const DepthMarketData& quote);
  int64_t CountRuleVolume(const char* objectText, const char* instrumentId, bool longSide);
  template <typename Amount>
  int64_t SumProductSide(const char* productId, bool longSide, Amount amount);
  // The per-instrument rule refreshes: the instrument in the store, the plan
  // of the net value, each rule listed in the second grid and covering it.
  template <typename Evaluate>
  void RefreshInstrumentRules(const char* instrumentId, int32_t ruleType, double netValue,
                              const char* missingPlanLine, int missingPlanLevel, Evaluate evaluate);

  // The rule's value, computed once per open pass (variant: the overnight rules' after-close flag).
  template <typename Compute>
  double RuleValue(const RiskRule& rule, int variant, Compute compute);
  // The pass's position index, built at its first use.
  GroupCheckPass& PassIndex();
  std::unique_ptr<GroupCheckPass> m_pCheckPass;

  // The group sums of the instrument, each instrument summed once per call
  // (the cache lives for one call); m_InstrumentSums is left as the last
  // instrument asked for, as a walk that sums at every position leaves it.
  const GroupInstrumentSums& CachedInstrumentSums(std::map<std::string, GroupInstrumentSums>& cache,
                                                  const PositionInfo& position);
};

// The product groups of the fund accounts' group links, by group name: a group
// is made (and Init called) for a link of a non-zero group id and a non-empty
// name met first, and every account with a link of its name is appended.
class RealAccountManager;
std::map<std::string, std::unique_ptr<RealGroup>> BuildProductGroups(const RealAccountManager& accounts,
                                                                     Kelvo_Log* log, GroupFrame* frame,
                                                                     const char* shfx, const char* cffe,
                                                                     const char* night);
