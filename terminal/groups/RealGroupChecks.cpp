// The quote-driven rule checks of a product group: the entry point, the
// single-instrument rules and the summed day and overnight rules, with the
// posting steps that every group check shares.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CommonHelpers.h"
#include "GroupCheckPass.h"
#include "GroupFrame.h"
#include "GroupRiskPlanManager.h"
#include "GroupRuleSteps.h"
#include "Kelvo_Log.h"
#include "NetValue2RiskPlan.h"
#include "PostWndMessage.h"
#include "PublicData.h"
#include "RealGroup.h"
#include "RiskPlan.h"
#include "RiskPlanItem.h"
#include "RiskRule.h"
#include "WndMessageIds.h"

using namespace group_rules;

namespace {

// An amount that a ratio of the summed rules may divide by.
bool IsUsable(double amount) { return amount > 0.00001 || amount < -0.00001; }

// Both ends are inclusive and times are hhmmss integers. With start 210000 and end 23000, 223000
// passes the first test of the wrapped case and 10000 passes the second, while 120000 fails both.
// Equal start and end leave a window of one second.
bool InWindow(int start, int end, int hhmmss) {
  // A window whose start lies after its end runs over midnight.
  if (start <= end) return start <= hhmmss && hhmmss <= end;
  return hhmmss >= start || hhmmss <= end;
}

// The value of a summed rule by its type and object type (2 product, exchange
// or all; 3 the pool the object text names; 4 the whole group); 0 for an
// object type the kind does not handle. afterClose lets bond futures into
// the overnight sums.
double SummedValue(RealGroup& group, const RiskRule& rule, bool afterClose) {
  // Only object type 3 reads its text as a number, and atoi turns text without leading digits into
  // pool 0. The other types hand the text on unchanged.
  const char* code = rule.m_RiskObj;
  const int pool = rule.m_RiskObjType == 3 ? std::atoi(code) : 0;
  const int objType = rule.m_RiskObjType;
  // The class array narrows only kinds 16 and 21. Kinds 23 and 27 pass fixed flags instead,
  // futures in and options out.
  const bool futures = RealGroup::ClassArrayHasFutures(rule.m_ClassArray);
  const bool options = RealGroup::ClassArrayHasOptions(rule.m_ClassArray);
  double longValue = 0;
  double shortValue = 0;
  switch (rule.m_RiskRuleType) {
    case 10:
    case 29:
      if (objType == 2) return group.GetPositionVolume(code);
      if (objType == 3) return group.GetPoolVolume(pool);
      if (objType == 4) return group.GetTotalVolume();
      return 0;
    case 11:
      // Kind 11 passes true for the after-close flag whatever the time, while kind 22 reads the
      // same market value sums with the caller's afterClose, so the two can differ before the
      // close.
      if (objType == 2) return group.GetPositionValue(code);
      if (objType == 3) return group.GetPoolMarketValue(pool, true);
      if (objType == 4) return group.GetMarketValueTotal(true);
      return 0;
    case 12:
      if (objType == 2) return group.GetTradeValue(code);
      if (objType == 3) return group.GetPoolTradeValue(pool);
      if (objType == 4) return group.GetTradeValueTotal();
      return 0;
    case 13:
      if (objType == 2) return group.GetOpenInterestRatio(code);
      if (objType == 3) return group.GetPoolOpenInterestRatio(pool);
      if (objType == 4) return group.GetTotalOpenInterestRatio();
      return 0;
    case 15: {
      int longVolume = 0;
      int shortVolume = 0;
      // The getters fill the two volumes by reference. An object type outside 2 to 4 calls none of
      // them and so yields 0.
      if (objType == 2) group.GetNetVolume(code, longVolume, shortVolume);
      if (objType == 3) group.GetPoolLongShortVolume(pool, longVolume, shortVolume);
      if (objType == 4) group.GetLongShortVolume(longVolume, shortVolume);
      // Widening to double before subtracting keeps large volumes from overflowing int. The sign
      // is dropped here: 3 long and 8 short give 5.
      return std::fabs(static_cast<double>(longVolume) - shortVolume);
    }
    case 16:
      if (objType == 2) group.GetExposureValue(code, longValue, shortValue, futures, options);
      if (objType == 3) group.GetPoolExposureValue(pool, longValue, shortValue, futures, options, true);
      if (objType == 4) group.GetTotalExposureValue(longValue, shortValue, futures, options, true);
      // Unlike kind 15 the sign is kept: 300 long and 500 short give -200, and CheckSummedRules
      // hands that sign to LevelOf.
      return longValue - shortValue;
    case 20:
      return objType == 4 ? group.GetDayLoss() : 0;
    case 21:
      if (objType == 2) return group.GetPositionMargin(code, 1, 3, futures, options, afterClose);
      if (objType == 3) return group.GetPoolPositionMargin(pool, 1, 3, futures, options, afterClose);
      if (objType == 4) return group.GetPositionMarginTotal(3, futures, options, afterClose);
      return 0;
    case 22:
      if (objType == 3) return group.GetPoolMarketValue(pool, afterClose);
      if (objType == 4) return group.GetMarketValueTotal(afterClose);
      return 0;
    case 23:
      if (objType == 3) group.GetPoolExposureValue(pool, longValue, shortValue, true, false, afterClose);
      if (objType == 4) group.GetTotalExposureValue(longValue, shortValue, true, false, afterClose);
      return longValue - shortValue;
    case 24:
      // Kinds 24, 26 and 27 use the returned amount. longValue and shortValue are passed only
      // because the calls take them, and what they hold afterwards is not read.
      if (objType == 2) return group.GetExposureMargin(code, longValue, shortValue, afterClose);
      if (objType == 3) return group.GetPoolAbsMargin(pool, longValue, shortValue, afterClose);
      if (objType == 4) return group.GetAbsMargin(longValue, shortValue, afterClose);
      return 0;
    case 27:
      if (objType == 3) return group.GetPoolAbsExposureValue(pool, true, false, afterClose);
      if (objType == 4) return group.GetProductNettedExposureValue(longValue, shortValue, true, false, afterClose);
      return 0;
    case 26:
      return objType == 4 ? group.SumProductNetMargins(longValue, shortValue, afterClose) : 0;
    default:
      return 0;
  }
}

}  // namespace

