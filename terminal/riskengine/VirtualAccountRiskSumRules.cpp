// The summed and overnight rules of an operation account (types 11, 14, 16,
// 19, 21 and 25): figures of a product, an exchange, a pool or the whole
// account, and the closing windows in which the overnight margin is measured.
#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "Kelvo_Log.h"
#include "RiskPlan.h"
#include "VirtualAccount.h"
#include "VirtualAccountRisk.h"
#include "VirtualAccountRiskSteps.h"
#include "VirtualAccountRiskSummary.h"
#include "VirtualRiskPlanManager.h"

using namespace virtual_account_risk;

namespace {

using ProductGroup = VirtualAccountRiskSummary::ProductGroup;
using ScopeSums = VirtualAccountRiskSummary::ScopeSums;

// Any case of "all" is accepted here, unlike in the scopes of the single-instrument rules.
bool IsAll(const char* code) { return strcasecmp(code, "all") == 0; }

}  // namespace

// The class text is a set of digits: "1" selects futures, "2" options, and a text such as "12"
// both.
bool VirtualAccountRisk::HasFuturesClass(const RiskRule& rule) {
  return std::strchr(ClassTextOf(rule), '1') != nullptr;
}

bool VirtualAccountRisk::HasOptionClass(const RiskRule& rule) {
  return std::strchr(ClassTextOf(rule), '2') != nullptr;
}

// Without an account the answer is true, which keeps the SHFE window of CheckSumRules shut.
bool VirtualAccountRisk::IsAllCffex() const {
  if (Account == nullptr) return true;
  EvaluationScope evaluation(*this);
  return Summary().AllCffex();
}

// Gives a signed net value: of the named product, or of the product with the largest magnitude on
// an exchange or in the whole account. A rule without the futures class gives 0.
double VirtualAccountRisk::GetProductExposureValue(const RiskRule& rule) const {
  if (Account == nullptr || !HasFuturesClass(rule)) return 0;
  const char* code = rule.m_RiskObj;
  const bool all = IsAll(code);
  EvaluationScope evaluation(*this);
  const VirtualAccountRiskSummary& summary = MarginSummary();
  // A named product uses the sums of positions that the instrument store knows as futures. The
  // search below uses futuresNet instead, which goes by the instrument each position links to, so
  // the two can differ when store and link disagree.
  if (!all && !IsListedExchange(code)) {
    const ProductGroup* product = summary.FindProduct(code);
    return product != nullptr ? product->storedLongValue - product->storedShortValue : 0;
  }
  // Magnitudes compared as whole amounts; the first product keeps a tie.
  double best = 0;
  summary.ForEachProductOn(all ? nullptr : code, [&](const ProductGroup&, const ScopeSums& sums) {
    // Nets of 100.7 and -100.2 both count as 100 here, so whichever product comes first is kept,
    // with its fraction.
    if (std::trunc(std::fabs(sums.futuresNet)) > std::trunc(std::fabs(best))) best = sums.futuresNet;
  });
  return best;
}

double VirtualAccountRisk::GetAccountExposureValue(const RiskRule& rule) const {
  if (Account == nullptr || !HasFuturesClass(rule)) return 0;
  EvaluationScope evaluation(*this);
  const VirtualAccountRiskSummary& summary = MarginSummary();
  // Only this branch asks the account model, so that its log entries still appear; the two sums it
  // fills are not needed. With every instrument known, the sums already made in the summary are
  // used.
  if (summary.UnknownToStore() > 0) {
    // The account model names each instrument it does not know in the log.
    double longValue = 0;
    double shortValue = 0;
    return Account->GetFuturesNetValue(longValue, shortValue);
  }
  return summary.StoredFuturesLongValue() - summary.StoredFuturesShortValue();
}

// A named product gives its own market value, or 0 if not held; an exchange or "all" gives the
// largest value of one product, not their total.
double VirtualAccountRisk::GetProductPositionValue(const RiskRule& rule) const {
  if (Account == nullptr) return 0;
  const char* code = rule.m_RiskObj;
  const bool all = IsAll(code);
  EvaluationScope evaluation(*this);
  const VirtualAccountRiskSummary& summary = MarginSummary();
  if (!all && !IsListedExchange(code)) {
    const ProductGroup* product = summary.FindProduct(code);
    return product != nullptr ? product->sums.marketValue : 0;
  }
  double best = 0;
  summary.ForEachProductOn(all ? nullptr : code, [&](const ProductGroup&, const ScopeSums& sums) {
    if (sums.marketValue > best) best = sums.marketValue;
  });
  return best;
}

// Unlike the product figure this is a total over all positions, futures and options alike.
double VirtualAccountRisk::GetAccountPositionValue(const RiskRule& /*rule*/) const {
  if (Account == nullptr) return 0;
  EvaluationScope evaluation(*this);
  return MarginSummary().TotalMarketValue();
}

