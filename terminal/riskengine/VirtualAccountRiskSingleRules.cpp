// The single-instrument rules of an operation account (types 1, 2, 5 and 8):
// a rule's value is the figure of the worst instrument within its scope.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "PoolInfo.h"
#include "PoolManager.h"
#include "QuotedCodes.h"
#include "RiskPlan.h"
#include "VirtualAccount.h"
#include "VirtualAccountRisk.h"
#include "VirtualAccountRiskSteps.h"
#include "VirtualAccountRiskSummary.h"
#include "VirtualRiskPlanManager.h"

using namespace virtual_account_risk;

namespace {

using SingleScope = VirtualAccountRiskSummary::SingleScope;
using InstrumentGroup = VirtualAccountRiskSummary::InstrumentGroup;

// Codes compare byte for byte, so case counts; the account-wide figures of the summed rules accept
// "all" in either case instead.
bool Same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The positions a single-instrument rule takes; codes compare with case. A
// pool scope needs the pool.
SingleScope ScopeOf(const RiskRule& rule, const PoolInfo* pool) {
  SingleScope scope;
  // The scope points at the rule's own text instead of copying it, so it must not outlive the
  // rule.
  scope.code = rule.m_RiskObj;
  const auto objType = static_cast<RiskObjType>(rule.m_RiskObjType);
  if (objType == RiskObjType::Pool) {
    // SingleScope::Takes dereferences the pool without a test, so this kind may be set only when a
    // pool is given.
    if (pool != nullptr) scope.kind = SingleScope::Kind::Pool;
    scope.pool = pool;
  } else if (objType == RiskObjType::Instrument || objType == RiskObjType::Product) {
    // The text is tested before the object type: "all" first, then a listed exchange. An
    // instrument rule and a product rule that both name SHFE as a listed exchange therefore take
    // the same positions, and the object type matters only for any other code.
    if (Same(scope.code, "all")) {
      scope.kind = SingleScope::Kind::All;
    } else if (IsListedExchange(scope.code)) {
      scope.kind = SingleScope::Kind::Exchange;
    } else {
      scope.kind = objType == RiskObjType::Instrument ? SingleScope::Kind::Instrument : SingleScope::Kind::Product;
    }
  }
  return scope;
}

}  // namespace

// Gives the largest volume of a single instrument in the scope, not the sum of them: volumes of 3,
// 7 and 5 give 7. The search starts at 0, so an empty scope gives 0.
double VirtualAccountRisk::GetPositionVolume(const RiskRule& rule) const {
  if (Account == nullptr) return 0;
  const PoolInfo* pool = nullptr;
  if (static_cast<RiskObjType>(rule.m_RiskObjType) == RiskObjType::Pool) {
    // The pool's number is kept as text in the rule. Text that does not start with a number reads
    // as 0 and is looked up as pool 0.
    const int poolId = std::atoi(rule.m_RiskObj);
    pool = Pools != nullptr ? Pools->GetPool(poolId) : nullptr;
    if (pool == nullptr) {
      if (Log != nullptr) Log->Trace(1, "<Error> can't get poolinfo. [%d]", poolId);
      return 0;
    }
  }
  EvaluationScope evaluation(*this);
  double best = 0;
  Summary().ForEachInstrumentIn(ScopeOf(rule, pool), [&](const InstrumentGroup&, double volume, double) {
    if (volume > best) best = volume;
  });
  return best;
}

// Gives the largest market value of one instrument in the scope as an amount, even for a
// percentage rule; EvaluatePositionValueRule does the dividing. Pool rules have no such figure and
// give 0.
double VirtualAccountRisk::GetPositionValue(const RiskRule& rule) const {
  if (Account == nullptr || static_cast<RiskObjType>(rule.m_RiskObjType) == RiskObjType::Pool) return 0;
  EvaluationScope evaluation(*this);
  const VirtualAccountRiskSummary& summary = Summary();
  double best = 0;
  // Several checks in one evaluation can ask for the same rule, so the scan is made once and its
  // result kept in the summary. The kept figure is found by the rule's address and dropped by the
  // next Build.
  if (summary.FindPositionValue(rule, best)) return best;
  summary.ForEachInstrumentIn(ScopeOf(rule, nullptr), [&](const InstrumentGroup&, double, double marketValue) {
    if (marketValue > best) best = marketValue;
  });
  summary.KeepPositionValue(rule, best);
  return best;
}