// Fills in what identifies the line, the group, plan, kind and object, and leaves the current
// value and risk level to the caller. With limits false the four thresholds and the value type
// stay as the new item has them, although the caller may still judge the level from the rule
// itself.
std::unique_ptr<RiskPlanItem> RealGroup::NewRuleLine(const RiskPlan& plan, const RiskRule& rule, bool limits) const {
  auto line = std::make_unique<RiskPlanItem>();
  CopyText(line->m_GroupName, m_strGroupName.c_str());
  CopyText(line->m_RiskPlanName, plan.m_RiskPlanName.c_str());
  line->m_RiskPlanId = plan.m_RiskPlanId;
  line->m_RiskRuleType = rule.m_RiskRuleType;
  line->m_RiskObjID = rule.m_RiskObjID;
  line->m_RiskObjType = rule.m_RiskObjType;
  CopyText(line->m_Instrument, rule.m_RiskObj);
  if (limits) {
    line->m_WarningAmount = rule.m_WarningAmount;
    line->m_ForceCloseAmount = rule.m_ForceCloseAmount;
    line->m_WarningAmountMinus = rule.m_WarningAmountMinus;
    line->m_ForceCloseAmountMinus = rule.m_ForceCloseAmountMinus;
    line->m_ValueType = rule.m_ValueType;
  }
  return line;
}

// Without a main frame or a plan view no line counts as listed. PublishLine stops on that answer
// before it touches the rule's last value or a repost flag.
bool RealGroup::IsLineListed(const RiskPlanItem& item) const {
  const RiskPlanViewHost* view = m_pMainFrame != nullptr ? m_pMainFrame->GetRiskPlanView() : nullptr;
  return view != nullptr && view->FindItem(item) != nullptr;
}

// Looks the rule up by group, plan id, kind and object id without building a line first, which
// lets CountFluctuateValue drop unlisted rules early.
bool RealGroup::IsListedInSecondGrid(const RiskPlan& plan, const RiskRule& rule) const {
  const RiskPlanViewHost* view = m_pMainFrame != nullptr ? m_pMainFrame->GetRiskPlanView() : nullptr;
  return view != nullptr &&
         view->FindItemTwo(m_strGroupName.c_str(), plan.m_RiskPlanId, rule.m_RiskRuleType, rule.m_RiskObjID) != nullptr;
}

