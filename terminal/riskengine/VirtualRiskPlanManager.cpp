/*
 * Groups incoming band rows into records, one per account, type and IsToAll, in a day, a night or
 * a dated list, and finds the record that applies at a given time. A look-up tries the dated list
 * against the shared trading day, then the session lists. Adding or removing band rows draws a new
 * generation number, and a caller's memo is reused only while that number matches. Init supplies
 * the log, the shared data and the pool registry, so it comes before look-ups that should see
 * dated records.
 */
#include "VirtualRiskPlanManager.h"

#include <atomic>
#include <cstring>

#include "KVMonitorRiskRecords.h"
#include "PlanStoreSteps.h"
#include "RiskRuleBuilder.h"

namespace {

constexpr int32_t kOperationAccountType = '0';

// The first number handed out is 1, which leaves 0 free to mark a memo as empty.
uint64_t NextGeneration() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

}  // namespace

VirtualRiskPlanManager::VirtualRiskPlanManager()
    : m_pPublicData(nullptr), m_pLog(nullptr), m_Generation(NextGeneration()) {}

// The plans and records go before the pool registry.
VirtualRiskPlanManager::~VirtualRiskPlanManager() = default;

void VirtualRiskPlanManager::Init(Kelvo_Log* log, PublicData* publicData) {
  m_pLog = log;
  m_pPublicData = publicData;
  // Answers memorised without the shared data skipped the dated list, so they must not survive
  // this call.
  m_Generation = NextGeneration();
  m_pPoolManager = std::make_unique<PoolManager>();
  m_pPoolManager->SetLog(log);
}

AccountApplyList& VirtualRiskPlanManager::List(PlanDayType list) {
  switch (list) {
    case PlanDayType::Night:
      return m_NightList;
    case PlanDayType::Dated:
      return m_DatedList;
    default:
      return m_DayList;
  }
}

const AccountApplyList& VirtualRiskPlanManager::List(PlanDayType list) const {
  return const_cast<VirtualRiskPlanManager*>(this)->List(list);
}

const VirtualNetValue2RiskPlan* VirtualRiskPlanManager::FindInForce(const AccountApplyList& list,
                                                                    const char* accountId, int tradingDay,
                                                                    bool dated) {
  const AccountApplyList::AccountRecords* records = list.RecordsOf(accountId);
  if (records == nullptr) return nullptr;
  for (const VirtualNetValue2RiskPlan* record : *records) {
    // Records of another type or IsToAll stay in the list but are passed over; the first record
    // that passes the tests wins, in the order RecordsOf gives.
    if (record->ObjType != kOperationAccountType || record->IsToAll != 2) continue;
    if (dated && !IsTradingDayInRange(record->StartDate, record->EndDate, tradingDay)) continue;
    return record;
  }
  return nullptr;
}

VirtualNetValue2RiskPlan* VirtualRiskPlanManager::GetAccountApplyInfo(const char* accountId,
                                                                      const char* timeText) const {
  const VirtualNetValue2RiskPlan* found = nullptr;
  // Without shared data there is no trading day to test, so the dated list is skipped and the
  // session alone decides.
  if (m_pPublicData != nullptr) found = FindInForce(m_DatedList, accountId, m_pPublicData->TradingDay, true);
  if (found == nullptr) {
    // Session records are not tested for dates, hence the 0 and false handed to FindInForce.
    found = FindSessionRecord<const VirtualNetValue2RiskPlan>(
        timeText, kNightStartSeconds, m_pLog,
        [&](PlanDayType list) { return FindInForce(List(list), accountId, 0, false); });
  }
  return const_cast<VirtualNetValue2RiskPlan*>(found);
}

