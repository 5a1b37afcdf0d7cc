/*
 * Turns a plan record into a rule in two steps: the type table picks a builder, which creates the
 * class and calls back into FillRuleBase for the fields that all classes share.
 */
#include "RiskRuleBuilder.h"

namespace {

// Relies on the three adverse types being numbered consecutively, 30 to 32.
bool IsAdverseType(int32_t type) {
  return type >= static_cast<int32_t>(RiskRuleType::AdversePositionVolume) &&
         type <= static_cast<int32_t>(RiskRuleType::AdversePositionValue);
}

}  // namespace

std::unique_ptr<RiskRule> BuildRiskRule(const RiskPlanField& record, int32_t highestType) {
  // Only the upper bound is checked here; the lookup rejects types below 1. With a limit of 32,
  // type 33 gives null although the table has it.
  if (record.RiskRuleType > highestType) return nullptr;
  const RiskRuleTypeInfo* info = FindRiskRuleTypeInfo(record.RiskRuleType);
  return info != nullptr ? info->build(record) : nullptr;
}

void FillRuleBase(RiskRule& rule, const RiskPlanField& record) {
  rule.m_RiskObjID = record.RiskObjID;
  CopyText(rule.m_RiskObj, record.InstrumentID, sizeof record.InstrumentID);
  rule.m_RiskObjType = record.RiskObjType;
  rule.m_WarningAmount = record.WarningAmount;
  rule.m_ForceCloseAmount = record.ForceCloseAmount;
  rule.m_WarningAmountMinus = record.WarningAmountMinus;
  rule.m_ForceCloseAmountMinus = record.ForceCloseAmountMinus;
  rule.m_RiskRuleType = record.RiskRuleType;
  rule.m_ValueControl = record.ValCtr;
  CopyText(rule.m_ClassArray, record.ClassArray, sizeof record.ClassArray);
  rule.m_ModelType = record.ModelType;
  rule.m_GreeksTag = record.GreeksTag;
  if (IsAdverseType(record.RiskRuleType)) {
    // For the adverse-fluctuation types the record's value type is the level to report.
    if (record.RiskRuleType == static_cast<int32_t>(RiskRuleType::AdversePositionValue)) {
      rule.m_ValueType = 2;
      // Replaces the ValCtr copied above, matching the ratio base of 2 that BuildRuleOfClass sets.
      rule.m_ValueControl = 2;
    } else {
      rule.m_ValueType = 1;
    }
    rule.m_AdverseLevel = record.ValTyp == 1 ? 2 : record.ValTyp == 2 ? 3 : 1;
  } else {
    rule.m_ValueType = record.ValTyp;
  }
}