// Long and short offset each other within a product but not between products: nets of 300 and -200
// give 500. Products without a counted futures position are left out and not logged.
double VirtualAccountRisk::GetAbsExposureValue() const {
  if (Account == nullptr) return 0;
  EvaluationScope evaluation(*this);
  double sum = 0;
  MarginSummary().ForEachProductOn(nullptr, [&](const ProductGroup& product, const ScopeSums&) {
    if (!product.netValue.held) return;
    if (Log != nullptr) {
      Log->Trace(4, "<Debug>[0x%08x][GROUP][%s] Product[%s] MaketValue",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(this) & 0xffffffffu), AccountID.c_str(),
                 product.id);
    }
    sum += std::fabs(product.netValue.sum);
  });
  return sum;
}

// Same summing as GetAbsExposureValue, but over margins, in which options take part too.
double VirtualAccountRisk::GetAbsExposureMargin() const {
  if (Account == nullptr) return 0;
  EvaluationScope evaluation(*this);
  double sum = 0;
  MarginSummary().ForEachProductOn(nullptr, [&](const ProductGroup& product, const ScopeSums&) {
    if (product.netMargin.held) sum += std::fabs(product.netMargin.sum);
  });
  return sum;
}

// Runs in three steps: measure the figure for the type and object, divide it by the base if it is
// a percentage, then check and store it. An object type that the rule type does not measure gives
// 0 and is still stored; an unlisted rule type returns without storing anything.
void VirtualAccountRisk::EvaluateSumRule(int32_t planId, RiskPlan& plan, RiskRule& rule, double divisor) {
  const int32_t type = rule.m_RiskRuleType;
  const auto objType = static_cast<RiskObjType>(rule.m_RiskObjType);
  const bool product = objType == RiskObjType::Product;
  const bool pool = objType == RiskObjType::Pool;
  const bool account = objType == RiskObjType::Account;
  const bool futures = HasFuturesClass(rule);
  const bool options = HasOptionClass(rule);
  const int32_t ratioBase = RatioBaseOf(rule);

  double v = 0;
  switch (type) {
    case 16:
      v = product ? GetProductExposureValue(rule) : account ? GetAccountExposureValue(rule) : 0;
      break;
    case 11:
      v = product ? GetProductPositionValue(rule) : account ? GetAccountPositionValue(rule) : 0;
      break;
    case 14: {
      // Type 14 measures the side named by the rule and leaves options out; type 21 below has the
      // side fixed at 3 and includes options when the class text selects them.
      const int side = DirTypeOf(rule);
      if (product) v = GetScopeMargin(rule.m_RiskObj, side, futures, false, true);
      if (pool) v = GetPoolMargin(Pools, std::atoi(rule.m_RiskObj), side, futures, false, IsCffexOnly());
      if (account) v = GetAccountMargin(side, futures, false, true);
      break;
    }
    case 19:
      v = account && futures ? GetAbsExposureValue() : 0;
      break;
    case 21: {
      const bool cffexOnly = IsCffexOnly();
      if (product) v = GetScopeMargin(rule.m_RiskObj, 3, futures, options, cffexOnly);
      if (pool) v = GetPoolMargin(Pools, std::atoi(rule.m_RiskObj), 3, futures, options, cffexOnly);
      if (account) v = GetAccountMargin(3, futures, options, cffexOnly);
      break;
    }
    case 25:
      v = account ? GetAbsExposureMargin() : 0;
      break;
    default:
      return;
  }

  // For type 25 every value type but 1 is a percentage; for the others only 2 is.
  const bool percentage = type == 25 ? rule.m_ValueType != 1 : rule.m_ValueType == 2;
  double s = v;
  bool formed = true;
  if (percentage) {
    // Brought up to date just before use, because it follows the net value: 1000 less a priority
    // fund of 600 leaves 400 as the base.
    if ((type == 14 || type == 21) && ratioBase == 4) {
      SubordinatedCapital = TotalNetValue - (Account != nullptr ? Account->priorityFund : 0);
    }
    double base = 0;
    // Each type accepts its own set of bases. Base 4 serves only types 14 and 21, base 11 all but
    // type 25, and an unlisted base leaves the ratio unformed.
    formed = false;
    switch (ratioBase) {
      case 1: base = TotalNetValue; formed = true; break;
      case 2: base = DynamicEquity; formed = true; break;
      case 4: base = SubordinatedCapital; formed = type == 14 || type == 21; break;
      case 11: base = PreNetValue; formed = type != 25; break;
      default: break;
    }
    if (formed) {
      // How close to 0 a base may come depends on the type. Type 25 needs a positive base above
      // the tolerance, and type 14 takes any nonzero one except with base 11. A base of 0.000005
      // therefore divides for type 14 with base 1, but not for type 11.
      if (type == 25) {
        formed = base > kBaseTolerance;
      } else if (type == 14 && ratioBase != 11) {
        formed = base != 0;
      } else {
        formed = OutsideTolerance(base);
      }
    }
    s = formed ? v / base : 0;
  }
  int32_t level = 0;
  // An unformed ratio is stored as 0 with level 0 and no check. Type 25 is the exception: its 0
  // still goes through CheckLevel.
  if (formed || type == 25) {
    const double r = DivideByDis(s, divisor);
    // Type 16 is checked with its sign, so net long and net short can reach different levels; the
    // others go by magnitude.
    level = static_cast<int32_t>(rule.CheckLevel(type == 16 ? r : std::fabs(r)));
  }
  SetRuleValue(planId, type, rule.m_RiskObjID, rule.m_RiskObj, s, level, rule.m_ValueControl);
  // The rule's own copies are kept by type: type 25 leaves m_Level alone, and types 11 and 16
  // leave m_Value alone.
  if (type != 25) rule.m_Level = level;
  if (type == 14 || type == 19 || type == 21 || type == 25) rule.m_Value = s;
  // A type 16 rule on a plain amount leaves the repost flag standing.
  if (type != 16 || percentage) ClearRepostFlag(plan, type);
}