// Takes ownership of the line. A view whose window handle is 0 gets the post only when anyWindow
// is set; with no view at all the line is simply dropped.
void RealGroup::PostLine(std::unique_ptr<RiskPlanItem> line, bool anyWindow) {
  const RiskPlanViewHost* view = m_pMainFrame != nullptr ? m_pMainFrame->GetRiskPlanView() : nullptr;
  const WndHandle window = view != nullptr ? view->GetWindow() : 0;
  // A failed post is logged by PostWndMessage; the line is freed here.
  if (window != 0 || (anyWindow && view != nullptr)) PostWndMessage(window, UM_UpdateRiskPlanItem, line);
}

namespace {

// The two forms differ at the boundary: a move of exactly minMove counts in the plain form but not
// in the strict one. They also differ for NaN, where every comparison is false: the plain form
// reports a move and the strict form does not.
bool Moved(double moved, double minMove, bool strictMove) {
  return strictMove ? (moved > minMove || moved < -minMove) : !(moved > -minMove && moved < minMove);
}

}  // namespace

// Tells a check loop that it can pass over a rule before any summing or line building. That holds
// only inside a check pass, when this rule's value was already worked out in the same variant,
// still agrees with the stored last value, and no repost is pending. Outside a pass the answer is
// false, so the rule is worked out in full.
bool RealGroup::SkipsUnchanged(const RiskPlan& plan, RiskRule& rule, int variant) {
  if (m_pCheckPass == nullptr) return false;
  const auto found = m_pCheckPass->shown.find(&rule);
  // The variant separates overnight values taken before and after the close. Their sums are built
  // with a different afterClose flag, so one cannot stand in for the other.
  if (found == m_pCheckPass->shown.end() || found->second.variant != variant) return false;
  const bool strict = rule.m_RiskRuleType == 18;
  // A value worked out for an unlisted line was never copied to the stored last value, so it
  // normally differs here and the rule is evaluated again.
  if (Moved(found->second.value - LastValueOf(rule), strict ? 0.000001 : 0.0000001, strict)) return false;
  const int flag = RiskPlan::RepostFlagIndex(rule.m_RiskRuleType);
  // A negative index means the kind has no repost flag. A set flag forces a full evaluation,
  // because PublishLine must get a line to repost even though the value stands still.
  return flag < 0 || plan.m_RepostFlags[flag] == 0;
}

// Remembers the value for the pass, then posts the line only if it is listed and its value moved
// or a repost was asked for. The steps depend on their order: the stored value changes only after
// both tests, and the line is moved away last. The result is false whenever one of the tests stops
// the line.
bool RealGroup::PublishLine(RiskPlan& plan, RiskRule& rule, std::unique_ptr<RiskPlanItem> line,
                            const LineOptions& options) {
  // Recorded before the tests below, so SkipsUnchanged also knows values that were not posted. The
  // key is the rule's address, so rules must stay in place while a pass is open.
  if (m_pCheckPass != nullptr) m_pCheckPass->shown[&rule] = {options.variant, line->m_CurrentValue};
  if (!IsLineListed(*line)) return false;
  // A reference into the stored state, so the assignment further down becomes the baseline for the
  // next comparison.
  double& current = LastValueOf(rule);
  const bool changed = Moved(line->m_CurrentValue - current, options.minMove, options.strictMove);
  const int flag = options.useRepostFlag ? RiskPlan::RepostFlagIndex(rule.m_RiskRuleType) : -1;
  const bool flagged = flag >= 0 && plan.m_RepostFlags[flag] != 0;
  if (!changed && !flagged) return false;
  // Cleared only after the line proved to be listed, so a repost asked for while the line is
  // absent stays pending.
  if (flag >= 0) plan.m_RepostFlags[flag] = 0;
  current = line->m_CurrentValue;
  // Level 0 means the rule was not judged, and the account view then keeps the mark it has.
  if (line->m_RiskLevel != 0) {
    if (RiskAccountViewHost* riskView = m_pMainFrame->GetRiskAccountView()) {
      riskView->SetProductRuleRisk(m_strGroupName.c_str(), options.rowKind, line->m_RiskLevel);
    }
  }
  if (options.noViewLog != nullptr && m_pMainFrame->GetRiskPlanView() == nullptr) {
    if (m_pLog != nullptr) m_pLog->Trace(1, "%s", options.noViewLog);
    return false;
  }
  PostLine(std::move(line), options.anyWindow);
  return true;
}

