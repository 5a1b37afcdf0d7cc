// The summed and overnight rules of an operation account (types 11, 14, 16,
// 19, 21 and 25): figures of a product, an exchange, a pool or the whole
// account, and the closing windows in which the overnight margin is measured.
#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "Kelvo_Log.h"
#include "RiskPlan.h"
#include "VirtualAccount.h"
#include "VirtualAccountRisk.h"
#include "VirtualAccountRiskSteps.h"
#include "VirtualRiskPlanManager.h"

using namespace virtual_account_risk;

namespace {

bool IsAll(const char* code) { return strcasecmp(code, "all") == 0; }

bool OnExchange(const PositionInfo& p, const char* exchangeId) {
  return p.Instrument != nullptr && std::strcmp(p.Instrument->ExchangeID, exchangeId) == 0;
}

bool IsFuturesPosition(const PositionInfo& p) { return p.Instrument != nullptr && p.Instrument->IsFutures(); }

}  // namespace

bool VirtualAccountRisk::HasFuturesClass(const RiskRule& rule) {
  return std::strchr(ClassTextOf(rule), '1') != nullptr;
}

bool VirtualAccountRisk::HasOptionClass(const RiskRule& rule) {
  return std::strchr(ClassTextOf(rule), '2') != nullptr;
}

bool VirtualAccountRisk::IsAllCffex() const {
  if (Account == nullptr) return true;
  for (const auto& p : Account->positions) {
    if (p->Instrument != nullptr && std::strcmp(p->Instrument->ExchangeID, "CFFEX") != 0) return false;
  }
  return true;
}

double VirtualAccountRisk::GetProductExposureValue(const RiskRule& rule) const {
  if (Account == nullptr || !HasFuturesClass(rule)) return 0;
  const char* code = rule.m_RiskObj;
  const bool all = IsAll(code);
  if (!all && !IsListedExchange(code)) {
    double longValue = 0;
    double shortValue = 0;
    return Account->GetProductNetValue(code, longValue, shortValue);
  }
  std::map<std::string, double> netByProduct;
  for (const auto& p : Account->positions) {
    if (!IsFuturesPosition(*p) || (!all && !OnExchange(*p, code))) continue;
    if (p->Direction == '0') {
      netByProduct[p->ProductID] += p->MarketValue;
    } else if (p->Direction == '1') {
      netByProduct[p->ProductID] -= p->MarketValue;
    }
  }
  double best = 0;
  for (const auto& [product, net] : netByProduct) {
    if (std::trunc(std::fabs(net)) > std::trunc(std::fabs(best))) best = net;
  }
  return best;
}

double VirtualAccountRisk::GetAccountExposureValue(const RiskRule& rule) const {
  if (Account == nullptr || !HasFuturesClass(rule)) return 0;
  double longValue = 0;
  double shortValue = 0;
  return Account->GetFuturesNetValue(longValue, shortValue);
}

double VirtualAccountRisk::GetProductPositionValue(const RiskRule& rule) const {
  if (Account == nullptr) return 0;
  const char* code = rule.m_RiskObj;
  const bool all = IsAll(code);
  if (!all && !IsListedExchange(code)) return Account->GetMarketValueByProduct(code);
  std::map<std::string, double> byProduct;
  for (const auto& p : Account->positions) {
    if (all || OnExchange(*p, code)) byProduct[p->ProductID] += p->MarketValue;
  }
  double best = 0;
  for (const auto& [product, value] : byProduct) {
    if (value > best) best = value;
  }
  return best;
}

double VirtualAccountRisk::GetAccountPositionValue(const RiskRule& /*rule*/) const {
  return Account != nullptr ? Account->GetTotalMarketValue() : 0;
}

double VirtualAccountRisk::GetAbsExposureValue() const {
  if (Account == nullptr) return 0;
  std::map<std::string, double> byProduct;
  Account->CollectProductNetValues(byProduct);
  double sum = 0;
  for (const auto& [product, net] : byProduct) {
    if (Log != nullptr) {
      Log->Trace(4, "<Debug>[0x%08x][GROUP][%s] Product[%s] MaketValue",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(this) & 0xffffffffu), AccountID.c_str(),
                 product.c_str());
    }
    sum += std::fabs(net);
  }
  return sum;
}

