#pragma once
// The entries of an operation account's rule values by their key, kept
// beside the values: the list keeps its order, which the plan view shows,
// and storing an evaluation finds its entry without walking the list or
// reading the entries' texts, as every rule of every evaluation stores one.
// Data manager thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VirtualRuleValue.h"

class VirtualRuleValueIndex {
 public:
  using Values = std::vector<std::unique_ptr<VirtualRuleValue>>;

  // What VirtualRuleValue::Store does to the list, entry for entry: the first
  // entry of the key is overwritten, or a new one appended. Between two
  // calls the list may be cleared or extended without the index; entries
  // are changed only through Store.
  VirtualRuleValue* Store(Values& values, const char* accountId, int32_t planId, int32_t ruleType,
                          int32_t objectId, const char* code, double newValue, int32_t newLevel,
                          int32_t newRuleFlag);
  // Asks the processor to fetch what storing into the list will read, ahead
  // of an evaluation: entries of many accounts are rarely in cache.
  void Prefetch(const Values& values) const;

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = 0;  // index in the list + 1; 0 for an empty slot
  };
  // What the index knows of an entry, so that a look-up reads no text of it.
  struct Known {
    uint64_t serial = 0;
    int32_t planId = 0;
    int32_t ruleType = 0;
    int32_t objectId = 0;
    bool exact = false;  // the account id is m_accountId and code holds the whole code
    char code[32] = {};
  };
  static uint32_t HashOf(int32_t planId, int32_t ruleType, int32_t objectId, const char* code);
  // Whether the list entry at index is the one the index knows, of this key;
  // ownAccount: accountId is m_accountId.
  bool IsEntryOf(const Values& values, size_t index, bool ownAccount, const char* accountId, int32_t planId,
                 int32_t ruleType, int32_t objectId, const char* code) const;
  // The slot of the first entry of the key, or the empty slot where it goes.
  Slot& Find(const Values& values, uint32_t hash, bool ownAccount, const char* accountId, int32_t planId,
             int32_t ruleType, int32_t objectId, const char* code);
  VirtualRuleValue* FindOrAppend(Values& values, const char* accountId, int32_t planId, int32_t ruleType,
                                 int32_t objectId, const char* code);
  void Know(const VirtualRuleValue& value, size_t index);
  // Indexes the list anew for the account id.
  void Rebuild(const Values& values, const char* accountId);

  std::vector<Slot> m_slots;  // open addressing; a power of two, at most half full
  std::vector<Known> m_known;  // by index in the list
  std::string m_accountId;
  const Values* m_values = nullptr;
};