// Starts with an empty pass and discards one that is still open. Until EndCheckPass, the position
// index is built once and reused, so positions that change in between are not seen by the sums
// that read it.
void RealGroup::BeginCheckPass() { m_pCheckPass = std::make_unique<GroupCheckPass>(); }

// After this the product sums walk the member accounts directly again, and SkipsUnchanged no
// longer skips anything.
void RealGroup::EndCheckPass() { m_pCheckPass.reset(); }

// Finds the record that applies at this time and checks up to two plans from it. The result is
// false only when the plan chosen by net value cannot be found; having no record, or no positive
// unit net value, counts as nothing to check and gives true.
bool RealGroup::CheckRiskPlan(const char* instrumentId, const char* productId, const char* timeText,
                              const DepthMarketData& quote) {
  const NetValue2RiskPlan* record = FindApplyRecord(timeText);
  if (record == nullptr) return true;
  if (m_dUnitNetValue <= 1e-6) return true;
  GroupRiskPlanManager* store = m_pMainFrame->GetGroupView()->GetPlanStore();
  RiskPlan* planA = store->GetRiskPlan(record->GetPlanIdByNetValue(m_dUnitNetValue));
  if (planA == nullptr) return false;
  // The rate goes into the amounts that are judged against the limits. The values shown on the
  // lines stay unscaled.
  const double applyRate = record->Dis;
  CheckSingleRules(*planA, instrumentId, productId, applyRate);
  CheckSummedRules(*planA, instrumentId, applyRate);
  // The net value -1.0 asks the record for its second plan. That plan gets the single-instrument
  // and fluctuation rules but no summed rules, and its absence is not a failure.
  if (RiskPlan* planB = store->GetRiskPlan(record->GetPlanIdByNetValue(-1.0))) {
    CheckSingleRules(*planB, instrumentId, productId, applyRate);
    CountFluctuateValue(*planB, instrumentId, productId, quote);
  }
  return true;
}

void RealGroup::CheckSingleRules(RiskPlan& plan, const char* instrumentId, const char* productId, double applyRate) {
  struct Kind {
    int32_t type;
    int rowKind;
    double (RealGroup::*value)(const RiskRule&);
    // When set, LevelOf receives the value with its sign, so a negative exposure can be told from
    // a positive one. Otherwise it receives the absolute value.
    bool signedLevel;
    bool needsEquity;
  };
  static constexpr Kind kKinds[] = {
      {3, 20, &RealGroup::GetMaxTradeValue, false, false},     {4, 21, &RealGroup::GetMaxMarketShare, true, false},
      {5, 22, &RealGroup::GetMaxPositionMargin, false, true},  {31, 31, &RealGroup::GetMaxPositionMargin, false, true},
      {8, 25, &RealGroup::GetMaxExposureValue, true, false},   {7, 24, &RealGroup::GetMaxExposureRatio, false, false},
  };
  for (const Kind& kind : kKinds) {
    for (const auto& owned : *plan.GetRuleList(kind.type)) {
      RiskRule& rule = *owned;
      // The scope test comes first because most work can be saved there: a rule that does not
      // cover the quoted instrument or product costs no calculation.
      if (!rule.MatchScope(instrumentId, productId) || SkipsUnchanged(plan, rule, 0)) continue;
      double value = RuleValue(rule, 0, [&] { return (this->*kind.value)(rule); });
      if (kind.type == 3 && rule.m_ValueType == 2) {
        double amount = 0;
        // A denominator too small to divide by leaves the traded value undivided.
        if (rule.m_ValueControl != 4 && GetDenominatorAmount(rule.m_ValueControl, amount) && IsUsable(amount)) {
          // The division comes before scaling, so the shown value and the judged one are both
          // ratios: 500000 traded over an amount of 2000000 becomes 0.25. Denominator code 4 is
          // left undivided.
          value /= amount;
        }
      }
      // Kinds 5 and 31 have no meaningful line without positive equity. Skipping here posts
      // nothing and leaves the last value as it was.
      if (kind.needsEquity && m_dDynamicEquity <= 0) continue;
      const double scaled = Scaled(value, applyRate);
      auto line = NewRuleLine(plan, rule, true);
      line->m_CurrentValue = value;
      if (kind.type == 31) {
        // Kind 31 is not judged by its margin. It repeats the state and the two moves that
        // EvaluateFluctuation left on the rule, and since CheckRiskPlan runs the fluctuation rules
        // after this method, they come from an earlier evaluation.
        line->m_RiskLevel = rule.m_AdverseState;
        line->m_LongAdverseValue = DownFluctuationOf(rule);
        line->m_ShortAdverseValue = UpFluctuationOf(rule);
      } else {
        line->m_RiskLevel = LevelOf(rule, kind.signedLevel ? scaled : std::fabs(scaled));
      }
      if (kind.type != 3 && kind.type != 4) line->m_MotherType = rule.m_ValueControl;
      LineOptions options;
      options.rowKind = kind.rowKind;
      PublishLine(plan, rule, std::move(line), options);
    }
  }
}

