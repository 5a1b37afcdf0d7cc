#pragma once
// The risk state of one operation account: the money figures that select the
// account's plan and serve as ratio bases, the plan in force, the configured
// closing windows and the rule values the plan view shows. It evaluates the
// rules of the plan in force when money, positions, plans or quotes change
// and records the outcome in its rule values and in the rules themselves;
// single-instrument rules live in VirtualAccountRiskSingleRules.cpp, summed
// and overnight rules in VirtualAccountRiskSumRules.cpp, netted margins in
// VirtualAccountRiskMargins.cpp. Each evaluation sums the account's positions
// once (VirtualAccountRiskSummary) and every rule takes its figure from there.
//
// Every evaluation divides by the Dis of the account's own band record in
// force at that moment, not by the divisor stamped on the rule when the plan
// was built: a plan is shared by accounts whose records carry their own Dis.
//
// Data manager thread only; no locks.
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ApplyInfoMemo.h"
#include "Kelvo_String.h"
#include "StoredInstrumentMemo.h"
#include "VirtualRuleValue.h"
#include "VirtualRuleValueIndex.h"

class InstrumentInfo;
class InstrumentManager;
class Kelvo_Log;
class PoolManager;
class PositionInfo;
class PublicData;
class QuotedCodes;
class RiskPlan;
class RiskRule;
class VirtualAccount;
class VirtualAccountRiskServices;
class VirtualAccountRiskSummary;
class VirtualNetValue2RiskPlan;
class VirtualRiskPlanManager;
struct DepthMarketData;

class VirtualAccountRisk {
 public:
  using RuleValueList = std::vector<std::unique_ptr<VirtualRuleValue>>;

  // The hhmmss from which only CFFEX positions count as closing.
  static constexpr int32_t kCffexOnlyStart = 150500;

  VirtualAccountRisk();
  ~VirtualAccountRisk();
  VirtualAccountRisk(const VirtualAccountRisk&) = delete;
  VirtualAccountRisk& operator=(const VirtualAccountRisk&) = delete;

  // None is owned.
  void Init(Kelvo_Log* log, PoolManager* pools, PublicData* sharedData, InstrumentManager* instruments,
            VirtualAccountRiskServices* services);
  // Three "hh:mm:ss-hh:mm:ss" texts: the SHFX, CFFE and Night windows.
  void SetSessionTimes(const char* shfx, const char* cffe, const char* night);

  // The store's band record in force for the account at the time of day
  // ("hh:mm:ss"), through the account's memo of the look-up.
  const VirtualNetValue2RiskPlan* FindApplyInfo(const char* timeText, const VirtualRiskPlanManager* store) const;
  // Brings CurPlanId up to the plan of NetValue at the time of day ("hh:mm:ss").
  void UpdatePlanByNetValue(const char* timeText, const VirtualRiskPlanManager* store);
  // The quote-driven evaluation of types 5, 8, 2, 16, 11 and 21; false only
  // when the plan of the net value is missing from the store. The quote is
  // not read and may be null.
  bool CheckRiskPlan(const char* instrumentId, const char* productId, const char* timeText,
                     const DepthMarketData* quote, const VirtualRiskPlanManager* store);
  // What the next quotes would record when nothing but the account's own
  // figures or the time has changed: the summed rules once, and types 5, 8
  // and 2 for every rule that some instrument quoted so far selects; nothing
  // before the first quote. False as CheckRiskPlan.
  bool EvaluatePlan(const char* timeText, const VirtualRiskPlanManager* store, const QuotedCodes& quoted);

