#pragma once
// Building a rule from the server's plan record, the part that both plan
// stores share; each store then sets the divisor and appends the rule.
#include <cstdint>
#include <memory>

#include "CommonHelpers.h"
#include "KVMonitorRiskRecords.h"
#include "RiskRule.h"

// The rule of the record's type, filled from the record; null when the type
// is outside 1 to highestType (kGroupStoreHighestRuleType or
// kOperationStoreHighestRuleType).
std::unique_ptr<RiskRule> BuildRiskRule(const RiskPlanField& record, int32_t highestType);

// The base's fields, the value type and the adverse level.
void FillRuleBase(RiskRule& rule, const RiskPlanField& record);

// A new Rule with the base and the class's own fields filled from the record.
template <class Rule>
std::unique_ptr<RiskRule> BuildRuleOfClass(const RiskPlanField& record) {
  auto rule = std::make_unique<Rule>();
  FillRuleBase(*rule, record);
  const bool adverseValue = record.RiskRuleType == static_cast<int32_t>(RiskRuleType::AdversePositionValue);
  if constexpr (requires { rule->m_RatioBase; }) rule->m_RatioBase = adverseValue ? 2 : record.ValCtr;
  if constexpr (requires { rule->m_DirType; }) rule->m_DirType = record.DirTyp;
  if constexpr (requires { rule->m_ClassArrayCopy; }) {
    // The overnight absolute exposure keeps no filter copy of its own.
    if (record.RiskRuleType != static_cast<int32_t>(RiskRuleType::OvernightAbsExposureValue)) {
      CopyText(rule->m_ClassArrayCopy, record.ClassArray, sizeof record.ClassArray);
      rule->m_ModelTypeCopy = record.ModelType;
      rule->m_GreeksTagCopy = record.GreeksTag;
    }
  }
  return rule;
}
