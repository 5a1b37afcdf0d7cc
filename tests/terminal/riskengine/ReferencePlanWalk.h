#pragma once
// The quote-driven plan walk as the engine runs it when this copy was taken:
// every risk state with shares evaluates, for the quoted instrument, the
// single-instrument rules of types 5, 8 and 2 that select it and the summed
// rules of types 16 and 11, with type 21 inside the closing windows. It works
// on the engine's own risk states (their public fields, their accounts and
// the engine's plan store), so a reworked engine is measured against the
// values this walk records for the same inputs. The account model's figures
// (margins, market values per product, pools) are linked from the model.
//
// Kept apart on purpose: change it only when the walk's behaviour is meant
// to change.
#include <cstdint>
#include <string>
#include <vector>

class DataManager;
class PositionInfo;
class PoolManager;
class RiskPlan;
class RiskRule;
class VirtualAccountRisk;
class VirtualRiskPlanManager;
struct DepthMarketData;

namespace reference {

// One risk state's evaluation, over the state's own fields.
class AccountPlanWalk {
 public:
  explicit AccountPlanWalk(VirtualAccountRisk& risk) : r(risk) {}

  bool CheckRiskPlan(const char* instrumentId, const char* productId, const char* timeText,
                     const VirtualRiskPlanManager* store);

 private:
  struct PlanInForce {
    int32_t planId = 0;
    RiskPlan* plan = nullptr;
    double divisor = 0;
  };
  bool FindPlanInForce(const VirtualRiskPlanManager* store, const char* timeText, bool netValueTest,
                       PlanInForce& found) const;
  int ServerTime(char* text) const;
  bool CommonBase(int32_t ratioBase, double& base) const;
  void SetRuleValue(int32_t planId, int32_t ruleType, int32_t objectId, const char* code, double value,
                    int32_t level, int32_t valueControl);

  // Types 5, 8 and 2.
  void CheckSingleRules(int32_t planId, RiskPlan* plan, const char* instrumentId, const char* productId,
                        const VirtualRiskPlanManager* store, double divisor);
  void CheckPositionValueRules(const char* instrumentId, const VirtualRiskPlanManager* store);
  void EvaluatePositionValueRule(int32_t planId, RiskRule& rule, double divisor);
  double GetPositionValue(const RiskRule& rule) const;
  double GetPositionMargin(const RiskRule& rule) const;
  double GetExposureValue(const RiskRule& rule) const;

  // Types 16, 11 and 21.
  void CheckSumRules(int32_t planId, RiskPlan* plan, double divisor);
  void EvaluateSumRule(int32_t planId, RiskPlan& plan, RiskRule& rule, double divisor);
  bool IsAllCffex() const;
  bool IsCffexOnly() const;
  double GetProductExposureValue(const RiskRule& rule) const;
  double GetAccountExposureValue(const RiskRule& rule) const;
  double GetProductPositionValue(const RiskRule& rule) const;
  double GetAccountPositionValue() const;

  // Netted margins of type 21 (side 1 long, 2 short, 3 both).
  double GetScopeMargin(const char* code, int side, bool futures, bool options, bool includeBondFutures) const;
  double GetScopeOptionMargin(const char* code, int side) const;
  double GetPoolMargin(const PoolManager* pools, int poolId, int side, bool futures, bool options,
                       bool includeBondFutures) const;
  double GetAccountMargin(int side, bool futures, bool options, bool includeBondFutures) const;
  bool IsSmallerSide(const PositionInfo& position, int mode) const;
  std::string GetUnderlyingProduct(const PositionInfo& position) const;

  VirtualAccountRisk& r;
};

// Step 5 of the quote handler: CheckRiskPlan of every risk state with shares,
// in the order of the account ids (the engine's map order). accountIds are
// every id the engine may hold a risk state for.
void CheckAccountPlans(const DataManager& dm, const std::vector<std::string>& sortedAccountIds,
                       const char* instrumentId, const char* productId, const char* timeText);

}  // namespace reference
