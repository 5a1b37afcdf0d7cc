#pragma once
// The latest value of one rule of an operation account's risk plan, as the
// risk engine's per-account risk object evaluated it; the risk-plan view shows
// copies. The account id, plan, rule type, object id and code are the key.
// Data manager thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvo_String.h"

class VirtualRuleValue {
 public:
  // The key; value, ruleFlag and level 0.
  VirtualRuleValue(const char* accountId, int32_t planId, int32_t ruleType, int32_t objectId, const char* code);
  // All eight fields.
  VirtualRuleValue(const VirtualRuleValue& other);
  VirtualRuleValue& operator=(const VirtualRuleValue&) = delete;
  ~VirtualRuleValue();

  Kelvo_String accountId;
  int32_t planId;
  int32_t ruleType;  // RiskRuleType
  int32_t objectId;
  Kelvo_String code;
  double value = 0;
  int32_t ruleFlag = 0;  // a further figure of the rule, copied at each evaluation
  int32_t level = 0;     // 1 normal, 2 warning, 3 force close
  // Distinct for every object made, copies included, so that an index of a
  // list tells its entries from later ones at the same address. The key
  // fields never change after construction.
  const uint64_t serial;

  // All five key fields equal (texts exactly).
  bool Matches(const char* accountIdKey, int32_t planIdKey, int32_t ruleTypeKey, int32_t objectIdKey,
               const char* codeKey) const;
  void SetValue(double newValue) { value = newValue; }
  double GetValue() const { return value; }

  // Stores an evaluation into an account's values: overwrites the value, level
  // and flag of the entry of that key, or appends a new entry. Returns it.
  static VirtualRuleValue* Store(std::vector<std::unique_ptr<VirtualRuleValue>>& values, const char* accountId,
                                 int32_t planId, int32_t ruleType, int32_t objectId, const char* code,
                                 double newValue, int32_t newLevel, int32_t newRuleFlag);
};