// Handles one kind after another, each by the same steps: skip test, sum, line, level, publish.
// The kinds are written out separately because they differ in sign handling, in copying the limits
// and in what happens when a ratio cannot be formed. The overnight kinds follow at the end.
void RealGroup::CheckSummedRules(RiskPlan& plan, const char* instrumentId, double applyRate) {
  (void)instrumentId;  // every summed rule is recomputed on every quote, whatever its object
  auto valueOf = [this](const RiskRule& rule, bool afterClose) {
    // The variant must agree with the one given to SkipsUnchanged and PublishLine. All calls in
    // this method use before-close sums, hence 0.
    return RuleValue(rule, afterClose ? 1 : 0, [&] { return SummedValue(*this, rule, afterClose); });
  };
  auto handles = [](const RiskRule& rule) { return rule.m_RiskObjType >= 2 && rule.m_RiskObjType <= 4; };

  for (const auto& owned : *plan.GetRuleList(10)) {
    RiskRule& rule = *owned;
    if (SkipsUnchanged(plan, rule, 0)) continue;
    const double value = valueOf(rule, false);
    auto line = NewRuleLine(plan, rule, true);
    line->m_CurrentValue = value;
    // SummedValue returns 0 for an object type it does not handle. Setting level 0 keeps that 0
    // from being judged as if it were a real volume.
    line->m_RiskLevel = handles(rule) ? LevelOf(rule, std::fabs(Scaled(value, applyRate))) : 0;
    PublishLine(plan, rule, std::move(line), {.rowKind = 27});
  }

  // Kinds 11, 16 and 20 divide by the amount of codes 1, 2, 10 and 11, and
  // show 0 without a level when they cannot.
  auto ratioAmount = [this](const RiskRule& rule, double& amount) {
    const int code = rule.m_ValueControl;
    // The code is tested first, so an unlisted code never reaches the amount lookup. A negative
    // amount is accepted as long as it is not close to 0.
    return (code == 1 || code == 2 || code == 10 || code == 11) && GetDenominatorAmount(code, amount) &&
           IsUsable(amount);
  };
  auto ratioLine = [&](RiskRule& rule, bool signedLevel, int rowKind) {
    if (SkipsUnchanged(plan, rule, 0)) return;
    const double value = valueOf(rule, false);
    auto line = NewRuleLine(plan, rule, true);
    line->m_MotherType = rule.m_ValueControl;
    const double scaled = Scaled(value, applyRate);
    double amount = 0;
    if (rule.m_ValueType != 2) {
      line->m_CurrentValue = value;
      line->m_RiskLevel = LevelOf(rule, signedLevel ? scaled : std::fabs(scaled));
    } else if (ratioAmount(rule, amount)) {
      // A value of 300 over an amount of 1200 shows 0.25. The level uses the scaled value over the
      // same amount, so the limits of a ratio rule are themselves ratios.
      line->m_CurrentValue = value / amount;
      line->m_RiskLevel = LevelOf(rule, signedLevel ? scaled / amount : std::fabs(scaled / amount));
    }
    PublishLine(plan, rule, std::move(line), {.rowKind = rowKind});
  };

  for (const auto& owned : *plan.GetRuleList(11)) ratioLine(*owned, false, 28);

  for (const auto& owned : *plan.GetRuleList(12)) {
    RiskRule& rule = *owned;
    if (SkipsUnchanged(plan, rule, 0)) continue;
    double value = valueOf(rule, false);
    double scaled = Scaled(value, applyRate);
    double amount = 0;
    // Kind 12 falls back differently from ratioLine: if no usable amount is found, the traded
    // value is shown and judged undivided instead of showing 0.
    if (rule.m_ValueType == 2 && ratioAmount(rule, amount)) {
      value /= amount;
      scaled /= amount;
    }
    auto line = NewRuleLine(plan, rule, false);
    line->m_CurrentValue = value;
    line->m_RiskLevel = LevelOf(rule, std::fabs(scaled));
    PublishLine(plan, rule, std::move(line), {.rowKind = 29});
  }

  for (const int32_t type : {13, 15}) {
    for (const auto& owned : *plan.GetRuleList(type)) {
      RiskRule& rule = *owned;
      if (SkipsUnchanged(plan, rule, 0)) continue;
      const double value = valueOf(rule, false);
      // Lines of kind 13 go out without the limits, those of kind 15 with them. Both are judged
      // from the rule.
      auto line = NewRuleLine(plan, rule, type != 13);
      line->m_CurrentValue = value;
      line->m_RiskLevel = LevelOf(rule, std::fabs(Scaled(value, applyRate)));
      PublishLine(plan, rule, std::move(line), {.rowKind = type == 13 ? 30 : 32});
    }
  }

  for (const auto& owned : *plan.GetRuleList(16)) ratioLine(*owned, true, 33);

  // Type 17 has no line or mark of a product group; it is not evaluated.

  for (const auto& owned : *plan.GetRuleList(20)) {
    RiskRule& rule = *owned;
    if (SkipsUnchanged(plan, rule, 0)) continue;
    const double loss = valueOf(rule, false);
    const double scaled = Scaled(loss, applyRate);
    auto line = NewRuleLine(plan, rule, true);
    line->m_MotherType = rule.m_ValueControl;
    double amount = 0;
    if (rule.m_ValueType != 2) {
      line->m_CurrentValue = loss;
      // A positive figure is a loss. Zero or a profit gets level 1 directly, so its absolute value
      // is never measured against the limits.
      line->m_RiskLevel = loss > 0 ? LevelOf(rule, std::fabs(scaled)) : 1;
    } else if (ratioAmount(rule, amount)) {
      line->m_CurrentValue = loss / amount;
      // The ratio needs more than 0.00001 to be judged: a loss of 5 on 1000000 is 0.000005 and
      // gets level 1, while 50000 is 0.05 and goes to LevelOf.
      line->m_RiskLevel = line->m_CurrentValue > 0.00001 ? LevelOf(rule, std::fabs(scaled / amount)) : 1;
    }
    PublishLine(plan, rule, std::move(line), {.rowKind = 37});
  }

  CheckOvernightRules(plan, applyRate);
}