// Types 5 and 8 take every position of an instrument within the scope.

double VirtualAccountRisk::GetPositionMargin(const RiskRule& rule) const {
  if (Account == nullptr || static_cast<RiskObjType>(rule.m_RiskObjType) == RiskObjType::Pool) return 0;
  // Value type 1 is the plain margin and 2 the margin over the rule's base; other value types give
  // 0.
  if (rule.m_ValueType != 1 && rule.m_ValueType != 2) return 0;
  double base = 0;
  // This base is tested against exactly 0, unlike the one in GetExposureValue. A negative base
  // passes, but turns a positive margin into a negative figure that never exceeds the starting 0.
  if (rule.m_ValueType == 2 && (!CommonBase(RatioBaseOf(rule), base) || base == 0)) return 0;
  EvaluationScope evaluation(*this);
  double best = 0;
  Summary().ForEachInstrumentIn(ScopeOf(rule, nullptr), [&](const InstrumentGroup& instrument, double, double) {
    // With a base of 200, margins of 20 and 30 become 0.1 and 0.15, and 0.15 is returned.
    double figure = instrument.margin;
    if (rule.m_ValueType == 2) figure /= base;
    if (figure > best) best = figure;
  });
  return best;
}

// Gives the net value, long less short, of the instrument whose net is largest in magnitude, with
// its sign kept. Nets of 60 and -80 give -80; on equal magnitudes the instrument visited first
// stays.
double VirtualAccountRisk::GetExposureValue(const RiskRule& rule) const {
  if (Account == nullptr || static_cast<RiskObjType>(rule.m_RiskObjType) == RiskObjType::Pool) return 0;
  double base = 1;
  // A base within the tolerance of 0 gives 0 for the whole rule, since dividing by it would blow
  // the figure up.
  if (rule.m_ValueType == 2 && (!CommonBase(RatioBaseOf(rule), base) || !OutsideTolerance(base))) return 0;
  EvaluationScope evaluation(*this);
  double best = 0;
  Summary().ForEachInstrumentIn(ScopeOf(rule, nullptr), [&](const InstrumentGroup& instrument, double, double) {
    double figure = instrument.longValue - instrument.shortValue;
    if (rule.m_ValueType == 2) figure /= base;
    if (std::fabs(figure) > std::fabs(best)) best = figure;
  });
  return best;
}

// The instrument and product only select which type 1 rules are checked. The value of a selected
// rule still covers its full scope, so a rule on "all" may report the volume of another
// instrument.
void VirtualAccountRisk::CheckPositionVolumeRules(const char* instrumentId, const char* productId,
                                                  const VirtualRiskPlanManager* store) {
  if (instrumentId == nullptr || instrumentId[0] == '\0') return;
  // Evaluation scopes nest: the check opens one here and each figure it asks for opens its own
  // inside it.
  EvaluationScope evaluation(*this);
  PlanInForce found;
  // A failed look-up ends the check without a message from here, while a look-up that succeeds
  // without a plan is logged below.
  if (!FindPlanInForce(store, nullptr, false, found)) return;
  if (found.plan == nullptr) {
    if (Log != nullptr) {
      Log->Trace(2, "<Warn> UpdateSumExposureMargin cann't find risk plan info. [%s][%d]", AccountID.c_str(),
                 found.planId);
    }
    return;
  }
  const char* product = productId != nullptr ? productId : "";
  for (auto& rule : *found.plan->GetRuleList(1)) {
    if (!rule->MatchScope(instrumentId, product)) continue;
    const double v = GetPositionVolume(*rule);
    // The level comes from the magnitude after DivideByDis, while the value stored below is the
    // one before it.
    const RuleCheckLevel level = rule->CheckLevel(std::fabs(DivideByDis(v, found.divisor)));
    rule->m_Value = v;
    SetRuleValue(found.planId, rule->m_RiskRuleType, rule->m_RiskObjID, rule->m_RiskObj, v,
                 static_cast<int32_t>(level), rule->m_ValueControl);
    // Cleared only once a matching rule has been checked, so a plan without one keeps its type 1
    // flag.
    ClearRepostFlag(*found.plan, 1);
  }
}