  // Single-instrument rules.
  void CheckPositionVolumeRules(const char* instrumentId, const char* productId, const VirtualRiskPlanManager* store);
  void CheckPositionValueRules(const char* instrumentId, const VirtualRiskPlanManager* store);
  // CheckPositionValueRules for every instrument of the linked account's
  // positions, in the order of their first positions, in one evaluation.
  void CheckHeldPositionValueRules(const VirtualRiskPlanManager* store);
  void CheckSingleRules(int32_t planId, RiskPlan* plan, const char* instrumentId, const char* productId,
                        const VirtualRiskPlanManager* store, double divisor);
  // Types 5, 8 and 2 on every rule the quotes so far select.
  void CheckQuotedSingleRules(int32_t planId, RiskPlan& plan, const QuotedCodes& quoted,
                              const VirtualRiskPlanManager* store, double divisor);
  double GetPositionVolume(const RiskRule& rule) const;
  double GetPositionValue(const RiskRule& rule) const;
  double GetPositionMargin(const RiskRule& rule) const;
  double GetExposureValue(const RiskRule& rule) const;

  // Summed and overnight rules.
  void CheckSumRules(int32_t planId, RiskPlan* plan, const VirtualRiskPlanManager* store, double divisor);
  void CheckPositionMarginRules(const VirtualRiskPlanManager* store);
  void CheckAbsExposureValueRules(const VirtualRiskPlanManager* store);
  void UpdateSumExposureMargin(const VirtualRiskPlanManager* store);
  // Whether every position whose instrument is known is on CFFEX (true without positions).
  bool IsAllCffex() const;
  // Whether the server time lies in [kCffexOnlyStart, CffeEnd].
  bool IsCffexOnly() const;
  static bool HasFuturesClass(const RiskRule& rule);
  static bool HasOptionClass(const RiskRule& rule);
  double GetProductExposureValue(const RiskRule& rule) const;
  double GetAccountExposureValue(const RiskRule& rule) const;
  double GetProductPositionValue(const RiskRule& rule) const;
  double GetAccountPositionValue(const RiskRule& rule) const;
  double GetAbsExposureValue() const;
  double GetAbsExposureMargin() const;

  // Netted margins (side 1 long, 2 short, 3 both).
  double GetScopeMargin(const char* code, int side, bool futures, bool options, bool includeBondFutures) const;
  double GetScopeOptionMargin(const char* code, int side) const;
  double GetPoolMargin(const PoolManager* pools, int poolId, int side, bool futures, bool options,
                       bool includeBondFutures) const;
  double GetPoolOptionMargin(const PoolManager* pools, int poolId, int side) const;
  double GetAccountMargin(int side, bool futures, bool options, bool includeBondFutures) const;
  double GetAccountOptionMargin(int side) const;
  // Mode 1: the smaller side of an instrument pair (the long side on equal
  // margins). Mode 2: the strictly smaller side of the position's product;
  // equal sums make neither side the smaller.
  bool IsSmallerSide(const PositionInfo& position, int mode) const;
  // The product of the option's underlying instrument; "" when either is unknown.
  std::string GetUnderlyingProduct(const PositionInfo& position) const;

  // One evaluation: every check and measurement opens one, and the
  // outermost holds the account's summary until it ends, so that the rules
  // of one evaluation share it. A caller may hold one around several checks
  // of the account between which its positions and the instrument store do
  // not change. The summary comes from this thread's spares.
  class EvaluationScope {
   public:
    explicit EvaluationScope(const VirtualAccountRisk& risk);
    ~EvaluationScope();
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

   private:
    const VirtualAccountRisk& m_risk;
    std::unique_ptr<VirtualAccountRiskSummary> m_held;  // null when an enclosing scope holds one
  };

  // Records one rule value; nothing without a linked account.
  void SetRuleValue(int32_t planId, int32_t ruleType, int32_t objectId, const char* code, double value,
                    int32_t level, int32_t valueControl);

  const RuleValueList& GetRuleValues() const { return RuleValues; }
  const char* GetAccountID() const { return AccountID.c_str(); }
  double GetNetValue() const { return NetValue; }
  double GetShares() const { return Shares; }
  int32_t GetCurPlanId() const { return CurPlanId; }
  int32_t GetPrevPlanId() const { return PrevPlanId; }