// Evaluates the overnight kinds, but only while one of the trading-end windows is open by server
// time. Outside the windows nothing is posted and the last values stay.
void RealGroup::CheckOvernightRules(RiskPlan& plan, double applyRate) {
  if (m_pPublicData == nullptr) return;
  char timeText[16] = {};
  int hhmmss = 0;
  m_pPublicData->GetServerTime(timeText, hhmmss);
  // Both ends are included. This one flag decides which sums SummedValue takes and which variant
  // the values are remembered under.
  const bool afterClose = m_nCloseTime <= hhmmss && hhmmss <= m_nCffeEnd;
  auto allOnCffex = [this] {
    if (m_pCheckPass == nullptr) return AllPositionsOnCffex();
    // A negative mark means not yet worked out. The walk over the positions then runs at most once
    // per pass, and its answer is kept as 0 or 1.
    if (m_pCheckPass->allOnCffex < 0) m_pCheckPass->allOnCffex = AllPositionsOnCffex() ? 1 : 0;
    return m_pCheckPass->allOnCffex == 1;
  };
  // The first window counts only if some position lies outside CFFEX. The time is tested first, so
  // positions are not examined outside that window. The other two windows open the check whatever
  // is held.
  const bool open = (InWindow(m_nShfxStart, m_nShfxEnd, hhmmss) && !allOnCffex()) ||
                    InWindow(m_nCffeStart, m_nCffeEnd, hhmmss) || InWindow(m_nNightStart, m_nNightEnd, hhmmss);
  if (!open) return;
  if (m_pLog != nullptr) {
    m_pLog->Trace(4, "<Debug> UpdateOvernightValue,Time:%d:%02d:%02d", hhmmss / 10000, hhmmss / 100 % 100,
                  hhmmss % 100);
  }
  const int variant = afterClose ? 1 : 0;
  auto valueOf = [&](const RiskRule& rule) {
    return RuleValue(rule, variant, [&] { return SummedValue(*this, rule, afterClose); });
  };

  // Kinds 21, 22, 23, 24 and 27: a ratio by a listed code with a usable
  // amount, else 0 without a level; an amount rule as it is.
  struct Kind {
    int32_t type;
    // Lets code 4 serve as a denominator as well, which of these kinds only 21 allows.
    bool codeFourListed;
    bool limits;  // and the denominator code
    LineOptions options;
  };
  // Built once and shared by every group, so the entries must stay constant. The loop copies the
  // options before setting the variant.
  static const Kind kKinds[] = {
      {21, true, true, {.rowKind = 38, .anyWindow = true}},
      {22, false, false, {.rowKind = 39, .anyWindow = true, .noViewLog = "<Error> wnd is null"}},
      {23, false, false, {.rowKind = 40, .anyWindow = true, .noViewLog = "<Error> wnd is null"}},
      {24, false, true, {.rowKind = 41, .anyWindow = true, .noViewLog = "<Error> wnd is NULL"}},
      {27, false, true, {.rowKind = 42}},
  };
  for (const Kind& kind : kKinds) {
    for (const auto& owned : *plan.GetRuleList(kind.type)) {
      RiskRule& rule = *owned;
      // Passing the variant makes the first check after the close work the rule out again, even if
      // its before-close value was already known.
      if (SkipsUnchanged(plan, rule, variant)) continue;
      const double value = valueOf(rule);
      auto line = NewRuleLine(plan, rule, kind.limits);
      if (kind.limits) line->m_MotherType = rule.m_ValueControl;
      const double scaled = Scaled(value, applyRate);
      const int code = rule.m_ValueControl;
      double amount = 0;
      if (rule.m_ValueType != 2) {
        line->m_CurrentValue = value;
        line->m_RiskLevel = LevelOf(rule, std::fabs(scaled));
      } else if ((code == 1 || code == 2 || code == 10 || code == 11 || (code == 4 && kind.codeFourListed)) &&
                 GetDenominatorAmount(code, amount) && IsUsable(amount)) {
        // If neither this branch nor the amount branch applies, the line still goes to PublishLine
        // with its value and level untouched, so a denominator that disappears is shown as a
        // change.
        line->m_CurrentValue = value / amount;
        line->m_RiskLevel = LevelOf(rule, std::fabs(scaled / amount));
      }
      LineOptions options = kind.options;
      options.variant = variant;
      PublishLine(plan, rule, std::move(line), options);
    }
  }

  for (const auto& owned : *plan.GetRuleList(26)) {
    RiskRule& rule = *owned;
    if (SkipsUnchanged(plan, rule, variant)) continue;
    double value = valueOf(rule);
    const int code = rule.m_ValueControl;
    double amount = 0;
    // Kind 26 has its own rules: any value type but 1 asks for a ratio, and code 11 is not
    // accepted. With another code the sum stays undivided.
    if (rule.m_ValueType != 1 && (code == 1 || code == 2 || code == 10)) {
      GetDenominatorAmount(code, amount);
      // The lookup's result is not tested; an amount that is still 0, or is negative, gives 0.
      // That 0 is then judged like any other value. With a usable amount, 900 over 3000 gives 0.3.
      value = amount > 0.00001 ? value / amount : 0;
    }
    auto line = NewRuleLine(plan, rule, true);
    line->m_MotherType = code;
    line->m_CurrentValue = value;
    line->m_RiskLevel = LevelOf(rule, std::fabs(Scaled(value, applyRate)));
    PublishLine(plan, rule, std::move(line), {.rowKind = 43, .variant = variant});
  }

  // Uses the same volume sums and row kind as kind 10, but is evaluated only inside the overnight
  // windows and remembered by variant.
  for (const auto& owned : *plan.GetRuleList(29)) {
    RiskRule& rule = *owned;
    if (SkipsUnchanged(plan, rule, variant)) continue;
    const double value = valueOf(rule);
    const bool handled = rule.m_RiskObjType >= 2 && rule.m_RiskObjType <= 4;
    auto line = NewRuleLine(plan, rule, true);
    line->m_CurrentValue = value;
    line->m_RiskLevel = handled ? LevelOf(rule, std::fabs(Scaled(value, applyRate))) : 0;
    PublishLine(plan, rule, std::move(line), {.rowKind = 27, .variant = variant});
  }
}
