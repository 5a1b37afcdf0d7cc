// The rule checks that the product-group view runs on money pushes, position
// changes and per-instrument refreshes, and the product net margin totals.
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "GroupCheckPass.h"
#include "GroupFrame.h"
#include "GroupRiskPlanManager.h"
#include "GroupRuleSteps.h"
#include "InstrumentInfo.h"
#include "Kelvo_Log.h"
#include "NetValue2RiskPlan.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "RiskPlan.h"
#include "RiskPlanItem.h"
#include "RiskRule.h"

using namespace group_rules;

namespace {

// These formats take the group name and then the plan id, in the order FindCheckPlan passes them
// to Trace. A new text must keep %s before %d.
constexpr const char* kNoPlan = "<Error> cann't find risk plan info. [%s][%d]";
constexpr const char* kNoPlanAbsExposure = "<Error> cann't find risk paln info. [%s][%d]";
constexpr const char* kNoPlanSumMargin = "<Error> UpdateSumExposureMargin cann't find risk plan info. [%s][%d]";
constexpr const char* kNoPlanInstrument = "<Warn> UpdateSumExposureMargin cann't find risk plan info. [%s][%d]";
constexpr const char* kNoPlanPositionValue = "<Warn> UpdateInstrumentPosValue cann't find risk plan info. [%s][%d]";

// Rejects negative divisors as well as those near zero, while Usable below accepts a clearly
// negative one: -0.5 fails here and passes there.
bool AboveMicro(double amount) { return amount > 0.00001; }
bool Usable(double amount) { return amount > 0.00001 || amount < -0.00001; }

}  // namespace

// Goes from the server time to the apply record, from the record and net value to a plan id, and
// from the id to the plan. Only a missing plan is logged; the other failures return quietly. The
// out value is complete only when the result is true, since a failed lookup leaves a null plan and
// no apply rate.
bool RealGroup::FindCheckPlan(double netValue, const char* missingPlanLine, int missingPlanLevel, CheckPlan& out) {
  if (m_pPublicData == nullptr || m_pMainFrame == nullptr) return false;
  char timeText[16] = {};
  // The buffer is zeroed first and holds 16 characters, so the time text with its end mark has to
  // fit in that.
  m_pPublicData->GetServerTimeText(timeText);
  const NetValue2RiskPlan* record = FindApplyRecord(timeText);
  if (record == nullptr) return false;
  const int32_t planId = record->GetPlanIdByNetValue(netValue);
  out.plan = m_pMainFrame->GetGroupView()->GetPlanStore()->GetRiskPlan(planId);
  if (out.plan == nullptr) {
    if (m_pLog != nullptr) m_pLog->Trace(missingPlanLevel, missingPlanLine, m_strGroupName.c_str(), planId);
    return false;
  }
  out.applyRate = record->Dis;
  return true;
}

// Shared frame of the per-instrument checks: it finds the plan, filters the rules of one type and
// hands each remaining rule to evaluate with the plan and its apply rate. The instrument only
// decides which rules are refreshed; evaluate then computes over the rule's whole object, so one
// changed instrument can refresh an "all" rule.
template <typename Evaluate>
void RealGroup::RefreshInstrumentRules(const char* instrumentId, int32_t ruleType, double netValue,
                                       const char* missingPlanLine, int missingPlanLevel, Evaluate evaluate) {
  const InstrumentInfo* instrument = FindInstrument(instrumentId);
  // Rule scopes are matched by product as well, and the product id comes from the instrument data,
  // so nothing can be matched without it.
  if (instrument == nullptr) return;
  CheckPlan found;
  if (!FindCheckPlan(netValue, missingPlanLine, missingPlanLevel, found)) return;
  for (const auto& owned : *found.plan->GetRuleList(ruleType)) {
    RiskRule& rule = *owned;
    if (!IsListedInSecondGrid(*found.plan, rule) || !rule.MatchScope(instrumentId, instrument->ProductID)) continue;
    // Comes after the scope tests, so it is asked only about rules that concern this instrument.
    if (SkipsUnchanged(*found.plan, rule, 0)) continue;
    evaluate(*found.plan, rule, found.applyRate);
  }
}

