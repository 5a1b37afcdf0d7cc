/*
 * Keeps the plans by id and the band records in three lists: day, night and dated. Plan rows and
 * band rows arrive separately, and a new rule takes its divisor from the band records already
 * stored when it is added. A lookup tries the dated list first and falls back to the list of the
 * session that the time text falls in.
 */
#include "GroupRiskPlanManager.h"

#include <algorithm>

#include "ApplicationObjects.h"
#include "KVMonitorRiskRecords.h"
#include "PlanStoreSteps.h"
#include "RiskRuleBuilder.h"

namespace {

constexpr int32_t kProductGroupType = '2';

}  // namespace

GroupRiskPlanManager::GroupRiskPlanManager() : m_pLog(nullptr) {}

GroupRiskPlanManager::~GroupRiskPlanManager() = default;

GroupRiskPlanManager::RecordList& GroupRiskPlanManager::List(PlanDayType list) {
  switch (list) {
    case PlanDayType::Night:
      return m_NightList;
    case PlanDayType::Dated:
      return m_DatedList;
    default:
      return m_DayList;
  }
}

const GroupRiskPlanManager::RecordList& GroupRiskPlanManager::GetList(PlanDayType list) const {
  // The cast is sound because List only picks a member and changes nothing.
  return const_cast<GroupRiskPlanManager*>(this)->List(list);
}

const NetValue2RiskPlan* GroupRiskPlanManager::FindInForce(const RecordList& list, int32_t groupId, int tradingDay,
                                                           bool dated) const {
  for (const auto& record : list) {
    // Records of another account type or with IsToAll other than 2 can sit in the same list, so
    // the id alone is not enough.
    if (record->ObjType != kProductGroupType || record->ObjID != groupId || record->IsToAll != 2) continue;
    if (dated && !IsTradingDayInRange(record->StartDate, record->EndDate, tradingDay)) continue;
    return record.get();
  }
  return nullptr;
}

NetValue2RiskPlan* GroupRiskPlanManager::GetTradeObjGroupRiskPlanByID(int32_t groupId, const char* timeText) const {
  if (groupId == -1) {
    if (m_pLog != nullptr) m_pLog->Trace(1, "<Error> GetTradeObjGroupRiskPlanByID groupid = -1");
    return nullptr;
  }
  const NetValue2RiskPlan* found = nullptr;
  if (const PublicData* publicData = GetAppPublicData()) {
    found = FindInForce(m_DatedList, groupId, publicData->TradingDay, true);
  }
  if (found == nullptr) {
    // Reached only without a dated match, so a bad time text goes unnoticed while a dated record
    // is in force. The 0 trading day is unused because dated is false.
    found = FindSessionRecord<const NetValue2RiskPlan>(
        timeText, kGroupLookupNightStartSeconds, m_pLog,
        [&](PlanDayType list) { return FindInForce(GetList(list), groupId, 0, false); });
  }
  return const_cast<NetValue2RiskPlan*>(found);
}

void GroupRiskPlanManager::AddRiskPlan(const RiskPlanField& record) {
  LogAddRiskPlan(m_pLog, "", record);
  // The plan is created before its rule is built, so it exists even when no rule comes of the
  // record.
  RiskPlan& plan = m_PlanMap.FindOrCreate(record);
  std::unique_ptr<RiskRule> rule = BuildRiskRule(record, kGroupStoreHighestRuleType);
  if (rule == nullptr) return;
  // Must precede AppendRule, which takes the rule away.
  SetNewRuleDisRate(
      *rule, record.RiskPlanId, GetAppPublicData(), m_DatedList, m_DayList, m_NightList,
      [](const NetValue2RiskPlan& dated) { return dated.ObjType == kProductGroupType && dated.IsToAll == 2; },
      m_pLog);
  plan.AppendRule(std::move(rule));
}

void GroupRiskPlanManager::AddRiskPlanApplyInfo(const NetValue2RiskPlanField& row, PlanDayType list) {
  RecordList& records = List(list);
  // Converted as in the record's constructor, so that the comparison matches stored types: '2'
  // becomes 50.
  const int32_t objType = static_cast<unsigned char>(row.AccountType);
  auto it = std::find_if(records.begin(), records.end(), [&](const auto& record) {
    return record->ObjID == row.GroupObjID && record->ObjType == objType && record->IsToAll == row.IsToAll;
  });
  NetValue2RiskPlan* record = nullptr;
  if (it != records.end()) {
    record = it->get();
  } else {
    records.push_back(std::make_unique<NetValue2RiskPlan>(row));
    record = records.back().get();
  }
  // Needed for a new record too, since the constructor copies no band; it also makes Bands.back()
  // below valid.
  record->AddBand(row);
  if (m_pLog != nullptr) {
    const NetValueBand& band = record->Bands.back();
    m_pLog->Trace(3, "<App>[AddRiskPlanApplyInfo] ObjType[%d] ObjID[%d] IsToAll[%d] [%f-%f]RiskPlanList[%d]",
                  record->ObjType, record->ObjID, record->IsToAll, band.Low, band.High, band.RiskPlanId);
  }
}

void GroupRiskPlanManager::DeleteRiskPlan(int32_t planId) { m_PlanMap.Delete(planId, m_pLog); }

void GroupRiskPlanManager::DeleteApplyInfo(int32_t objId, int32_t objType, PlanDayType list) {
  // Destroys the records, so pointers from earlier lookups and their special lines dangle
  // afterwards.
  std::erase_if(List(list),
                [&](const auto& record) { return record->ObjID == objId && record->ObjType == objType; });
}

void GroupRiskPlanManager::CollectPlanObjectIds(int32_t planId, std::set<int32_t>& ids) const {
  m_PlanMap.CollectPoolIds(planId, ids);
}
