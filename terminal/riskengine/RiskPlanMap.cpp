/*
 * Keeps plans keyed by id, owning each through a unique_ptr, so the pointers and references handed
 * out stay valid while other plans come and go but dangle once that plan is deleted.
 */
#include "RiskPlanMap.h"

#include <cstdlib>
#include <cstring>

#include "KVMonitorRiskRecords.h"
#include "Kelvo_Log.h"

RiskPlanMap::~RiskPlanMap() = default;

RiskPlan* RiskPlanMap::Find(int32_t planId) const {
  auto it = m_plans.find(planId);
  return it != m_plans.end() ? it->second.get() : nullptr;
}

// Indexing inserts an empty slot for an unknown id, which is filled at once; Find would otherwise
// return null for an id the map holds.
RiskPlan& RiskPlanMap::FindOrCreate(const RiskPlanField& record) {
  std::unique_ptr<RiskPlan>& slot = m_plans[record.RiskPlanId];
  if (!slot) {
    slot = std::make_unique<RiskPlan>();
    slot->m_RiskPlanId = record.RiskPlanId;
    slot->m_RiskPlanName = Kelvo_String(record.RiskPlanName,
                                        static_cast<int>(strnlen(record.RiskPlanName, sizeof record.RiskPlanName)));
  }
  return *slot;
}

void RiskPlanMap::Delete(int32_t planId, Kelvo_Log* log) {
  if (m_plans.erase(planId) == 0 && log != nullptr) log->Trace(1, "<Error> DeleteRiskPlan error[RiskPlanID:%d]", planId);
}

void RiskPlanMap::CollectPoolIds(int32_t planId, std::set<int32_t>& ids) const {
  const RiskPlan* plan = Find(planId);
  if (plan == nullptr) return;
  // The other types' pool rules do not make the stores ask for their pools.
  static constexpr int32_t kTypesWalked[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                             14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 27, 29};
  // Each listed type lies within 1 to 34, so GetRuleList does not return null here.
  for (int32_t type : kTypesWalked) {
    for (const auto& rule : *plan->GetRuleList(type)) {
      if (rule->m_RiskObjType == static_cast<int32_t>(RiskObjType::Pool)) {
        // Text "12" yields 12; text without leading digits yields 0.
        ids.insert(static_cast<int32_t>(std::strtol(rule->m_RiskObj, nullptr, 10)));
      }
    }
  }
}