void RealGroup::CheckOptionPremiumRules() {
  // Written as a negated comparison so that a NaN net value is turned away too.
  if (!(m_dUnitNetValue > 0.000001)) return;
  CheckPlan found;
  if (!FindCheckPlan(m_dUnitNetValue, kNoPlan, 1, found)) return;
  for (const auto& owned : *found.plan->GetRuleList(33)) {
    RiskRule& rule = *owned;
    // Only object type 4 has a premium to measure here; other types count as 0.
    const double value = RuleValue(rule, 0, [&] { return rule.m_RiskObjType == 4 ? GetOptionPremiumValue() : 0; });
    auto line = NewRuleLine(*found.plan, rule, true);
    line->m_MotherType = rule.m_ValueControl;
    if (rule.m_ValueType == 2 && rule.m_ValueControl == 1 && m_dTotalNetValue != 0) {
      line->m_CurrentValue = value / m_dTotalNetValue;
      // The apply rate enters only the level. The displayed ratio above is built from the unscaled
      // value, and the level ignores its sign.
      line->m_RiskLevel = LevelOf(rule, std::fabs(Scaled(value, found.applyRate) / m_dTotalNetValue));
    }
    PublishLine(*found.plan, rule, std::move(line), {.rowKind = 34});
  }
}

// Measures position margin for a product, a pool or the whole group, then shows it as an amount or
// as a ratio to the amount the rule names. The rule's class array decides whether futures, options
// or both are counted, and its direction scope which side.
void RealGroup::CheckPositionMarginRules() {
  if (!(m_dUnitNetValue > 0.000001)) return;
  CheckPlan found;
  if (!FindCheckPlan(m_dUnitNetValue, kNoPlan, 1, found)) return;
  for (const auto& owned : *found.plan->GetRuleList(14)) {
    RiskRule& rule = *owned;
    const bool futures = ClassArrayHasFutures(rule.m_ClassArray);
    const bool options = ClassArrayHasOptions(rule.m_ClassArray);
    const int side = MarginSideOf(rule);
    // Object type 2 reads the text as a product, 3 as a pool number, and 4 ignores it and takes
    // the whole group. Other types give 0.
    const double value = RuleValue(rule, 0, [&]() -> double {
      if (rule.m_RiskObjType == 2) return GetPositionMargin(rule.m_RiskObj, 1, side, futures, options, true);
      if (rule.m_RiskObjType == 3) {
        return GetPoolPositionMargin(std::atoi(rule.m_RiskObj), 1, side, futures, options, true);
      }
      if (rule.m_RiskObjType == 4) return GetPositionMarginTotal(side, futures, options, true);
      return 0;
    });
    const double scaled = Scaled(value, found.applyRate);
    auto line = NewRuleLine(*found.plan, rule, true);
    line->m_MotherType = rule.m_ValueControl;
    if (rule.m_ValueType != 2) {
      line->m_CurrentValue = value;
      line->m_RiskLevel = LevelOf(rule, std::fabs(scaled));
    } else {
      const int code = rule.m_ValueControl;
      double amount = 0;
      if (code == 3) {
        line->m_RiskLevel = 1;  // no amount of its own: shown as 0, normal
      } else if ((code == 1 || code == 2 || code == 4) && GetDenominatorAmount(code, amount) && amount != 0) {
        line->m_CurrentValue = value / amount;
        line->m_RiskLevel = LevelOf(rule, std::fabs(scaled / amount));
      } else if (code == 11 && Usable(m_dPreNetValue)) {
        line->m_CurrentValue = value / m_dPreNetValue;
        line->m_RiskLevel = LevelOf(rule, std::fabs(scaled / m_dPreNetValue));
      }
    }
    PublishLine(*found.plan, rule, std::move(line), {.rowKind = 31});
  }
}

