/*
 * Keeps the raised rule levels in the order added, where a missing item stands for level 1. Find
 * and Remove share one linear search, so both act on the first match. The pointer Find returns is
 * borrowed and ends when Remove or Clear frees the item.
 */
#include "RiskStateList.h"

#include <cstring>

#include "CommonHelpers.h"

namespace {

constexpr size_t kMaxNameLength = 30;

}  // namespace

RiskStateList::RiskStateList() = default;

RiskStateList::~RiskStateList() = default;

void RiskStateList::Add(int ruleId, const char* name, int level) {
  if (level == 1) return;
  auto item = std::make_unique<RiskStateItem>();
  item->Level = level;
  item->RuleID = ruleId;
  CopyText(item->Name, name, kMaxNameLength);
  m_items.push_back(std::move(item));
}

std::vector<std::unique_ptr<RiskStateItem>>::const_iterator RiskStateList::FindItem(int ruleId,
                                                                                   const char* name) const {
  // A null name searches for the empty one, so strcmp never gets null.
  const char* text = name != nullptr ? name : "";
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if ((*it)->RuleID == ruleId && std::strcmp((*it)->Name, text) == 0) return it;
  }
  return m_items.end();
}

RiskStateItem* RiskStateList::Find(int ruleId, const char* name, int& level) const {
  auto it = FindItem(ruleId, name);
  if (it == m_items.end()) {
    // The level is set on both paths, so a caller can compare levels without testing the pointer.
    level = 1;
    return nullptr;
  }
  level = (*it)->Level;
  return it->get();
}

void RiskStateList::Remove(int ruleId, const char* name) {
  auto it = FindItem(ruleId, name);
  if (it != m_items.end()) m_items.erase(it);
}

void RiskStateList::Clear() { m_items.clear(); }
