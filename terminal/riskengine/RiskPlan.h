#pragma once
// One risk plan: its rules, one list per rule type in the order added, and
// the flags that ask the evaluating code to report the plan's values to the
// plan views again. Owned by a plan store; touched only by the store's thread.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvo_String.h"
#include "RiskRule.h"

using RiskRuleList = std::vector<std::unique_ptr<RiskRule>>;

class RiskPlan {
 public:
  static constexpr int kRuleTypeCount = 34;
  static constexpr int kRepostFlagCount = 30;

  RiskPlan() = default;
  virtual ~RiskPlan();
  RiskPlan(const RiskPlan&) = delete;
  RiskPlan& operator=(const RiskPlan&) = delete;

  // The list of a rule type (1 to 34); null for any other type.
  RiskRuleList* GetRuleList(int32_t ruleType);
  const RiskRuleList* GetRuleList(int32_t ruleType) const;
  // Appends the rule at the end of the list of its m_RiskRuleType; a rule of
  // a type outside 1 to 34 is freed.
  void AppendRule(std::unique_ptr<RiskRule> rule);

  int32_t m_RiskPlanId = 0;
  Kelvo_String m_RiskPlanName;
  std::array<RiskRuleList, kRuleTypeCount> m_RuleLists;  // index: rule type - 1
  // The flag that serves the evaluation of a rule type; -1 for a type without one.
  static int RepostFlagIndex(int32_t ruleType);

  uint8_t m_RepostFlags[kRepostFlagCount] = {};
};