// Follows the same path as the position margin check, for absolute exposure value of a pool or of
// the whole group. Long and short are requested only because the group call returns them through
// its arguments; the check uses the result alone.
void RealGroup::CheckAbsExposureValueRules() {
  if (!(m_dUnitNetValue > 0.000001)) return;
  CheckPlan found;
  if (!FindCheckPlan(m_dUnitNetValue, kNoPlanAbsExposure, 1, found)) return;
  for (const auto& owned : *found.plan->GetRuleList(19)) {
    RiskRule& rule = *owned;
    const bool futures = ClassArrayHasFutures(rule.m_ClassArray);
    const bool options = ClassArrayHasOptions(rule.m_ClassArray);
    const double value = RuleValue(rule, 0, [&]() -> double {
      if (rule.m_RiskObjType == 3) return GetPoolAbsExposureValue(std::atoi(rule.m_RiskObj), futures, options, true);
      double longValue = 0;
      double shortValue = 0;
      if (rule.m_RiskObjType == 4) return GetProductNettedExposureValue(longValue, shortValue, futures, options, true);
      return 0;
    });
    const double scaled = Scaled(value, found.applyRate);
    auto line = NewRuleLine(*found.plan, rule, true);
    line->m_MotherType = rule.m_ValueControl;
    const int code = rule.m_ValueControl;
    double amount = 0;
    if (rule.m_ValueType != 2) {
      line->m_CurrentValue = value;
      line->m_RiskLevel = LevelOf(rule, std::fabs(scaled));
    } else if ((code == 1 || code == 2 || code == 10 || code == 11) && GetDenominatorAmount(code, amount) &&
               Usable(amount)) {
      line->m_CurrentValue = value / amount;
      line->m_RiskLevel = LevelOf(rule, std::fabs(scaled / amount));
    }
    PublishLine(*found.plan, rule, std::move(line), {.rowKind = 36});
  }
}

// Sums exposure margin for a product, a pool or the group. The fund's total net value comes from
// the caller and is the divisor for code 1. Unlike the checks above, the ratio is formed before
// the apply rate is used, so the displayed value and the level start from the same number.
void RealGroup::UpdateSumExposureMargin(double fundTotalNetValue) {
  CheckPlan found;
  if (!FindCheckPlan(m_dUnitNetValue, kNoPlanSumMargin, 1, found)) return;
  for (const auto& owned : *found.plan->GetRuleList(18)) {
    RiskRule& rule = *owned;
    double value = RuleValue(rule, 0, [&]() -> double {
      double longMargin = 0;
      double shortMargin = 0;
      if (rule.m_RiskObjType == 2) return GetExposureMargin(rule.m_RiskObj, longMargin, shortMargin, true);
      if (rule.m_RiskObjType == 3) return GetPoolAbsMargin(std::atoi(rule.m_RiskObj), longMargin, shortMargin, true);
      if (rule.m_RiskObjType == 4) return GetAbsMargin(longMargin, shortMargin, true);
      return 0;
    });
    if (rule.m_ValueType == 2) {
      switch (rule.m_ValueControl) {
        case 1:
          // A missing or negative divisor gives a ratio of 0. Code 11 below differs: it accepts a
          // negative previous net value and returns a negative ratio.
          value = AboveMicro(fundTotalNetValue) ? value / fundTotalNetValue : 0;
          break;
        case 2:
          value = AboveMicro(m_dDynamicEquity) ? value / m_dDynamicEquity : 0;
          break;
        case 10:
          value = AboveMicro(m_dInitialNetValue) ? value / m_dInitialNetValue : 0;
          break;
        case 11:
          value = Usable(m_dPreNetValue) ? value / m_dPreNetValue : 0;
          break;
        default:
          // An unknown code must not let the raw margin through as if it were a ratio, so the
          // value is cleared and the code logged.
          value = 0;
          if (m_pLog != nullptr) m_pLog->Trace(1, "<error> unknown mother [%d]", rule.m_ValueControl);
          break;
      }
    }
    auto line = NewRuleLine(*found.plan, rule, true);
    line->m_MotherType = rule.m_ValueControl;
    line->m_CurrentValue = value;
    line->m_RiskLevel = LevelOf(rule, std::fabs(Scaled(value, found.applyRate)));
    // This check alone passes a smallest move and strictMove to PublishLine; the other checks here
    // leave both at their defaults.
    PublishLine(*found.plan, rule, std::move(line), {.rowKind = 35, .minMove = 0.000001, .strictMove = true});
  }
}

