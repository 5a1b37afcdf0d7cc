#pragma once
// The risk rules that currently hold an object (a product group or an
// operation account) at a raised level, so that the object can tell when a
// rule's level rises, changes or falls back. Used by its owner's thread only.
#include <memory>
#include <vector>

struct RiskStateItem {
  int Level;      // 2 warning, 3 force close; normal (1) is never stored
  int RuleID;
  char Name[32];  // the rule's object name or code; at most 30 characters
};

class RiskStateList {
 public:
  RiskStateList();
  virtual ~RiskStateList();
  RiskStateList(const RiskStateList&) = delete;
  RiskStateList& operator=(const RiskStateList&) = delete;

  // Appends an item, except for level 1. Callers Find first: an existing item
  // of the same rule and name is not looked for.
  void Add(int ruleId, const char* name, int level);
  // The first item of the rule and exactly this name; level is its level, or 1
  // when there is none.
  RiskStateItem* Find(int ruleId, const char* name, int& level) const;
  // Frees the item Find would return, if any.
  void Remove(int ruleId, const char* name);
  void Clear();

 private:
  std::vector<std::unique_ptr<RiskStateItem>>::const_iterator FindItem(int ruleId, const char* name) const;

  std::vector<std::unique_ptr<RiskStateItem>> m_items;
};