VirtualNetValue2RiskPlan* VirtualRiskPlanManager::GetAccountApplyInfo(const char* accountId, const char* timeText,
                                                                      ApplyInfoMemo& memo) const {
  const int32_t tradingDay = m_pPublicData != nullptr ? m_pPublicData->TradingDay : 0;
  // A memorised null counts as a hit too: an account without a record is not searched again until
  // the time text, the trading day or the generation changes.
  if (accountId != nullptr && timeText != nullptr && memo.generation == m_Generation &&
      memo.tradingDay == tradingDay && std::strcmp(memo.timeText, timeText) == 0 && memo.accountId == accountId)
    return memo.record;
  VirtualNetValue2RiskPlan* found = GetAccountApplyInfo(accountId, timeText);
  int seconds = 0;
  // Only a readable time is kept: an unreadable one is logged on every look-up.
  if (accountId != nullptr && timeText != nullptr && std::strlen(timeText) < sizeof memo.timeText &&
      SecondsOfTimeText(timeText, seconds)) {
    memo.generation = m_Generation;
    memo.tradingDay = tradingDay;
    std::strcpy(memo.timeText, timeText);
    memo.accountId = accountId;
    memo.record = found;
  } else {
    // No store has generation 0, so the next call with this memo searches again.
    memo.generation = 0;
  }
  return found;
}

void VirtualRiskPlanManager::AddRiskPlan(const RiskPlanField& record) {
  LogAddRiskPlan(m_pLog, " <app> ", record);
  RiskPlan& plan = m_PlanMap.FindOrCreate(record);
  std::unique_ptr<RiskRule> rule = BuildRiskRule(record, kOperationStoreHighestRuleType);
  if (rule == nullptr) return;
  const int32_t planId = record.RiskPlanId;
  SetNewRuleDisRate(
      *rule, planId, m_pPublicData, m_DatedList.Records(), m_DayList.Records(), m_NightList.Records(),
      [planId](const VirtualNetValue2RiskPlan& dated) {
        return dated.ObjType == kOperationAccountType && dated.RiskPlanId == planId && dated.IsToAll == 2;
      },
      m_pLog);
  plan.AppendRule(std::move(rule));
}

void VirtualRiskPlanManager::AddRiskPlanApplyInfo(const NetValue2RiskPlanField& row, PlanDayType list) {
  m_Generation = NextGeneration();
  AccountApplyList& records = List(list);
  // Converted as the record's constructor does it; a plain char above 127 could turn negative and
  // never equal the stored type.
  const int32_t objType = static_cast<unsigned char>(row.AccountType);
  // Records hold the id cut as they store it, so a row finds the record its
  // account's first row made.
  char accountId[sizeof VirtualNetValue2RiskPlan::AccountID];
  CopyText(accountId, row.InvestorID, sizeof row.InvestorID);
  VirtualNetValue2RiskPlan* record = nullptr;
  if (const AccountApplyList::AccountRecords* ofAccount = records.RecordsOf(accountId)) {
    for (VirtualNetValue2RiskPlan* candidate : *ofAccount) {
      if (candidate->ObjType == objType && candidate->IsToAll == row.IsToAll) {
        record = candidate;
        break;
      }
    }
  }
  if (record == nullptr) record = &records.Append(std::make_unique<VirtualNetValue2RiskPlan>(row));
  // A new record starts without bands, so this call serves the first row and later rows alike.
  record->AddBand(row);
  if (m_pLog != nullptr) {
    const NetValueBand& band = record->Bands.back();
    m_pLog->Trace(3, "<App>[AddRiskPlanApplyInfo] <app> ObjType[%d] Accountid[%s] IsToAll[%d] [%f-%f]RiskPlanList[%d]",
                  record->ObjType, record->AccountID, record->IsToAll, band.Low, band.High, band.RiskPlanId);
  }
}

void VirtualRiskPlanManager::RemoveApplyInfo(const char* accountId, int32_t objType, PlanDayType list) {
  // Memos keep bare pointers to records; the new number stops them from returning one that is
  // deleted here.
  m_Generation = NextGeneration();
  List(list).Remove(accountId, objType);
}

// The generation stays as it is, because memos point to band records and not to plans.
void VirtualRiskPlanManager::DeleteRiskPlan(int32_t planId) { m_PlanMap.Delete(planId, m_pLog); }

void VirtualRiskPlanManager::CollectPlanObjectIds(int32_t planId, std::set<int32_t>& ids) const {
  m_PlanMap.CollectPoolIds(planId, ids);
}