// Handles the group-wide sum of absolute product net margins. Value type 1 shows the sum from
// SumProductNetMargins, while the ratio codes divide the r6 given by the caller: 500 over a fund
// total of 2000 gives 0.25.
void RealGroup::UpdateSumAbsExposureMargin(double r6, double fundTotalNetValue) {
  CheckPlan found;
  if (!FindCheckPlan(m_dUnitNetValue, kNoPlanSumMargin, 1, found)) return;
  for (const auto& owned : *found.plan->GetRuleList(25)) {
    RiskRule& rule = *owned;
    double value = RuleValue(rule, 0, [&]() -> double {
      double positive = 0;
      double negative = 0;
      // The positive and negative parts are required arguments but are not used here; only their
      // absolute total is.
      return rule.m_RiskObjType == 4 ? SumProductNetMargins(positive, negative, true) : 0;
    });
    if (rule.m_ValueType != 1) {
      // The ratio takes the pushed R6, not the summed value.
      switch (rule.m_ValueControl) {
        case 1:
          value = AboveMicro(fundTotalNetValue) ? r6 / fundTotalNetValue : 0;
          break;
        case 2:
          value = AboveMicro(m_dDynamicEquity) ? r6 / m_dDynamicEquity : 0;
          break;
        case 10:
          value = AboveMicro(m_dInitialNetValue) ? r6 / m_dInitialNetValue : 0;
          break;
        default:
          break;
      }
    }
    auto line = NewRuleLine(*found.plan, rule, true);
    line->m_MotherType = rule.m_ValueControl;
    line->m_CurrentValue = value;
    line->m_RiskLevel = LevelOf(rule, std::fabs(Scaled(value, found.applyRate)));
    PublishLine(*found.plan, rule, std::move(line), {.rowKind = 35});
  }
}

// Refreshes the exposure margin rules that cover the instrument. GetMaxExposureMargin already
// returns a value without sign, and the ratio is formed before scaling, so display and level share
// it.
void RealGroup::CheckExposureMarginRules(const char* instrumentId) {
  RefreshInstrumentRules(instrumentId, 9, m_dUnitNetValue, kNoPlanInstrument, 2,
                         [this](RiskPlan& plan, RiskRule& rule, double applyRate) {
                           double value = RuleValue(rule, 0, [&] { return GetMaxExposureMargin(rule); });
                           const int code = rule.m_ValueControl;
                           double amount = 0;
                           // The order matters: the code is checked before the amount is fetched,
                           // and the amount is tested before it divides.
                           if (rule.m_ValueType == 2 && (code == 1 || code == 2 || code == 10) &&
                               GetDenominatorAmount(code, amount) && IsNonZeroAmount(amount)) {
                             value /= amount;
                           }
                           auto line = NewRuleLine(plan, rule, true);
                           line->m_MotherType = code;
                           line->m_CurrentValue = value;
                           line->m_RiskLevel = LevelOf(rule, std::fabs(Scaled(value, applyRate)));
                           PublishLine(plan, rule, std::move(line), {.rowKind = 26});
                         });
}

// The plan is looked up with a fixed -1.0, so the group's own net value plays no part in choosing
// it. The apply rate is ignored as well, because the level is not computed from the volume.
void RealGroup::CheckAdverseVolumeRules(const char* instrumentId) {
  RefreshInstrumentRules(instrumentId, 30, -1.0, kNoPlanInstrument, 2, [this](RiskPlan& plan, RiskRule& rule, double) {
    auto line = NewRuleLine(plan, rule, true);
    line->m_CurrentValue = RuleValue(rule, 0, [&] { return GetMaxPositionVolume(rule); });
    // The level is the adverse state already kept in the rule, not the result of LevelOf; the
    // volume is only shown beside it.
    line->m_RiskLevel = rule.m_AdverseState;
    line->m_LongAdverseValue = DownFluctuationOf(rule);
    line->m_ShortAdverseValue = UpFluctuationOf(rule);
    PublishLine(plan, rule, std::move(line), {.rowKind = 30});
  });
}

// Shows the largest volume of one instrument within the rule's object, long and short added. The
// volume is displayed as it is, and the apply rate affects only the level.
void RealGroup::CheckPositionVolumeRules(const char* instrumentId) {
  RefreshInstrumentRules(instrumentId, 1, m_dUnitNetValue, kNoPlanInstrument, 2,
                         [this](RiskPlan& plan, RiskRule& rule, double applyRate) {
                           auto line = NewRuleLine(plan, rule, true);
                           line->m_CurrentValue = RuleValue(rule, 0, [&] { return GetMaxPositionVolume(rule); });
                           line->m_RiskLevel = LevelOf(rule, std::fabs(Scaled(line->m_CurrentValue, applyRate)));
                           PublishLine(plan, rule, std::move(line), {.rowKind = 18});
                         });
}