// Turns the amount into a ratio where the rule asks for it, then checks and stores it. A value of
// 500 on a net value of 2000 is stored as 0.25. The amount kept in the summary stays undivided, so
// a change of the base needs no new scan.
void VirtualAccountRisk::EvaluatePositionValueRule(int32_t planId, RiskRule& rule, double divisor) {
  double s = GetPositionValue(rule);
  if (rule.m_ValueType == 2) {
    switch (RatioBaseOf(rule)) {
      // A base of exactly 0 gives 0 here, which avoids an infinite or undefined ratio reaching the
      // level check.
      case 1: s = TotalNetValue != 0 ? s / TotalNetValue : 0; break;
      case 2: s = DynamicEquity != 0 ? s / DynamicEquity : 0; break;
      case 10: s = 0; break;
      default: break;  // checked undivided
    }
  }
  const RuleCheckLevel level = rule.CheckLevel(std::fabs(DivideByDis(s, divisor)));
  SetRuleValue(planId, rule.m_RiskRuleType, rule.m_RiskObjID, rule.m_RiskObj, s, static_cast<int32_t>(level),
               rule.m_ValueControl);
}

// Takes the product from the instrument's own record instead of from the caller, so an instrument
// that cannot be found ends the check before any plan is looked up.
void VirtualAccountRisk::CheckPositionValueRules(const char* instrumentId, const VirtualRiskPlanManager* store) {
  const InstrumentInfo* instrument = FindInstrument(instrumentId);
  if (instrument == nullptr) return;
  EvaluationScope evaluation(*this);
  PlanInForce found;
  if (!FindPlanInForce(store, nullptr, false, found) || found.plan == nullptr) return;
  for (auto& rule : *found.plan->GetRuleList(2)) {
    if (!rule->MatchScope(instrumentId, instrument->ProductID)) continue;
    EvaluatePositionValueRule(found.planId, *rule, found.divisor);
    ClearRepostFlag(*found.plan, 2);
  }
}

// Has the effect of CheckPositionValueRules on each held instrument in turn, but shares the plan
// look-up and evaluates a rule once.
void VirtualAccountRisk::CheckHeldPositionValueRules(const VirtualRiskPlanManager* store) {
  if (Account == nullptr) return;
  EvaluationScope evaluation(*this);
  const std::vector<InstrumentGroup>& held = Summary().Instruments();
  PlanInForce found;
  bool inForce = false;
  bool lookedUp = false;
  // A rule's value is the same for every instrument in its scope, so the
  // checks of the later instruments would store again what the first one
  // stored: each rule is evaluated at the first instrument it takes.
  std::vector<bool> evaluated;
  size_t evaluatedCount = 0;
  const RiskPlan* evaluatedPlan = nullptr;
  for (size_t place = 0; place < held.size(); ++place) {
    const char* instrumentId = held[place].id;
    const InstrumentInfo* instrument =
        Instruments != nullptr ? m_checkedInstruments.Find(*Instruments, place, instrumentId) : nullptr;
    // An unknown instrument is passed over before the plan look-up, as in CheckPositionValueRules.
    if (instrument == nullptr) continue;
    // The store's answer holds for the other instruments once memorised;
    // a look-up it could not memorise (and logged) is made for each, as
    // one check after the other would make it.
    const bool memorised = lookedUp && m_applyMemo.Holds();
    if (!memorised) {
      inForce = FindPlanInForce(store, nullptr, false, found) && found.plan != nullptr;
      lookedUp = true;
    }
    if (!inForce) continue;
    const auto& rules = *found.plan->GetRuleList(2);
    // The marks belong to one plan's rule list by position. If a repeated look-up brings another
    // plan or a list of another length, they no longer fit and all rules count as open again.
    if (found.plan != evaluatedPlan || evaluated.size() != rules.size()) {
      evaluatedPlan = found.plan;
      evaluated.assign(rules.size(), false);
      evaluatedCount = 0;
    }
    // Stopping early is right only with a memorised answer; without one, the remaining instruments
    // still need their own look-ups.
    if (memorised && evaluatedCount == rules.size()) break;
    for (size_t k = 0; k < rules.size(); ++k) {
      RiskRule& rule = *rules[k];
      if (evaluated[k] || !rule.MatchScope(instrumentId, instrument->ProductID)) continue;
      EvaluatePositionValueRule(found.planId, rule, found.divisor);
      ClearRepostFlag(*found.plan, 2);
      evaluated[k] = true;
      ++evaluatedCount;
    }
  }
}