// Types 16 and 11 are checked on every call, type 21 only while one of the closing windows is
// open.
void VirtualAccountRisk::CheckSumRules(int32_t planId, RiskPlan* plan, const VirtualRiskPlanManager* /*store*/,
                                       double divisor) {
  if (plan == nullptr) return;
  EvaluationScope evaluation(*this);
  for (auto& rule : *plan->GetRuleList(16)) EvaluateSumRule(planId, *plan, *rule, divisor);
  for (auto& rule : *plan->GetRuleList(11)) EvaluateSumRule(planId, *plan, *rule, divisor);
  char text[16];
  const int now = ServerTime(text);
  // The SHFE window does not count for an account that holds CFFEX positions only; the other two
  // windows open for any account.
  const bool closing = (IsWithinWindow(now, ShfxStart, ShfxEnd) && !IsAllCffex()) ||
                       IsWithinWindow(now, CffeStart, CffeEnd) || IsWithinWindow(now, NightStart, NightEnd);
  if (!closing) return;
  if (Log != nullptr) {
    // The time is one number of hours, minutes and seconds: 145930 splits into 14, 59 and 30.
    Log->Trace(4, "<Debug> UpdateOvernightValue,Time:%d:%02d:%02d", now / 10000, now / 100 % 100, now % 100);
  }
  for (auto& rule : *plan->GetRuleList(21)) EvaluateSumRule(planId, *plan, *rule, divisor);
}

void VirtualAccountRisk::CheckPositionMarginRules(const VirtualRiskPlanManager* store) {
  EvaluationScope evaluation(*this);
  PlanInForce found;
  if (!FindPlanInForce(store, nullptr, true, found) || found.plan == nullptr) return;
  for (auto& rule : *found.plan->GetRuleList(14)) EvaluateSumRule(found.planId, *found.plan, *rule, found.divisor);
}

void VirtualAccountRisk::CheckAbsExposureValueRules(const VirtualRiskPlanManager* store) {
  EvaluationScope evaluation(*this);
  PlanInForce found;
  // A failed look-up ends the check quietly; only a successful one without a plan is reported.
  if (!FindPlanInForce(store, nullptr, true, found)) return;
  if (found.plan == nullptr) {
    if (Log != nullptr) {
      Log->Trace(1, "<Error> cann't find risk paln info. [%s][%d]", AccountID.c_str(), found.planId);
    }
    return;
  }
  for (auto& rule : *found.plan->GetRuleList(19)) EvaluateSumRule(found.planId, *found.plan, *rule, found.divisor);
}

// Checks the type 25 rules, which measure the absolute net margins summed by GetAbsExposureMargin.
void VirtualAccountRisk::UpdateSumExposureMargin(const VirtualRiskPlanManager* store) {
  EvaluationScope evaluation(*this);
  PlanInForce found;
  if (!FindPlanInForce(store, nullptr, false, found)) return;
  if (found.plan == nullptr) {
    if (Log != nullptr) {
      Log->Trace(1, "<Error> UpdateSumExposureMargin cann't find risk plan info. [%s][%d]", AccountID.c_str(),
                 found.planId);
    }
    return;
  }
  for (auto& rule : *found.plan->GetRuleList(25)) EvaluateSumRule(found.planId, *found.plan, *rule, found.divisor);
}
