#pragma once
// The risk plans and net-value band records of the operation accounts, and
// their pool registry. The data manager owns it and feeds it with the server's
// plan, band and pool rows; the accounts' risk states ask it for the record in
// force and for plans. Data manager thread only; the trading day and server
// time come from the data manager's copy of the shared data.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "AccountApplyList.h"
#include "ApplyInfoMemo.h"
#include "PlanSessionTime.h"
#include "PoolManager.h"
#include "RiskPlanMap.h"

class Kelvo_Log;
class PublicData;
struct NetValue2RiskPlanField;
struct RiskPlanField;

class VirtualRiskPlanManager {
 public:
  using RecordList = AccountApplyList::RecordList;

  VirtualRiskPlanManager();
  ~VirtualRiskPlanManager();
  VirtualRiskPlanManager(const VirtualRiskPlanManager&) = delete;
  VirtualRiskPlanManager& operator=(const VirtualRiskPlanManager&) = delete;

  // Neither is owned. Creates the pool registry, which logs to the log.
  void Init(Kelvo_Log* log, PublicData* publicData);

  // The record of the account in force at the time of day ("HH:MM:SS"): a
  // dated record of the trading day first, then the session's. Account ids
  // compare exactly. Null when none.
  VirtualNetValue2RiskPlan* GetAccountApplyInfo(const char* accountId, const char* timeText) const;
  // The same, answered from the caller's memo while its account, time text,
  // trading day and the band lists are unchanged, and memorised otherwise. A
  // time text the sessions cannot read is looked up (and logged) each time.
  VirtualNetValue2RiskPlan* GetAccountApplyInfo(const char* accountId, const char* timeText,
                                                ApplyInfoMemo& memo) const;
  RiskPlan* GetRiskPlan(int32_t planId) const { return m_PlanMap.Find(planId); }
  // Adds the record's rule to its plan, creating the plan; a rule type outside
  // 1 to 32 leaves the plan without it.
  void AddRiskPlan(const RiskPlanField& record);
  // Adds the row's band to the account's record in the list, creating the record.
  void AddRiskPlanApplyInfo(const NetValue2RiskPlanField& row, PlanDayType list);
  // Deletes every record of the account and type from the list, of whatever IsToAll.
  void RemoveApplyInfo(const char* accountId, int32_t objType, PlanDayType list);
  void DeleteRiskPlan(int32_t planId);
  // Adds the pool ids that the plan's rules name.
  void CollectPlanObjectIds(int32_t planId, std::set<int32_t>& ids) const;

  // The records of a list in list order.
  const RecordList& GetList(PlanDayType list) const { return List(list).Records(); }
  // Null before Init.
  PoolManager* GetPoolManager() const { return m_pPoolManager.get(); }
  // Pool ids asked of the server whose answer has not ended; kept here for
  // the plan loading of the data manager.
  std::vector<int32_t>& GetRequestedPools() { return m_RequestedPools; }

 private:
  const AccountApplyList& List(PlanDayType list) const;
  AccountApplyList& List(PlanDayType list);
  static const VirtualNetValue2RiskPlan* FindInForce(const AccountApplyList& list, const char* accountId,
                                                     int tradingDay, bool dated);

  std::unique_ptr<PoolManager> m_pPoolManager;
  RiskPlanMap m_PlanMap;
  AccountApplyList m_DayList;
  AccountApplyList m_NightList;
  AccountApplyList m_DatedList;
  std::vector<int32_t> m_RequestedPools;
  PublicData* m_pPublicData;
  Kelvo_Log* m_pLog;
  // Changes with every change of the band lists (or of the shared data they
  // are read with); unique in the process, so no memo of another store matches.
  uint64_t m_Generation;
};
