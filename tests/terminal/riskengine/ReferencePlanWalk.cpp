/*
 * Works out the risk rules of accounts by plain passes over their positions and stores a value and
 * a level for each rule it evaluates. CheckAccountPlans starts a walk per account, and
 * CheckRiskPlan finds the plan in force for the time and net value, then runs the
 * single-instrument rules before the summed ones. A rule's figure is turned into a ratio if the
 * rule asks for one, and is divided by the band record's Dis only to find the level. The walk also
 * changes state outside the stored values: the plan's repost flags and, for summed rules, the rule
 * objects themselves.
 */
#include "ReferencePlanWalk.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "CommonHelpers.h"
#include "DataManager.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "PoolInfo.h"
#include "PoolManager.h"
#include "ProductFamilies.h"
#include "PublicData.h"
#include "RiskPlan.h"
#include "RiskRule.h"
#include "VirtualAccount.h"
#include "VirtualAccountRisk.h"
#include "VirtualNetValue2RiskPlan.h"
#include "VirtualRiskPlanManager.h"
#include "VirtualRuleValue.h"

namespace reference {
namespace {

// A net value must be above this for a plan to be looked up when the caller asks for the net value
// test.
constexpr double kNetValueFloor = 0.000001;
// A base this close to zero, on either side, counts as zero, so no ratio is formed from it.
constexpr double kBaseTolerance = 0.00001;

using SumMap = std::map<std::string, double>;

// Negative bases are accepted: -0.5 passes, while 0.00001 itself does not.
bool OutsideTolerance(double base) { return base > kBaseTolerance || base < -kBaseTolerance; }
void ClearRepostFlag(RiskPlan& plan, int32_t ruleType) {
  // The index is negative for a rule type that has no repost flag, and writing through it would
  // land outside the array.
  const int flag = RiskPlan::RepostFlagIndex(ruleType);
  if (flag >= 0) plan.m_RepostFlags[flag] = 0;
}
int32_t RatioBaseOf(const RiskRule& rule) { return rule.GetCheckedRatioBase(); }
const char* ClassTextOf(const RiskRule& rule) { return rule.GetCheckedClassText(); }
// The class text is searched for single characters, so a text of "12" makes a rule cover both
// futures and options.
bool HasFuturesClass(const RiskRule& rule) { return std::strchr(ClassTextOf(rule), '1') != nullptr; }
bool HasOptionClass(const RiskRule& rule) { return std::strchr(ClassTextOf(rule), '2') != nullptr; }
// A zero divisor yields 0 instead of infinity, so the level is then judged at zero.
double DivideByDis(double value, double divisor) { return divisor == 0 ? 0 : value / divisor; }
// Both ends count as inside. A start later than the end wraps past midnight: for 210000 to 23000,
// both 223000 and 10000 are inside and 120000 is not.
bool WithinWindow(int32_t hhmmss, int32_t start, int32_t end) {
  if (start <= end) return hhmmss >= start && hhmmss <= end;
  return hhmmss >= start || hhmmss <= end;
}

// Case matters here but not in IsAll: the single-instrument scope takes only a lower-case "all",
// while the summed rules also take "ALL".
bool Same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
bool IsAll(const char* code) { return strcasecmp(code, "all") == 0; }
bool IsLong(const PositionInfo& p) { return p.Direction == '0'; }
bool IsShort(const PositionInfo& p) { return p.Direction == '1'; }
double MarginOf(const PositionInfo& p) { return p.Margin + p.HedgeMargin; }
// A position without an instrument is on no exchange, so exchange scopes leave it out.
bool OnExchange(const PositionInfo& p, const char* exchangeId) {
  return p.Instrument != nullptr && std::strcmp(p.Instrument->ExchangeID, exchangeId) == 0;
}
bool IsFuturesPosition(const PositionInfo& p) { return p.Instrument != nullptr && p.Instrument->IsFutures(); }
bool IsCloseTodayCode(const char* code) {
  return strcasecmp(code, "SHFE") == 0 || strcasecmp(code, "CFFEX") == 0 || strcasecmp(code, "INE") == 0;
}

template <class Take>
void ForEachInSingleScope(const VirtualAccount& account, const RiskRule& rule, Take take) {
  const char* code = rule.m_RiskObj;
  const auto objType = static_cast<RiskObjType>(rule.m_RiskObjType);
  if (objType != RiskObjType::Instrument && objType != RiskObjType::Product) return;
  const bool all = Same(code, "all");
  const bool exchange = !all && IsListedExchange(code);
  for (const auto& p : account.positions) {
    bool taken;
    if (all) {
      taken = true;
    } else if (exchange) {
      taken = p->Instrument != nullptr && Same(p->Instrument->ExchangeID, code);
    } else {
      taken = Same(objType == RiskObjType::Instrument ? p->InstrumentID : p->ProductID, code);
    }
    if (taken) take(*p);
  }
}

// The zeros are placeholders for the caller to fill. Long and short positions in one instrument
// give a single entry, because emplace ignores a key that is already there.
SumMap InstrumentsInScope(const VirtualAccount& account, const RiskRule& rule) {
  SumMap ids;
  ForEachInSingleScope(account, rule, [&](const PositionInfo& p) { ids.emplace(p.InstrumentID, 0.0); });
  return ids;
}

double Largest(const SumMap& figures) {
  // Starting at zero means that an empty map, or one with only negative figures, gives 0.
  double best = 0;
  for (const auto& [id, figure] : figures) {
    if (figure > best) best = figure;
  }
  return best;
}

// Keeps the larger of the two sides per key: long 500 and short 300 give 500, and a key held on
// one side only keeps that side's sum. Keys already in target are not overwritten.
void MergeLargerSide(SumMap& target, const SumMap& longSums, const SumMap& shortSums) {
  for (const auto& [key, longSum] : longSums) {
    const auto shortAt = shortSums.find(key);
    const double merged = shortAt == shortSums.end() ? longSum : (longSum > shortAt->second ? longSum : shortAt->second);
    target.emplace(key, merged);
  }
  for (const auto& [key, shortSum] : shortSums) target.emplace(key, shortSum);
}

}  // namespace

// The frame.

int AccountPlanWalk::ServerTime(char* text) const {
  int hhmmss = 0;
  text[0] = '\0';
  if (r.SharedData != nullptr) r.SharedData->GetServerTime(text, hhmmss);
  return hhmmss;
}

// For any other code it returns false and leaves base untouched, so callers must not use base
// then.
bool AccountPlanWalk::CommonBase(int32_t ratioBase, double& base) const {
  switch (ratioBase) {
    case 1: base = r.TotalNetValue; return true;
    case 2: base = r.DynamicEquity; return true;
    case 11: base = r.PreNetValue; return true;
    default: return false;
  }
}

// True means a band record was found, not that its plan exists: found.plan can still be null and
// callers have to test it.
bool AccountPlanWalk::FindPlanInForce(const VirtualRiskPlanManager* store, const char* timeText, bool netValueTest,
                                      PlanInForce& found) const {
  if (store == nullptr) return false;
  char serverTime[16];
  if (timeText == nullptr) {
    ServerTime(serverTime);
    timeText = serverTime;
  }
  const VirtualNetValue2RiskPlan* record = store->GetAccountApplyInfo(r.AccountID.c_str(), timeText);
  if (record == nullptr) return false;
  // Written as a negated comparison so that a net value that is not a number is refused too.
  if (netValueTest && !(r.NetValue > kNetValueFloor)) return false;
  found.planId = record->GetPlanIdByNetValue(r.NetValue);
  found.plan = store->GetRiskPlan(found.planId);
  found.divisor = record->Dis;
  return true;
}

void AccountPlanWalk::SetRuleValue(int32_t planId, int32_t ruleType, int32_t objectId, const char* code,
                                   double value, int32_t level, int32_t valueControl) {
  // Without an account nothing is stored, even though the figures above it come out as 0.
  if (r.Account == nullptr) return;
  VirtualRuleValue::Store(r.RuleValues, r.AccountID.c_str(), planId, ruleType, objectId, code, value, level,
                          valueControl);
}

// Returns false only when a band record applies but the store has no plan under its id. A missing
// time, no record or a net value at the floor counts as nothing to check and returns true.
bool AccountPlanWalk::CheckRiskPlan(const char* instrumentId, const char* productId, const char* timeText,
                                    const VirtualRiskPlanManager* store) {
  PlanInForce found;
  // The null test comes first because FindPlanInForce would replace a null time with the server
  // time.
  if (timeText == nullptr || !FindPlanInForce(store, timeText, true, found)) return true;
  if (found.plan == nullptr) return false;
  CheckSingleRules(found.planId, found.plan, instrumentId, productId, store, found.divisor);
  CheckSumRules(found.planId, found.plan, found.divisor);
  return true;
}

// Single-instrument rules.

double AccountPlanWalk::GetPositionValue(const RiskRule& rule) const {
  if (r.Account == nullptr || static_cast<RiskObjType>(rule.m_RiskObjType) == RiskObjType::Pool) return 0;
  SumMap values;
  ForEachInSingleScope(*r.Account, rule, [&](const PositionInfo& p) { values[p.InstrumentID] += p.MarketValue; });
  return Largest(values);
}

double AccountPlanWalk::GetPositionMargin(const RiskRule& rule) const {
  if (r.Account == nullptr || static_cast<RiskObjType>(rule.m_RiskObjType) == RiskObjType::Pool) return 0;
  if (rule.m_ValueType != 1 && rule.m_ValueType != 2) return 0;
  double base = 0;
  // A ratio rule with an unknown or zero base ends here with 0, which also keeps the division
  // below from dividing by zero.
  if (rule.m_ValueType == 2 && (!CommonBase(RatioBaseOf(rule), base) || base == 0)) return 0;
  SumMap margins = InstrumentsInScope(*r.Account, rule);
  for (auto& [id, figure] : margins) {
    // The scope supplies only the ids; the margin comes from the account's own netting per
    // instrument and is not summed from the visited positions.
    figure = r.Account->GetMarginByInstrument(id.c_str());
    if (rule.m_ValueType == 2) figure /= base;
  }
  return Largest(margins);
}

// Returns the net value that is largest in size with its sign kept: nets of 300 and -500 give
// -500. The sign matters because CheckSingleRules passes it on to CheckLevel.
double AccountPlanWalk::GetExposureValue(const RiskRule& rule) const {
  if (r.Account == nullptr || static_cast<RiskObjType>(rule.m_RiskObjType) == RiskObjType::Pool) return 0;
  double base = 1;
  if (rule.m_ValueType == 2 && (!CommonBase(RatioBaseOf(rule), base) || !OutsideTolerance(base))) return 0;
  double best = 0;
  for (const auto& [id, unused] : InstrumentsInScope(*r.Account, rule)) {
    double figure = r.Account->GetLongMarketValue(id.c_str()) - r.Account->GetShortMarketValue(id.c_str());
    if (rule.m_ValueType == 2) figure /= base;
    if (std::fabs(figure) > std::fabs(best)) best = figure;
  }
  return best;
}

void AccountPlanWalk::EvaluatePositionValueRule(int32_t planId, RiskRule& rule, double divisor) {
  double s = GetPositionValue(rule);
  if (rule.m_ValueType == 2) {
    switch (RatioBaseOf(rule)) {
      case 1: s = r.TotalNetValue != 0 ? s / r.TotalNetValue : 0; break;
      case 2: s = r.DynamicEquity != 0 ? s / r.DynamicEquity : 0; break;
      case 10: s = 0; break;
      default: break;
    }
  }
  // The level uses the divided figure but the stored value does not: 240000 on a net value of
  // 300000 is stored as 0.8, and with a divisor of 2 the level is judged at 0.4.
  const RuleCheckLevel level = rule.CheckLevel(std::fabs(DivideByDis(s, divisor)));
  SetRuleValue(planId, rule.m_RiskRuleType, rule.m_RiskObjID, rule.m_RiskObj, s, static_cast<int32_t>(level),
               rule.m_ValueControl);
}

// Can be called on its own for a quote, since it needs only an instrument id and the store. An
// instrument that is not found means no rule is evaluated.
void AccountPlanWalk::CheckPositionValueRules(const char* instrumentId, const VirtualRiskPlanManager* store) {
  const InstrumentInfo* instrument =
      r.Instruments != nullptr && instrumentId != nullptr ? r.Instruments->FindInstrument(instrumentId) : nullptr;
  if (instrument == nullptr) return;
  PlanInForce found;
  // Looks the plan up again by the server time and without the net value floor, so it need not be
  // the plan that CheckSingleRules was given.
  if (!FindPlanInForce(store, nullptr, false, found) || found.plan == nullptr) return;
  for (auto& rule : *found.plan->GetRuleList(2)) {
    if (!rule->MatchScope(instrumentId, instrument->ProductID)) continue;
    EvaluatePositionValueRule(found.planId, *rule, found.divisor);
    ClearRepostFlag(*found.plan, 2);
  }
}

void AccountPlanWalk::CheckSingleRules(int32_t planId, RiskPlan* plan, const char* instrumentId,
                                       const char* productId, const VirtualRiskPlanManager* store, double divisor) {
  if (r.Account == nullptr || plan == nullptr) return;
  // Null ids become empty texts because MatchScope is handed both of them for each rule.
  const char* instrument = instrumentId != nullptr ? instrumentId : "";
  const char* product = productId != nullptr ? productId : "";
  for (auto& rule : *plan->GetRuleList(5)) {
    if (!rule->MatchScope(instrument, product)) continue;
    const double v = GetPositionMargin(*rule);
    const double rv = DivideByDis(v, divisor);
    // Without positive equity the rule is passed over completely: no new value is stored and the
    // repost flag stays as it was.
    if (!(r.DynamicEquity > 0)) continue;
    SetRuleValue(planId, rule->m_RiskRuleType, rule->m_RiskObjID, rule->m_RiskObj, v,
                 static_cast<int32_t>(rule->CheckLevel(std::fabs(rv))), rule->m_ValueControl);
    ClearRepostFlag(*plan, 5);
  }
  for (auto& rule : *plan->GetRuleList(8)) {
    if (!rule->MatchScope(instrument, product)) continue;
    const double v = GetExposureValue(*rule);
    // No fabs here, unlike the margin rules above, so a net short exposure reaches CheckLevel as a
    // negative number.
    SetRuleValue(planId, rule->m_RiskRuleType, rule->m_RiskObjID, rule->m_RiskObj, v,
                 static_cast<int32_t>(rule->CheckLevel(DivideByDis(v, divisor))), rule->m_ValueControl);
    ClearRepostFlag(*plan, 8);
  }
  CheckPositionValueRules(instrumentId, store);
}

// Summed and overnight rules.

bool AccountPlanWalk::IsAllCffex() const {
  if (r.Account == nullptr) return true;
  for (const auto& p : r.Account->positions) {
    if (p->Instrument != nullptr && std::strcmp(p->Instrument->ExchangeID, "CFFEX") != 0) return false;
  }
  return true;
}

// The answer is used as the switch that lets bond futures into the overnight margins, so they
// count only inside this window.
bool AccountPlanWalk::IsCffexOnly() const {
  char text[16];
  return WithinWindow(ServerTime(text), r.CffexOnlyStart, r.CffeEnd);
}

double AccountPlanWalk::GetProductExposureValue(const RiskRule& rule) const {
  if (r.Account == nullptr || !HasFuturesClass(rule)) return 0;
  const char* code = rule.m_RiskObj;
  const bool all = IsAll(code);
  if (!all && !IsListedExchange(code)) {
    double longValue = 0;
    double shortValue = 0;
    // The two side values are required by the call but not used; only the returned net matters.
    return r.Account->GetProductNetValue(code, longValue, shortValue);
  }
  SumMap netByProduct;
  for (const auto& p : r.Account->positions) {
    if (!IsFuturesPosition(*p) || (!all && !OnExchange(*p, code))) continue;
    if (p->Direction == '0') {
      netByProduct[p->ProductID] += p->MarketValue;
    } else if (p->Direction == '1') {
      netByProduct[p->ProductID] -= p->MarketValue;
    }
  }
  double best = 0;
  for (const auto& [product, net] : netByProduct) {
    // Compares whole units, so 500.9 and -500.2 tie and the product that sorts first is kept. A
    // net smaller than 1 in size never replaces the starting 0.
    if (std::trunc(std::fabs(net)) > std::trunc(std::fabs(best))) best = net;
  }
  return best;
}

double AccountPlanWalk::GetAccountExposureValue(const RiskRule& rule) const {
  if (r.Account == nullptr || !HasFuturesClass(rule)) return 0;
  double longValue = 0;
  double shortValue = 0;
  return r.Account->GetFuturesNetValue(longValue, shortValue);
}

// There is no class test here, so options count along with futures. With "all", a position without
// an instrument counts too; with an exchange code it does not.
double AccountPlanWalk::GetProductPositionValue(const RiskRule& rule) const {
  if (r.Account == nullptr) return 0;
  const char* code = rule.m_RiskObj;
  const bool all = IsAll(code);
  if (!all && !IsListedExchange(code)) return r.Account->GetMarketValueByProduct(code);
  SumMap byProduct;
  for (const auto& p : r.Account->positions) {
    if (all || OnExchange(*p, code)) byProduct[p->ProductID] += p->MarketValue;
  }
  double best = 0;
  for (const auto& [product, value] : byProduct) {
    if (value > best) best = value;
  }
  return best;
}

double AccountPlanWalk::GetAccountPositionValue() const {
  return r.Account != nullptr ? r.Account->GetTotalMarketValue() : 0;
}

void AccountPlanWalk::EvaluateSumRule(int32_t planId, RiskPlan& plan, RiskRule& rule, double divisor) {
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
      // Object types other than product and account give 0, which is still stored as the rule's
      // value.
      v = product ? GetProductExposureValue(rule) : account ? GetAccountExposureValue(rule) : 0;
      break;
    case 11:
      v = product ? GetProductPositionValue(rule) : account ? GetAccountPositionValue() : 0;
      break;
    case 21: {
      // Read once so that whichever scope applies below uses the same answer.
      const bool cffexOnly = IsCffexOnly();
      if (product) v = GetScopeMargin(rule.m_RiskObj, 3, futures, options, cffexOnly);
      if (pool) v = GetPoolMargin(r.Pools, std::atoi(rule.m_RiskObj), 3, futures, options, cffexOnly);
      if (account) v = GetAccountMargin(3, futures, options, cffexOnly);
      break;
    }
    default:
      // Leaves before anything is stored, so an unhandled rule type changes neither the values nor
      // the rule.
      return;
  }

