#pragma once
// Small steps that the operation-account rule families share.
#include <cmath>
#include <cstdint>

#include "RiskPlan.h"
#include "RiskRule.h"

namespace virtual_account_risk {

// Bases that a percentage rule tests against this, unlike those it tests
// against exactly 0.
constexpr double kBaseTolerance = 0.00001;

inline bool OutsideTolerance(double base) { return base > kBaseTolerance || base < -kBaseTolerance; }

// The plan's repost flag that an evaluation of the type clears; -1 for none.
inline int RepostFlagOf(int32_t ruleType) { return RiskPlan::RepostFlagIndex(ruleType); }

inline void ClearRepostFlag(RiskPlan& plan, int32_t ruleType) {
  const int flag = RepostFlagOf(ruleType);
  if (flag >= 0) plan.m_RepostFlags[flag] = 0;
}

// The ratio base of the rule's class; 0 for a class the evaluation reads none of.
inline int32_t RatioBaseOf(const RiskRule& rule) { return rule.GetCheckedRatioBase(); }

// The class filter copy of the summed classes that keep one; else the rule's own text.
inline const char* ClassTextOf(const RiskRule& rule) { return rule.GetCheckedClassText(); }

inline int32_t DirTypeOf(const RiskRule& rule) { return rule.GetCheckedDirType(); }

}  // namespace virtual_account_risk