  Kelvo_String AccountID;
  double Shares = 0;
  double TotalNetValue = 0;        // ratio base 1
  double NetValue = 0;             // unit net value; selects the plan
  double SubordinatedCapital = 0;  // ratio base 4, computed by the margin rules that use it
  double DynamicEquity = 0;        // ratio base 2
  double PreNetValue = 0;          // ratio base 11
  PoolManager* Pools = nullptr;
  Kelvo_Log* Log = nullptr;
  uint8_t BandsAnswered = 0;
  int32_t PrevPlanId = 0;
  int32_t CurPlanId = 0;
  uint8_t BandsRequested = 0;
  InstrumentManager* Instruments = nullptr;
  VirtualAccount* Account = nullptr;
  PublicData* SharedData = nullptr;
  int32_t ShfxStart = 0;
  int32_t ShfxEnd = 0;
  int32_t CffeStart = 0;
  int32_t CffeEnd = 0;
  int32_t NightStart = 0;
  int32_t NightEnd = 0;
  int32_t CffexOnlyStart = kCffexOnlyStart;
  RuleValueList RuleValues;

 private:
  // The plan in force as one evaluation found it.
  struct PlanInForce {
    const VirtualNetValue2RiskPlan* record = nullptr;
    int32_t planId = 0;
    RiskPlan* plan = nullptr;
    double divisor = 0;
  };
  // Steps 1 to 4 of the plan lookup; false when no record is in force, or,
  // with the net-value test, when NetValue is not above 1e-6.
  bool FindPlanInForce(const VirtualRiskPlanManager* store, const char* timeText, bool netValueTest,
                       PlanInForce& found) const;
  // The server time of the shared-data copy as "hh:mm:ss" and hhmmss.
  int ServerTime(char* text) const;
  InstrumentInfo* FindInstrument(const char* instrumentId) const;
  // Bases 1, 2 and 11; false for any other code.
  bool CommonBase(int32_t ratioBase, double& base) const;

  void EvaluatePositionValueRule(int32_t planId, RiskRule& rule, double divisor);
  void EvaluateMarginRule(int32_t planId, RiskPlan& plan, RiskRule& rule, double divisor);
  void EvaluateExposureRule(int32_t planId, RiskPlan& plan, RiskRule& rule, double divisor);
  void EvaluateSumRule(int32_t planId, RiskPlan& plan, RiskRule& rule, double divisor);

  // The evaluation's summary of Account (which must be linked), built on
  // first use; with margins, its second stage too. Within an EvaluationScope.
  const VirtualAccountRiskSummary& Summary() const;
  const VirtualAccountRiskSummary& MarginSummary() const;

  VirtualAccountRiskServices* m_pServices = nullptr;

  // The server time last converted: every evaluation asks for it, some
  // steps more than once, and the conversion to local time is costly.
  // Converted again whenever the shared data or its time differs.
  struct ServerClock {
    const PublicData* source = nullptr;
    time_t time = 0;
    int hhmmss = 0;
    char text[16] = {};
  };
  mutable ServerClock m_serverClock;
  // The band lists' answer for this account, while its key holds.
  mutable ApplyInfoMemo m_applyMemo;
  // The summary of the evaluation under way; null between evaluations.
  mutable VirtualAccountRiskSummary* m_summary = nullptr;
  // What the account's instrument store answered its summaries, and what
  // Instruments answered the position-value checks of the held instruments.
  mutable StoredInstrumentMemo m_storedInstruments;
  mutable StoredInstrumentMemo m_checkedInstruments;
  // RuleValues by key.
  VirtualRuleValueIndex m_ruleValueIndex;
};

// Whether hhmmss lies within [start, end]; a window whose start is later than
// its end runs over midnight.
bool IsWithinWindow(int32_t hhmmss, int32_t start, int32_t end);
// r: the value over the divisor, 0 when the divisor is exactly 0.
inline double DivideByDis(double value, double divisor) { return divisor == 0 ? 0 : value / divisor; }