  const bool percentage = rule.m_ValueType == 2;
  double s = v;
  bool formed = true;
  if (percentage) {
    if (type == 21 && ratioBase == 4) {
      // Refreshed right before it serves as the base: a total net value of 1000000 with a priority
      // fund of 600000 leaves 400000. The new figure stays in the risk state afterwards.
      r.SubordinatedCapital = r.TotalNetValue - (r.Account != nullptr ? r.Account->priorityFund : 0);
    }
    double base = 0;
    formed = false;
    switch (ratioBase) {
      case 1: base = r.TotalNetValue; formed = true; break;
      case 2: base = r.DynamicEquity; formed = true; break;
      // This base forms a ratio for type 21 only; for types 11 and 16 the result is value 0 and
      // level 0.
      case 4: base = r.SubordinatedCapital; formed = type == 21; break;
      case 11: base = r.PreNetValue; formed = true; break;
      default: break;
    }
    // Has to come before the division, so that a base near zero stores 0 rather than a huge ratio.
    if (formed) formed = OutsideTolerance(base);
    s = formed ? v / base : 0;
  }
  int32_t level = 0;
  if (formed) {
    const double rv = DivideByDis(s, divisor);
    // Type 16 keeps its sign, so long and short exposure can reach different levels; the other
    // types are judged by size alone.
    level = static_cast<int32_t>(rule.CheckLevel(type == 16 ? rv : std::fabs(rv)));
  }
  SetRuleValue(planId, type, rule.m_RiskObjID, rule.m_RiskObj, s, level, rule.m_ValueControl);
  // The rule object belongs to the plan, and accounts on the same plan share it. These fields
  // therefore hold the result of the account evaluated last, while the stored rule values are kept
  // under the account id.
  rule.m_Level = level;
  if (type == 21) rule.m_Value = s;
  // A type 16 rule on a plain amount leaves the repost flag as it is.
  if (type != 16 || percentage) ClearRepostFlag(plan, type);
}

