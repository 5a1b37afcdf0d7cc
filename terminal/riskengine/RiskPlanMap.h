#pragma once
// The plans of one plan store by plan id; the map owns them.
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "RiskPlan.h"

class Kelvo_Log;
struct RiskPlanField;

class RiskPlanMap {
 public:
  RiskPlanMap() = default;
  ~RiskPlanMap();
  RiskPlanMap(const RiskPlanMap&) = delete;
  RiskPlanMap& operator=(const RiskPlanMap&) = delete;

  // Null when absent.
  RiskPlan* Find(int32_t planId) const;
  // The plan of the record's id; a new one takes the record's id and name, an
  // existing one keeps its name.
  RiskPlan& FindOrCreate(const RiskPlanField& record);
  // Deletes the plan with its rules; an unknown id is logged (log may be null).
  void Delete(int32_t planId, Kelvo_Log* log);
  // Adds the pool id of every pool-scoped rule in the lists of rule types 1
  // to 24, 27 and 29; nothing for an unknown plan.
  void CollectPoolIds(int32_t planId, std::set<int32_t>& ids) const;
  size_t Count() const { return m_plans.size(); }

 private:
  std::map<int32_t, std::unique_ptr<RiskPlan>> m_plans;
};