// Checks one type 5 rule against the plan and divisor given by the caller.
void VirtualAccountRisk::EvaluateMarginRule(int32_t planId, RiskPlan& plan, RiskRule& rule, double divisor) {
  const double v = GetPositionMargin(rule);
  const double r = DivideByDis(v, divisor);
  // Without positive dynamic equity nothing is stored, so the rule's last stored value and the
  // repost flag stay as they were. The negated test also stops on a NaN.
  if (!(DynamicEquity > 0)) return;
  SetRuleValue(planId, rule.m_RiskRuleType, rule.m_RiskObjID, rule.m_RiskObj, v,
               static_cast<int32_t>(rule.CheckLevel(std::fabs(r))), rule.m_ValueControl);
  ClearRepostFlag(plan, 5);
}

// The level check gets the signed net value, not its magnitude, so a net short of 80 is checked as
// negative, unlike in the other single-instrument rules.
void VirtualAccountRisk::EvaluateExposureRule(int32_t planId, RiskPlan& plan, RiskRule& rule, double divisor) {
  const double v = GetExposureValue(rule);
  SetRuleValue(planId, rule.m_RiskRuleType, rule.m_RiskObjID, rule.m_RiskObj, v,
               static_cast<int32_t>(rule.CheckLevel(DivideByDis(v, divisor))), rule.m_ValueControl);
  ClearRepostFlag(plan, 8);
}

// Types 5 and 8 run on the caller's plan and divisor. Type 2 looks up its plan itself and may
// therefore use a different one.
void VirtualAccountRisk::CheckSingleRules(int32_t planId, RiskPlan* plan, const char* instrumentId,
                                          const char* productId, const VirtualRiskPlanManager* store,
                                          double divisor) {
  if (Account == nullptr || plan == nullptr) return;
  EvaluationScope evaluation(*this);
  const char* instrument = instrumentId != nullptr ? instrumentId : "";
  const char* product = productId != nullptr ? productId : "";
  for (auto& rule : *plan->GetRuleList(5)) {
    if (rule->MatchScope(instrument, product)) EvaluateMarginRule(planId, *plan, *rule, divisor);
  }
  for (auto& rule : *plan->GetRuleList(8)) {
    if (rule->MatchScope(instrument, product)) EvaluateExposureRule(planId, *plan, *rule, divisor);
  }
  CheckPositionValueRules(instrumentId, store);
}

// Serves many quoted codes in one pass: the loops run over the rules, not the codes, so a rule
// whose scope covers several of them is evaluated once instead of once per code.
void VirtualAccountRisk::CheckQuotedSingleRules(int32_t planId, RiskPlan& plan, const QuotedCodes& quoted,
                                                const VirtualRiskPlanManager* store, double divisor) {
  if (Account == nullptr || quoted.Empty()) return;
  EvaluationScope evaluation(*this);
  for (auto& rule : *plan.GetRuleList(5)) {
    if (quoted.Selects(*rule)) EvaluateMarginRule(planId, plan, *rule, divisor);
  }
  for (auto& rule : *plan.GetRuleList(8)) {
    if (quoted.Selects(*rule)) EvaluateExposureRule(planId, plan, *rule, divisor);
  }
  // Type 2 goes by the plan of the server time, as on a quote.
  PlanInForce found;
  if (!FindPlanInForce(store, nullptr, false, found) || found.plan == nullptr) return;
  for (auto& rule : *found.plan->GetRuleList(2)) {
    if (!quoted.Selects(*rule)) continue;
    EvaluatePositionValueRule(found.planId, *rule, found.divisor);
    ClearRepostFlag(*found.plan, 2);
  }
}
