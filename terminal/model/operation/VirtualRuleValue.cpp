/*
 * Holds one evaluated rule figure under a five-part key and stores new evaluations into a caller's
 * list. Store walks the list with Matches, overwrites the first entry of the key or appends one,
 * so the list keeps the order in which keys first came. Both constructors draw a fresh serial from
 * one shared counter.
 */
#include "VirtualRuleValue.h"

#include <atomic>
#include <cstring>

namespace {

// Copies are made for the plan view, not only on the data manager thread.
std::atomic<uint64_t> g_lastSerial{0};

// fetch_add returns the count before the addition, so the first serial is 1 and 0 never marks a
// real object. Relaxed order is enough because the counter orders no other data.
uint64_t NextSerial() { return g_lastSerial.fetch_add(1, std::memory_order_relaxed) + 1; }

bool SameText(const Kelvo_String& s, const char* text) {
  return text != nullptr && std::strcmp(s.c_str(), text) == 0;
}

}  // namespace

VirtualRuleValue::VirtualRuleValue(const char* accountIdKey, int32_t planIdKey, int32_t ruleTypeKey,
                                   int32_t objectIdKey, const char* codeKey)
    : accountId(accountIdKey != nullptr ? accountIdKey : ""),
      planId(planIdKey),
      ruleType(ruleTypeKey),
      objectId(objectIdKey),
      code(codeKey != nullptr ? codeKey : ""),
      serial(NextSerial()) {}

// The serial is not copied: a copy is an object of its own and must not pass for its source.
VirtualRuleValue::VirtualRuleValue(const VirtualRuleValue& other)
    : accountId(other.accountId),
      planId(other.planId),
      ruleType(other.ruleType),
      objectId(other.objectId),
      code(other.code),
      value(other.value),
      ruleFlag(other.ruleFlag),
      level(other.level),
      serial(NextSerial()) {}

VirtualRuleValue::~VirtualRuleValue() = default;

bool VirtualRuleValue::Matches(const char* accountIdKey, int32_t planIdKey, int32_t ruleTypeKey, int32_t objectIdKey,
                               const char* codeKey) const {
  // The numbers are compared first, so the texts are read only when all three agree. A null text
  // matches nothing, not even the "" the constructor keeps for it.
  return planId == planIdKey && ruleType == ruleTypeKey && objectId == objectIdKey &&
         SameText(accountId, accountIdKey) && SameText(code, codeKey);
}

VirtualRuleValue* VirtualRuleValue::Store(std::vector<std::unique_ptr<VirtualRuleValue>>& values,
                                          const char* accountId, int32_t planId, int32_t ruleType, int32_t objectId,
                                          const char* code, double newValue, int32_t newLevel,
                                          int32_t newRuleFlag) {
  VirtualRuleValue* entry = nullptr;
  for (const auto& candidate : values) {
    if (candidate->Matches(accountId, planId, ruleType, objectId, code)) {
      entry = candidate.get();
      break;
    }
  }
  if (entry == nullptr) {
    values.push_back(std::make_unique<VirtualRuleValue>(accountId, planId, ruleType, objectId, code));
    entry = values.back().get();
  }
  entry->value = newValue;
  entry->level = newLevel;
  entry->ruleFlag = newRuleFlag;
  return entry;
}