double VirtualAccountRisk::GetAbsExposureMargin() const {
  if (Account == nullptr) return 0;
  std::map<std::string, double> byProduct;
  Account->CollectProductNetMargins(byProduct);
  double sum = 0;
  for (const auto& [product, net] : byProduct) sum += std::fabs(net);
  return sum;
}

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

  const bool percentage = type == 25 ? rule.m_ValueType != 1 : rule.m_ValueType == 2;
  double s = v;
  bool formed = true;
  if (percentage) {
    if ((type == 14 || type == 21) && ratioBase == 4) {
      SubordinatedCapital = TotalNetValue - (Account != nullptr ? Account->priorityFund : 0);
    }
    double base = 0;
    formed = false;
    switch (ratioBase) {
      case 1: base = TotalNetValue; formed = true; break;
      case 2: base = DynamicEquity; formed = true; break;
      case 4: base = SubordinatedCapital; formed = type == 14 || type == 21; break;
      case 11: base = PreNetValue; formed = type != 25; break;
      default: break;
    }
    if (formed) {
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
  if (formed || type == 25) {
    const double r = DivideByDis(s, divisor);
    level = static_cast<int32_t>(rule.CheckLevel(type == 16 ? r : std::fabs(r)));
  }
  SetRuleValue(planId, type, rule.m_RiskObjID, rule.m_RiskObj, s, level, rule.m_ValueControl);
  if (type != 25) rule.m_Level = level;
  if (type == 14 || type == 19 || type == 21 || type == 25) rule.m_Value = s;
  if (type != 16 || percentage) ClearRepostFlag(plan, type);
}

void VirtualAccountRisk::CheckSumRules(int32_t planId, RiskPlan* plan, const VirtualRiskPlanManager* /*store*/,
                                       double divisor) {
  if (plan == nullptr) return;
  for (auto& rule : *plan->GetRuleList(16)) EvaluateSumRule(planId, *plan, *rule, divisor);
  for (auto& rule : *plan->GetRuleList(11)) EvaluateSumRule(planId, *plan, *rule, divisor);
  char text[16];
  const int now = ServerTime(text);
  const bool closing = (IsWithinWindow(now, ShfxStart, ShfxEnd) && !IsAllCffex()) ||
                       IsWithinWindow(now, CffeStart, CffeEnd) || IsWithinWindow(now, NightStart, NightEnd);
  if (!closing) return;
  if (Log != nullptr) {
    Log->Trace(4, "<Debug> UpdateOvernightValue,Time:%d:%02d:%02d", now / 10000, now / 100 % 100, now % 100);
  }
  for (auto& rule : *plan->GetRuleList(21)) EvaluateSumRule(planId, *plan, *rule, divisor);
}

void VirtualAccountRisk::CheckPositionMarginRules(const VirtualRiskPlanManager* store) {
  PlanInForce found;
  if (!FindPlanInForce(store, nullptr, true, found) || found.plan == nullptr) return;
  for (auto& rule : *found.plan->GetRuleList(14)) EvaluateSumRule(found.planId, *found.plan, *rule, found.divisor);
}

void VirtualAccountRisk::CheckAbsExposureValueRules(const VirtualRiskPlanManager* store) {
  PlanInForce found;
  if (!FindPlanInForce(store, nullptr, true, found)) return;
  if (found.plan == nullptr) {
    if (Log != nullptr) {
      Log->Trace(1, "<Error> cann't find risk paln info. [%s][%d]", AccountID.c_str(), found.planId);
    }
    return;
  }
  for (auto& rule : *found.plan->GetRuleList(19)) EvaluateSumRule(found.planId, *found.plan, *rule, found.divisor);
}

void VirtualAccountRisk::UpdateSumExposureMargin(const VirtualRiskPlanManager* store) {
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
