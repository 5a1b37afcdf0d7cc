#include "RiskPlan.h"

RiskPlan::~RiskPlan() = default;

RiskRuleList* RiskPlan::GetRuleList(int32_t ruleType) {
  if (ruleType < 1 || ruleType > kRuleTypeCount) return nullptr;
  return &m_RuleLists[ruleType - 1];
}

const RiskRuleList* RiskPlan::GetRuleList(int32_t ruleType) const {
  return const_cast<RiskPlan*>(this)->GetRuleList(ruleType);
}

void RiskPlan::AppendRule(std::unique_ptr<RiskRule> rule) {
  if (rule == nullptr) return;
  if (RiskRuleList* list = GetRuleList(rule->m_RiskRuleType)) list->push_back(std::move(rule));
}