void AccountPlanWalk::CheckSumRules(int32_t planId, RiskPlan* plan, double divisor) {
  if (plan == nullptr) return;
  for (auto& rule : *plan->GetRuleList(16)) EvaluateSumRule(planId, *plan, *rule, divisor);
  for (auto& rule : *plan->GetRuleList(11)) EvaluateSumRule(planId, *plan, *rule, divisor);
  char text[16];
  const int now = ServerTime(text);
  // The first window also needs a position away from CFFEX; the other two open by time alone.
  const bool closing = (WithinWindow(now, r.ShfxStart, r.ShfxEnd) && !IsAllCffex()) ||
                       WithinWindow(now, r.CffeStart, r.CffeEnd) || WithinWindow(now, r.NightStart, r.NightEnd);
  // Outside the windows the overnight rules are not evaluated, so no new values are stored for
  // them.
  if (!closing) return;
  if (r.Log != nullptr) {
    // Splits the hhmmss number: 145930 gives 14, 59 and 30.
    r.Log->Trace(4, "<Debug> UpdateOvernightValue,Time:%d:%02d:%02d", now / 10000, now / 100 % 100, now % 100);
  }
  for (auto& rule : *plan->GetRuleList(21)) EvaluateSumRule(planId, *plan, *rule, divisor);
}

