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

int RiskPlan::RepostFlagIndex(int32_t ruleType) {
  // Rule type - 1 for the first ten; the later types were given the free
  // indices as they came, and 17, 30, 32 and 34 have none.
  static constexpr int8_t kIndex[kRuleTypeCount + 1] = {
      -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 10, 12, 26, 13, 15, -1,
      14, 25, 16, 17, 18, 19, 20, 28, 21, 22, 24, 23, -1, 27, -1, 29, -1};
  if (ruleType < 1 || ruleType > kRuleTypeCount) return -1;
  return kIndex[ruleType];
}