// Shows the largest market value of one instrument in the rule's object, as an amount or as a
// ratio to code 1, 2 or 10. The down and up fluctuations are added to the line for the long and
// short side.
void RealGroup::UpdatePositionValue(const char* instrumentId) {
  RefreshInstrumentRules(instrumentId, 2, m_dUnitNetValue, kNoPlanPositionValue, 2,
                         [this](RiskPlan& plan, RiskRule& rule, double applyRate) {
                           double value = RuleValue(rule, 0, [&] { return GetMaxInstrumentValue(rule); });
                           const int code = rule.m_ValueControl;
                           double amount = 0;
                           if (rule.m_ValueType == 2 && (code == 1 || code == 2 || code == 10) &&
                               GetDenominatorAmount(code, amount) && IsNonZeroAmount(amount)) {
                             // A negative initial net value gives no ratio.
                             value = code == 10 && !(amount > 0) ? 0 : value / amount;
                           }
                           auto line = NewRuleLine(plan, rule, true);
                           line->m_MotherType = code;
                           line->m_CurrentValue = value;
                           line->m_RiskLevel = LevelOf(rule, std::fabs(Scaled(value, applyRate)));
                           line->m_LongAdverseValue = DownFluctuationOf(rule);
                           line->m_ShortAdverseValue = UpFluctuationOf(rule);
                           PublishLine(plan, rule, std::move(line), {.rowKind = 19});
                         });
}

// Combines the value and ratio of UpdatePositionValue with the level source of
// CheckAdverseVolumeRules: the plan comes from the fixed -1.0 and the level from the rule's stored
// adverse state, so neither the apply rate nor the ratio affects it.
void RealGroup::UpdateAdversePosValue(const char* instrumentId) {
  RefreshInstrumentRules(instrumentId, 32, -1.0, kNoPlanPositionValue, 2, [this](RiskPlan& plan, RiskRule& rule,
                                                                                 double) {
    double value = RuleValue(rule, 0, [&] { return GetMaxInstrumentValue(rule); });
    const int code = rule.m_ValueControl;
    double amount = 0;
    if (rule.m_ValueType == 2 && (code == 1 || code == 2 || code == 10) && GetDenominatorAmount(code, amount) &&
        IsNonZeroAmount(amount)) {
      value /= amount;
    }
    auto line = NewRuleLine(plan, rule, true);
    line->m_MotherType = code;
    line->m_CurrentValue = value;
    line->m_RiskLevel = rule.m_AdverseState;
    line->m_LongAdverseValue = DownFluctuationOf(rule);
    line->m_ShortAdverseValue = UpFluctuationOf(rule);
    PublishLine(plan, rule, std::move(line), {.rowKind = 32});
  });
}

void RealGroup::UpdateExposureVolume(const char* instrumentId) {
  RefreshInstrumentRules(instrumentId, 6, m_dUnitNetValue, kNoPlanInstrument, 2,
                         [this](RiskPlan& plan, RiskRule& rule, double applyRate) {
                           auto line = NewRuleLine(plan, rule, true);
                           // GetMaxNetVolume returns a signed net, so a net short of 3 arrives as
                           // -3 and is shown as 3.
                           line->m_CurrentValue = std::fabs(RuleValue(rule, 0, [&] { return GetMaxNetVolume(rule); }));
                           line->m_RiskLevel = LevelOf(rule, std::fabs(Scaled(line->m_CurrentValue, applyRate)));
                           PublishLine(plan, rule, std::move(line), {.rowKind = 23});
                         });
}

// Nets each product over the whole group and then splits the results by sign. Products at 100 and
// -40 give positive 100, negative -40 and a total of 140. Both outputs are reset first, so callers
// need not clear them, and a group without members gives 0 for all three.
double RealGroup::SumProductNetMargins(double& positive, double& negative, bool withBond) {
  positive = 0;
  negative = 0;
  std::map<std::string, double> byProduct;
  for (const RealAccount* member : m_vecMembers) {
    // All members add into the same map, so a long in one account offsets a short of the same
    // product in another before any sign is looked at.
    if (member != nullptr) member->AddNetExposureByProduct(byProduct, withBond);
  }
  double total = 0;
  for (const auto& [product, amount] : byProduct) {
    if (m_pPublicData != nullptr && m_pLog != nullptr) {
      m_pLog->Trace(4, "<Debug>[0x%08x][GROUP][%s] Product[%s] MaketValue[%f]", static_cast<unsigned>(m_nGroupId),
                    m_strGroupName.c_str(), product.c_str(), amount);
    }
    if (amount > 0) {
      positive += amount;
      total += amount;
    } else if (amount < 0) {
      negative += amount;
      // Subtracting a negative amount adds its size, which makes the total a sum of absolute
      // values; negative itself stays below zero. A product netted to exactly 0 changes none of
      // the three.
      total -= amount;
    }
  }
  return total;
}