// Netted margins.

std::string AccountPlanWalk::GetUnderlyingProduct(const PositionInfo& position) const {
  return r.Account != nullptr ? r.Account->GetUnderlyingKey(position) : std::string();
}

// Mode 1 leaves the decision to the account. Mode 2 compares the margins of both sides of the
// position's product: with 300 long and 500 short, the long positions are the smaller side. Other
// modes answer false.
bool AccountPlanWalk::IsSmallerSide(const PositionInfo& position, int mode) const {
  if (r.Account == nullptr) return false;
  if (mode == 1) return r.Account->IsSmallerSide(position, 1);
  if (mode != 2) return false;
  const char opposite = IsLong(position) ? '1' : '0';
  bool otherSideHeld = false;
  double longSum = 0;
  double shortSum = 0;
  for (const auto& p : r.Account->positions) {
    if (std::strcmp(p->ProductID, position.ProductID) != 0) continue;
    if (IsLong(*p)) longSum += MarginOf(*p);
    if (IsShort(*p)) shortSum += MarginOf(*p);
    if (p->Direction == opposite) otherSideHeld = true;
  }
  // Without an opposite position there is nothing to net against, so the position must stay
  // counted.
  if (!otherSideHeld) return false;
  // Strict comparisons, so with equal sums neither side is the smaller one and both remain
  // counted.
  return IsLong(position) ? longSum < shortSum : shortSum < longSum;
}

