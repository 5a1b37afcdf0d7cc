#pragma once
// The risk plans and net-value band records of the product groups. Its owner,
// the product-group view, feeds it with the server's plan and band rows and
// asks it which record is in force for a group and which plan an id names.
// User-interface thread only; the trading day and server time come from the
// application's shared data.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "NetValue2RiskPlan.h"
#include "PlanSessionTime.h"
#include "RiskPlanMap.h"

class Kelvo_Log;
struct NetValue2RiskPlanField;
struct RiskPlanField;

class GroupRiskPlanManager {
 public:
  using RecordList = std::vector<std::unique_ptr<NetValue2RiskPlan>>;

  GroupRiskPlanManager();
  virtual ~GroupRiskPlanManager();
  GroupRiskPlanManager(const GroupRiskPlanManager&) = delete;
  GroupRiskPlanManager& operator=(const GroupRiskPlanManager&) = delete;

  // Not owned.
  void SetLog(Kelvo_Log* log) { m_pLog = log; }

  // The record of the group in force at the time of day ("HH:MM:SS"): a
  // dated record of the trading day first, then the session's. Null when none.
  NetValue2RiskPlan* GetTradeObjGroupRiskPlanByID(int32_t groupId, const char* timeText) const;
  RiskPlan* GetRiskPlan(int32_t planId) const { return m_PlanMap.Find(planId); }
  // Adds the record's rule to its plan, creating the plan; a rule type outside
  // 1 to 34 leaves the plan without it.
  void AddRiskPlan(const RiskPlanField& record);
  // Adds the row's band to the group's record in the list, creating the record.
  void AddRiskPlanApplyInfo(const NetValue2RiskPlanField& row, PlanDayType list);
  void DeleteRiskPlan(int32_t planId);
  // Deletes every record of the object and type from the list, of whatever IsToAll.
  void DeleteApplyInfo(int32_t objId, int32_t objType, PlanDayType list);
  // Adds the pool ids that the plan's rules name.
  void CollectPlanObjectIds(int32_t planId, std::set<int32_t>& ids) const;

  // The records of a list in list order.
  const RecordList& GetList(PlanDayType list) const;

 private:
  RecordList& List(PlanDayType list);
  const NetValue2RiskPlan* FindInForce(const RecordList& list, int32_t groupId, int tradingDay, bool dated) const;

  RiskPlanMap m_PlanMap;
  RecordList m_DayList;
  RecordList m_NightList;
  RecordList m_DatedList;
  Kelvo_Log* m_pLog;
};