// Side 1 takes long positions, side 2 short ones and side 3 both with netting. For "all" or an
// exchange the result is the largest product's margin, not a total.
double AccountPlanWalk::GetScopeMargin(const char* code, int side, bool futures, bool options,
                                       bool includeBondFutures) const {
  const double optionPart = options ? GetScopeOptionMargin(code, side) : 0;
  // An options-only rule ends here; the option part is worked out first so that both paths can use
  // it.
  if (!futures) return optionPart;
  if (r.Account == nullptr || code == nullptr) return 0;
  auto bondExcluded = [&](const PositionInfo& p) { return !includeBondFutures && IsBondFuturesProduct(p.ProductID); };
  // CZCE positions are netted by mode 1 and INE positions by mode 2, so each exchange needs its
  // own test.
  auto nettedAway = [&](const PositionInfo& p) {
    return (OnExchange(p, "CZCE") && IsSmallerSide(p, 1)) || (OnExchange(p, "INE") && IsSmallerSide(p, 2));
  };
  const auto& positions = r.Account->positions;
  SumMap sums;
  if (IsAll(code)) {
    if (side == 1 || side == 2) {
      for (const auto& p : positions) {
        if (p->Instrument == nullptr || !p->Instrument->IsFutures() || bondExcluded(*p)) continue;
        if (side == 1 ? IsLong(*p) : IsShort(*p)) sums[p->ProductID] += MarginOf(*p);
      }
    } else if (side == 3) {
      // First pass, positions without CloseTodayExchange: both sides add up within a product,
      // except the smaller side on CZCE.
      for (const auto& p : positions) {
        if (p->Instrument == nullptr || !p->Instrument->IsFutures() || p->CloseTodayExchange || bondExcluded(*p)) continue;
        if (OnExchange(*p, "CZCE") && IsSmallerSide(*p, 1)) continue;
        sums[p->ProductID] += MarginOf(*p);
      }
      // Second pass, positions with CloseTodayExchange: the sides are summed apart because only
      // the larger one counts.
      SumMap longSums;
      SumMap shortSums;
      for (const auto& p : positions) {
        if (p->Instrument == nullptr || !p->Instrument->IsFutures() || !p->CloseTodayExchange || bondExcluded(*p)) continue;
        if (OnExchange(*p, "INE") && IsSmallerSide(*p, 2)) continue;
        if (IsLong(*p)) longSums[p->ProductID] += MarginOf(*p);
        if (IsShort(*p)) shortSums[p->ProductID] += MarginOf(*p);
      }
      MergeLargerSide(sums, longSums, shortSums);
    }
    // The two parts are maxima of their own, so the futures figure and the option figure may come
    // from different products.
    return Largest(sums) + optionPart;
  }
  if (IsListedExchange(code)) {
    SumMap longSums;
    SumMap shortSums;
    for (const auto& p : positions) {
      if (p->Instrument == nullptr || !p->Instrument->IsFutures() || !OnExchange(*p, code)) continue;
      if (side == 1 || side == 2) {
        if (bondExcluded(*p)) continue;
        if (side == 1 ? IsLong(*p) : IsShort(*p)) sums[p->ProductID] += MarginOf(*p);
      } else if (IsCloseTodayCode(code)) {
        if (IsLong(*p)) longSums[p->ProductID] += MarginOf(*p);
        if (IsShort(*p)) shortSums[p->ProductID] += MarginOf(*p);
      } else if (!nettedAway(*p)) {
        sums[p->ProductID] += MarginOf(*p);
      }
    }
    // Has an effect only for side 3 on a close-today exchange. In the other cases both side maps
    // are empty and sums is already complete.
    MergeLargerSide(sums, longSums, shortSums);
    return Largest(sums) + optionPart;
  }
  return r.Account->GetProductFuturesMargin(code, 1, side) + optionPart;
}

// Follows the same scopes as GetScopeMargin but groups by underlying key, so options on the same
// underlying add up together.
double AccountPlanWalk::GetScopeOptionMargin(const char* code, int side) const {
  if (r.Account == nullptr || code == nullptr) return 0;
  auto nettedAway = [&](const PositionInfo& p) {
    return (OnExchange(p, "CZCE") && IsSmallerSide(p, 1)) || (OnExchange(p, "INE") && IsSmallerSide(p, 2));
  };
  // Every instrument that is not a future counts as an option here; a position without an
  // instrument is neither.
  auto isOption = [](const PositionInfo& p) { return p.Instrument != nullptr && !p.Instrument->IsFutures(); };
  const auto& positions = r.Account->positions;
  SumMap sums;
  if (IsAll(code)) {
    if (side == 1 || side == 2) {
      for (const auto& p : positions) {
        if (isOption(*p) && (side == 1 ? IsLong(*p) : IsShort(*p))) sums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      }
    } else if (side == 3) {
      for (const auto& p : positions) {
        if (isOption(*p) && !p->CloseTodayExchange && !nettedAway(*p)) sums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      }
      SumMap longSums;
      SumMap shortSums;
      for (const auto& p : positions) {
        // The smaller INE side is dropped before the sides are summed, so for such a product only
        // one side is left to merge, unless the two are equal.
        if (!isOption(*p) || !p->CloseTodayExchange || nettedAway(*p)) continue;
        if (IsLong(*p)) longSums[GetUnderlyingProduct(*p)] += MarginOf(*p);
        if (IsShort(*p)) shortSums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      }
      MergeLargerSide(sums, longSums, shortSums);
    }
    return Largest(sums);
  }
  if (IsListedExchange(code)) {
    SumMap longSums;
    SumMap shortSums;
    for (const auto& p : positions) {
      if (!isOption(*p) || !OnExchange(*p, code)) continue;
      if (side == 1 || side == 2) {
        if (side == 1 ? IsLong(*p) : IsShort(*p)) sums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      } else if (IsCloseTodayCode(code)) {
        if (IsLong(*p)) longSums[GetUnderlyingProduct(*p)] += MarginOf(*p);
        if (IsShort(*p)) shortSums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      } else if (!nettedAway(*p)) {
        sums[GetUnderlyingProduct(*p)] += MarginOf(*p);
      }
    }
    // On a close-today exchange the two sides offset each other: 500 long and 300 short give 200,
    // where the branch for "all" would keep the larger side.
    for (const auto& [key, longSum] : longSums) {
      const auto shortAt = shortSums.find(key);
      sums[key] = shortAt == shortSums.end() ? longSum : std::fabs(longSum - shortAt->second);
    }
    // Adds only the keys without a long sum; emplace leaves the differences set above alone.
    for (const auto& [key, shortSum] : shortSums) sums.emplace(key, shortSum);
    return Largest(sums);
  }
  return r.Account->GetProductOptionMargin(code, 1, side);
}

double AccountPlanWalk::GetPoolMargin(const PoolManager* pools, int poolId, int side, bool futures, bool options,
                                      bool includeBondFutures) const {
  // Zero without an account or pools, so an options-only rule then returns 0 through the line
  // below.
  const double optionPart =
      options && r.Account != nullptr && pools != nullptr ? r.Account->GetPoolOptionMargin(*pools, poolId, 1, side) : 0;
  if (!futures) return optionPart;
  if (r.Account == nullptr || pools == nullptr) return 0;
  return r.Account->GetPoolFuturesMargin(*pools, poolId, 1, side, includeBondFutures) + optionPart;
}

double AccountPlanWalk::GetAccountMargin(int side, bool futures, bool options, bool includeBondFutures) const {
  const double optionPart = options && r.Account != nullptr ? r.Account->GetOptionMargin(side) : 0;
  if (!futures) return optionPart;
  if (r.Account == nullptr) return 0;
  // Both sides with bond futures included is answered by the account's own margin figure, and the
  // option part is not added to it.
  if (side == 3 && includeBondFutures) return r.Account->margin;
  return r.Account->GetFuturesMargin(side, includeBondFutures) + optionPart;
}

// The order of the ids matters for accounts on the same plan, since the shared rule objects end up
// with the last account's level and value.
void CheckAccountPlans(const DataManager& dm, const std::vector<std::string>& sortedAccountIds,
                       const char* instrumentId, const char* productId, const char* timeText) {
  for (const std::string& id : sortedAccountIds) {
    VirtualAccountRisk* risk = dm.FindRiskState(id.c_str());
    // Accounts without a risk state or with zero shares are passed over, so nothing new is stored
    // for them.
    if (risk != nullptr && risk->Shares != 0)
      AccountPlanWalk(*risk).CheckRiskPlan(instrumentId, productId, timeText, dm.GetPlanStore());
  }
}

}  // namespace reference
