// The operation accounts' plans, bands and pools as the engine loads them
// from the risk server, the plan view's two forms, and the login messages
// after a reconnection.
//
// Each query records what it was sent for: answers of different loads
// interleave (a pushed change during the initial load, a late account's
// bands), so an end completes the purpose of its own query and never another's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "CommonHelpers.h"
#include "DataManager.h"
#include "InstrumentInfo.h"
#include "KVMonitorQueryRecords.h"
#include "Kelvo_Log.h"
#include "MonitorApi.h"
#include "PositionInfo.h"
#include "PositionList.h"
#include "PositionSummary.h"
#include "ProfitRatioRiskCheck.h"
#include "PublicData.h"
#include "RealAccountManager.h"
#include "RiskPlan.h"
#include "RiskPlanItem.h"
#include "VirRiskPlanRowSet.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountRisk.h"
#include "VirtualNetValue2RiskPlan.h"
#include "VirtualRiskPlanManager.h"
#include "WndMessageIds.h"

namespace {

constexpr PlanDayType kAllLists[] = {PlanDayType::Day, PlanDayType::Night, PlanDayType::Dated};
constexpr int32_t kOperationAccountType = '0';

// Gives the text format for the three special line ids, and null for any other id so the caller
// can leave its text empty. With id -2 and a line at 0.85, the plan view gets "预警线:[0.8500]".
const char* LineFormat(int32_t planId) {
  switch (planId) {
    case -2:
      return "预警线:[%.4f]";
    case -3:
      return "强平线:[%.4f]";
    case -4:
      return "补仓线:[%.4f]";
    default:
      return nullptr;
  }
}

// Bounded by the array size because a record field that is filled to its full width has no
// terminator. A 4-byte field holding "ABCD" yields four characters, one holding "AB" and two zero
// bytes yields two.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The strings made by FieldText are temporaries that live until the LogApp call returns, so their
// c_str() pointers stay valid for the formatting. Storing such a pointer in a local first would
// leave it dangling.
void LogPool(const DataManager& dm, const char* name, const PoolInfoField& pool) {
  const auto& m = pool.Members;
  dm.LogApp(name, "Pool:%d,%s,Ins:%s,%d,Ins1:%s,%d,Ins2:%s,%d,Ins3:%s,%d,Ins4:%s,%d,Ins5:%s,%d", pool.PoolId,
            FieldText(pool.PoolName).c_str(), FieldText(pool.Instrument).c_str(), pool.IsProduct,
            FieldText(m[0].Name).c_str(), m[0].Kind, FieldText(m[1].Name).c_str(), m[1].Kind,
            FieldText(m[2].Name).c_str(), m[2].Kind, FieldText(m[3].Name).c_str(), m[3].Kind,
            FieldText(m[4].Name).c_str(), m[4].Kind);
}

void LogPlan(const DataManager& dm, const char* name, const RiskPlanField& p) {
  dm.LogApp(name,
            "Planid:%d,name:%s,RulTyp:%d,Obj:%d,%s,ObjTyp:%d,war:%.5f,Clo:%.5f,valtyp:%d,ValCtr:%d,DirTyp:%d,"
            "Minus:%.5f,CloMinus:%.5f",
            p.RiskPlanId, FieldText(p.RiskPlanName).c_str(), p.RiskRuleType, p.RiskObjID,
            FieldText(p.InstrumentID).c_str(), p.RiskObjType, p.WarningAmount, p.ForceCloseAmount, p.ValTyp,
            p.ValCtr, p.DirTyp, p.WarningAmountMinus, p.ForceCloseAmountMinus);
}

// A zero account type is printed as a blank, since a zero byte written through %c would end the
// log text early for anyone reading it as a C string.
void LogBand(const DataManager& dm, const char* name, const NetValue2RiskPlanField& b) {
  dm.LogApp(name, "inves:%s,brk:%s,acctyp:%c,All:%d,NetArea:%.5f-%.5f,planid:%d,daytyp:%d,disrat:%.2f",
            FieldText(b.InvestorID).c_str(), FieldText(b.BrokerID).c_str(), b.AccountType ? b.AccountType : ' ',
            b.IsToAll, b.NetValueArea[0], b.NetValueArea[1], b.RiskPlanId, b.DayType, b.Dis);
}

}  // namespace

// Risk states.

VirtualAccountRisk& DataManager::EnsureRiskState(const char* accountId) {
  // A null id is filed under the empty string, so the map lookup below works on a real string in
  // both cases.
  const std::string id = accountId != nullptr ? accountId : "";
  std::unique_ptr<VirtualAccountRisk>& entry = Risks[id];
  // Setup runs once, when the state is created. Later calls return the same object untouched, so
  // whatever was null at creation (plan store, shared data, account) is not filled in by this
  // method afterwards.
  if (!entry) {
    entry = std::make_unique<VirtualAccountRisk>();
    entry->AccountID = id.c_str();
    entry->Init(m_log.load(std::memory_order_relaxed), PlanStore ? PlanStore->GetPoolManager() : nullptr,
                SharedData.get(), Instruments, this);
    entry->SetSessionTimes(ShfxWindow.c_str(), CffeWindow.c_str(), NightWindow.c_str());
    if (VirAccounts) entry->Account = VirAccounts->GetVirtualAccount(id.c_str());
  }
  return *entry;
}

// Looks up without creating, unlike EnsureRiskState. Callers use the null result to tell that the
// account has no risk state yet.
VirtualAccountRisk* DataManager::FindRiskState(const char* accountId) const {
  if (accountId == nullptr) return nullptr;
  auto found = Risks.find(accountId);
  return found == Risks.end() ? nullptr : found->second.get();
}

// Picks the account's record by server time. A non-null result also proves that PlanStore exists,
// which is why the view handlers below use PlanStore without testing it again.
VirtualNetValue2RiskPlan* DataManager::RecordInForce(const char* accountId) const {
  if (!PlanStore) return nullptr;
  // Midnight stands in for the time while there is no shared data, so the lookup still gets a
  // well-formed text.
  char timeText[16] = "00:00:00";
  if (SharedData) SharedData->GetServerTimeText(timeText);
  return PlanStore->GetAccountApplyInfo(accountId, timeText);
}

// Sending. Without a session nothing goes out, but the ids still differ so
// that the answers queued by hand match their queries.

void DataManager::SendBandQuery(const char* accountId, BandQueryKind kind) {
  QryNetValue2RiskPlanField query{};
  CopyText(query.InvestorID, accountId);
  query.AccountType = '0';
  const int requestId = Monitor != nullptr ? Monitor->GetRequestID() : ++m_localRequestId;
  if (Monitor != nullptr) Monitor->ReqQryNetValue2RiskPlan(&query, requestId);
  // The kinds are queued per account in sending order, because ReciveRspNet2PlanFinish matches an
  // end to the front of this queue. Pushing in another order would complete the wrong purpose.
  m_bandQueries[accountId].push_back(kind);
  if (m_queryObserver) m_queryObserver('B', 0, accountId, requestId);
}

void DataManager::SendPlanQuery(int32_t planId, PlanQueryKind kind, const char* accountId) {
  RiskPlanUpdateField query{};
  query.ID = planId;
  const int requestId = Monitor != nullptr ? Monitor->GetRequestID() : ++m_localRequestId;
  if (Monitor != nullptr) Monitor->ReqQryRiskPlan(&query, requestId);
  // Filed under the request id and not the plan id, so two open queries for the same plan keep
  // their own kind, account and answering mark.
  m_planQueries[requestId] = PlanQuery{kind, planId, accountId != nullptr ? accountId : ""};
  // Counts the plans an account's band change still waits for. With plans 7 and 9 missing the
  // count becomes 2, and the second plan end brings it to 0 and finishes the change. This kind
  // therefore needs a non-null account id.
  if (kind == PlanQueryKind::BandChange) ++m_bandChangePlans[accountId];
  if (m_queryObserver) m_queryObserver('P', planId, accountId != nullptr ? accountId : "", requestId);
}

void DataManager::SendPoolQuery(int32_t poolId) {
  RiskPlanUpdateField query{};
  query.ID = poolId;
  const int requestId = Monitor != nullptr ? Monitor->GetRequestID() : ++m_localRequestId;
  if (Monitor != nullptr) Monitor->ReqQryPoolInfo(&query, requestId);
  if (m_queryObserver) m_queryObserver('O', poolId, "", requestId);
}

void DataManager::QueryAccountNet2Plan(VirtualAccountRisk& risk) {
  // Once per account: every money message of the account calls this.
  if (risk.BandsRequested) return;
  // Set before sending. From here on StartInitialPlans counts this account among those it must
  // wait for, until BandsAnswered is set.
  risk.BandsRequested = 1;
  SendBandQuery(risk.AccountID.c_str(), BandQueryKind::Initial);
}

// Pools (types 11 and 10).

void DataManager::ReciveRspPool(AdmMsg& message) {
  const PoolInfoField* pool = message.Payload.Get<PoolInfoField>();
  if (pool == nullptr) return;
  LogPool(*this, "ReciveRspPool", *pool);
  if (PlanStore && PlanStore->GetPoolManager()) PlanStore->GetPoolManager()->AddPool(*pool);
}

// Ends one pool's answer. Taking the id off the requested list lets a later plan ask for the pool
// again if it is still absent, and keeps ResendUnansweredQueries from repeating a finished query.
void DataManager::ReciveRspPoolFin(AdmMsg& message) {
  const PoolInfoField* pool = message.Payload.Get<PoolInfoField>();
  if (pool == nullptr) return;
  LogPool(*this, "ReciveRspPoolFin", *pool);
  if (PlanStore) {
    std::vector<int32_t>& requested = PlanStore->GetRequestedPools();
    requested.erase(std::remove(requested.begin(), requested.end(), pool->PoolId), requested.end());
  }
  // Rules that refer to this pool could not be judged on its members until now, so all held
  // positions are checked again.
  CheckAllPositionRules();
}

// Plans (types 12, 13 and 14).

void DataManager::ReciveRspPlan(AdmMsg& message) {
  const RiskPlanField* plan = message.Payload.Get<RiskPlanField>();
  if (plan == nullptr) return;
  LogPlan(*this, "ReciveRspPlan", *plan);
  auto query = m_planQueries.find(message.Id);
  // A row whose request id is not on record is dropped, for example one for a query that
  // ResendUnansweredQueries has since replaced under a new id.
  if (query == m_planQueries.end() || !PlanStore) return;
  // An answer is the whole plan: its first row drops what an earlier answer
  // left (two changes pushed before the first answer, a change during the load).
  if (!query->second.answering) {
    query->second.answering = true;
    // The plan may already be gone, since RtnPlanUpd deletes it before asking. The answering mark
    // limits this to the first row; without it each row would wipe the ones before it.
    if (PlanStore->GetRiskPlan(plan->RiskPlanId) != nullptr) PlanStore->DeleteRiskPlan(plan->RiskPlanId);
  }
  PlanStore->AddRiskPlan(*plan);
}

// Ends one plan query: requests the pools the plan refers to, then completes whatever the query
// was sent for. A second end with the same id finds no entry and does nothing.
void DataManager::ReciveRspPlanFin(AdmMsg& message) {
  const RiskPlanField* record = message.Payload.Get<RiskPlanField>();
  if (record == nullptr) return;
  LogPlan(*this, "ReciveRspPlanFin", *record);
  auto found = m_planQueries.find(message.Id);
  if (found == m_planQueries.end() || !PlanStore) return;
  const int32_t planId = record->RiskPlanId;

  std::set<int32_t> poolIds;
  // The set removes repeats within the plan. A pool is then asked for if it is neither loaded nor
  // already requested, so two plans sharing pool 4 cause one query for it.
  PlanStore->CollectPlanObjectIds(planId, poolIds);
  std::vector<int32_t>& requested = PlanStore->GetRequestedPools();
  for (int32_t poolId : poolIds) {
    if (PlanStore->GetPoolManager() && PlanStore->GetPoolManager()->GetPool(poolId)) continue;
    if (std::find(requested.begin(), requested.end(), poolId) != requested.end()) continue;
    requested.push_back(poolId);
    SendPoolQuery(poolId);
  }

  // Copied before the erase, because the entry's memory goes with it and the account id is still
  // needed below.
  const PlanQuery query = found->second;
  m_planQueries.erase(found);
  switch (query.kind) {
    case PlanQueryKind::PlanChange:
      FinishUpdateRiskPlan(planId);
      break;
    case PlanQueryKind::BandChange: {
      auto waiting = m_bandChangePlans.find(query.accountId);
      // The band change is complete when the last plan it waits for has ended. Earlier ends just
      // lower the count.
      if (waiting != m_bandChangePlans.end() && --waiting->second <= 0) {
        m_bandChangePlans.erase(waiting);
        FinishUpdateNet2Plan(query.accountId.c_str());
      }
      break;
    }
    case PlanQueryKind::Initial: {
      auto initial = InitialPlans.find(query.planId);
      if (initial != InitialPlans.end()) initial->second = 1;
      // With initial plans 3, 5 and 8, the ends of 3 and 5 leave 8 at zero and return here,
      // skipping the flags and the rule check below. The end of 8 passes and finishes the load for
      // every account at once.
      const bool allDone = std::all_of(InitialPlans.begin(), InitialPlans.end(),
                                       [](const auto& entry) { return entry.second != 0; });
      if (!allDone) return;
      FinishAllPlan();
      for (auto& entry : InitialPlans) entry.second = 0;
      PlansPending = 0;
      break;
    }
  }
  // Recomputed from the queries still open instead of simply cleared: if plans 5 and 6 both
  // changed, the end of 5 leaves the flag set until 6 has ended too.
  PlanUpdatePending = std::any_of(m_planQueries.begin(), m_planQueries.end(), [](const auto& entry) {
    return entry.second.kind == PlanQueryKind::PlanChange;
  });
  BandPlansPending = m_bandChangePlans.empty() ? 0 : 1;
  CheckAllPositionRules();
}

// A pushed plan change removes the stored plan and its rows in the window first, then asks for the
// new content. Until the answer arrives the plan is absent from the store, and lookups of it
// return null.
void DataManager::RtnPlanUpd(AdmMsg& message) {
  const RiskPlanUpdateField* update = message.Payload.Get<RiskPlanUpdateField>();
  if (update == nullptr) return;
  LogApp("RtnPlanUpd", "Planid:%d, name:%s", update->ID, FieldText(update->Name).c_str());
  PlanUpdatePending = 1;
  if (PlanStore) PlanStore->DeleteRiskPlan(update->ID);
  if (VirPlanWnd != 0) {
    auto item = std::make_unique<RiskPlanItem>();
    item->m_RiskPlanId = update->ID;
    PostTo(VirPlanWnd, UM_DeleteRiskPlanItems, item);
  }
  SendPlanQuery(update->ID, PlanQueryKind::PlanChange, nullptr);
}

// Bands (types 15, 16 and 17).

void DataManager::RemoveAccountRecords(const char* accountId) {
  if (!PlanStore) return;
  for (PlanDayType list : kAllLists) PlanStore->RemoveApplyInfo(accountId, kOperationAccountType, list);
}

// A pushed band change for one account. Its old records and window rows go, and the query sent
// last brings the new ones; ReciveRspNet2PlanFinish then loads any plans they name that are not in
// the store.
void DataManager::RtnNet2PlanUpdate(AdmMsg& message) {
  const QryNetValue2RiskPlanField* update = message.Payload.Get<QryNetValue2RiskPlanField>();
  if (update == nullptr) return;
  const std::string accountId = FieldText(update->InvestorID);
  LogApp("RtnNet2PlanUpdate", "vec:%s", accountId.c_str());
  MarkAccountChanged(accountId);
  BandUpdatePending = 1;
  // The removal is limited to accounts with a risk state, but the query goes out either way. For
  // the others, the first row of the answer clears what is stored.
  if (FindRiskState(accountId.c_str()) != nullptr) RemoveAccountRecords(accountId.c_str());
  if (VirPlanWnd != 0) {
    auto item = std::make_unique<RiskPlanItem>();
    CopyText(item->m_GroupName, accountId.c_str());
    PostTo(VirPlanWnd, UM_DeleteRiskPlanItems, item);
  }
  SendBandQuery(accountId.c_str(), BandQueryKind::Change);
}

void DataManager::ReciveRspNet2Plan(AdmMsg& message) {
  const NetValue2RiskPlanField* band = message.Payload.Get<NetValue2RiskPlanField>();
  if (band == nullptr) return;
  LogBand(*this, "ReciveRspNet2Plan", *band);
  // An answer is all the account's bands: its first row drops what an earlier
  // answer left (two changes pushed before the first answer, a change during
  // the load, a query that waited across a new login and the one asked again).
  const std::string accountId = FieldText(band->InvestorID);
  // insert() reports true for the first row since the account's last end, so the old records are
  // removed once per answer. This comes before the day type check, so a first row that is itself
  // rejected still clears them.
  if (m_bandAnswers.insert(accountId).second) RemoveAccountRecords(accountId.c_str());
  // The day type is checked before the cast because it comes from the server and selects one of
  // three lists. Rows outside 0 to 2 are logged and dropped.
  if (band->DayType < 0 || band->DayType > 2 || !PlanStore) return;
  PlanStore->AddRiskPlanApplyInfo(*band, static_cast<PlanDayType>(band->DayType));
}

// Ends one account's bands and chooses the next step by the purpose of the query. A change loads
// the missing plans of this account; an initial query either moves the whole initial load on or,
// when that is over, loads this account alone.
void DataManager::ReciveRspNet2PlanFinish(AdmMsg& message) {
  const NetValue2RiskPlanField* band = message.Payload.Get<NetValue2RiskPlanField>();
  if (band == nullptr) return;
  LogBand(*this, "ReciveRspNet2PlanFinish", *band);
  const std::string accountId = FieldText(band->InvestorID);
  // The account's records are whole again: it evaluates by them.
  MarkAccountChanged(accountId);
  // Forgetting the account here makes the next row for it count as the first row of a new answer.
  m_bandAnswers.erase(accountId);

  // Band answers carry no request id: the oldest outstanding query of the
  // account is the one that ended.
  bool outstanding = false;
  BandQueryKind kind = BandQueryKind::Initial;
  auto queries = m_bandQueries.find(accountId);
  if (queries != m_bandQueries.end() && !queries->second.empty()) {
    outstanding = true;
    kind = queries->second.front();
    queries->second.pop_front();
    if (queries->second.empty()) m_bandQueries.erase(queries);
  }
  // Looks through all accounts after this query has been popped, so the pending flag stays set
  // while a change of any other account, or a second one of this account, is unanswered.
  const bool changesLeft = std::any_of(m_bandQueries.begin(), m_bandQueries.end(), [](const auto& entry) {
    return std::find(entry.second.begin(), entry.second.end(), BandQueryKind::Change) != entry.second.end();
  });

  // An end with no recorded query is placed by the flags: a pending change takes precedence, then
  // a running initial load. With neither, there is nothing to complete.
  if (!outstanding) {
    if (BandUpdatePending) {
      BandUpdatePending = changesLeft ? 1 : 0;
      LoadBandChangePlans(accountId.c_str());
    } else if (InitialBandLoad) {
      if (VirtualAccountRisk* risk = FindRiskState(accountId.c_str())) risk->BandsAnswered = 1;
      StartInitialPlans();
    }
    return;
  }
  if (kind == BandQueryKind::Change) {
    BandUpdatePending = changesLeft ? 1 : 0;
    LoadBandChangePlans(accountId.c_str());
    return;
  }
  VirtualAccountRisk* risk = FindRiskState(accountId.c_str());
  if (risk != nullptr) risk->BandsAnswered = 1;
  if (InitialBandLoad) {
    StartInitialPlans();
  } else {
    // An account whose money came after the initial load.
    LoadBandChangePlans(accountId.c_str());
  }
}

// Called at each initial band end, but passes its loop once the last waiting account has answered.
// If A has answered and B has not, it returns; an account C that has not asked does not hold it
// up.
void DataManager::StartInitialPlans() {
  // Only accounts that asked are waited for: one without money never answers.
  for (const auto& [id, risk] : Risks) {
    if (risk->BandsRequested && !risk->BandsAnswered) return;
  }
  InitialBandLoad = 0;
  AllBandsAnswered = 1;
  // Several bands, accounts and lists can name the same plan; the set makes that one query per
  // plan.
  std::set<int32_t> planIds;
  if (PlanStore) {
    for (PlanDayType list : kAllLists) {
      for (const auto& record : PlanStore->GetList(list)) {
        for (const NetValueBand& band : record->Bands) planIds.insert(band.RiskPlanId);
      }
    }
  }
  // With no bands there are no plan ends to wait for, so the pending flag must be cleared here;
  // ReciveRspPlanFin would not get the chance.
  if (planIds.empty()) {
    PlansPending = 0;
    return;
  }
  // Every plan is entered as unfinished next to its query. ReciveRspPlanFin sets the entry to 1
  // and treats the load as done when no zero is left.
  for (int32_t planId : planIds) {
    InitialPlans[planId] = 0;
    SendPlanQuery(planId, PlanQueryKind::Initial, nullptr);
  }
}

void DataManager::LoadBandChangePlans(const char* accountId) {
  BandUpdateAccount = accountId;
  std::set<int32_t> missing;
  if (PlanStore) {
    for (PlanDayType list : kAllLists) {
      for (const auto& record : PlanStore->GetList(list)) {
        if (std::strcmp(record->AccountID, accountId) != 0) continue;
        for (const NetValueBand& band : record->Bands) {
          // Special line ids carry a threshold and no plan, so they are not asked for. Plans
          // already in the store are used as they are.
          if (!IsSpecialLinePlanId(band.RiskPlanId) && PlanStore->GetRiskPlan(band.RiskPlanId) == nullptr)
            missing.insert(band.RiskPlanId);
        }
      }
    }
  }
  if (missing.empty()) {
    // When nothing is missing the change can finish at once, unless plans of an earlier change to
    // this account are still on their way. Then the last of those ends finishes it, so CurPlanId
    // is not set from a half-loaded state.
    if (m_bandChangePlans.find(accountId) == m_bandChangePlans.end()) FinishUpdateNet2Plan(accountId);
    return;
  }
  for (int32_t planId : missing) SendPlanQuery(planId, PlanQueryKind::BandChange, accountId);
  BandPlansPending = 1;
}

// Completion steps.

void DataManager::FinishUpdateRiskPlan(int32_t planId) {
  if (Kelvo_Log* log = m_log.load(std::memory_order_acquire)) {
    log->Trace(3, "<App> FinishUpdateRiskPlan RiskPlanID:%d", planId);
  }
  PostTo(VirPlanWnd, UM_VirRiskPlanUpdated);
}

// Picks the account's plan anew from its changed bands and its current net value. Without a risk
// state or a record in force there is nothing to pick from, and the window is not told.
void DataManager::FinishUpdateNet2Plan(const char* accountId) {
  if (Kelvo_Log* log = m_log.load(std::memory_order_acquire)) {
    log->Trace(3, "[Adm] Finish Update NetValue2RiskPlan, m_Account:%s ", accountId);
  }
  VirtualAccountRisk* risk = FindRiskState(accountId);
  if (risk == nullptr) return;
  const VirtualNetValue2RiskPlan* record = RecordInForce(accountId);
  if (record == nullptr) return;
  risk->CurPlanId = record->GetPlanIdByNetValue(risk->NetValue);
  PostTo(VirPlanWnd, UM_VirNet2PlanUpdated);
}

// Gives each account its plan once all initial plans are in. Accounts without a record in force
// are skipped and keep the CurPlanId they had.
void DataManager::FinishAllPlan() {
  if (Kelvo_Log* log = m_log.load(std::memory_order_acquire)) log->Trace(3, "[Adm] Finish AllAccountRiskPlan");
  for (const auto& [id, risk] : Risks) {
    const VirtualNetValue2RiskPlan* record = RecordInForce(id.c_str());
    if (record == nullptr) continue;
    risk->CurPlanId = record->GetPlanIdByNetValue(risk->NetValue);
    LogApp("FinishAllPlan", "NetValue:%.4f planId:%d", risk->NetValue, risk->CurPlanId);
    PostTo(VirPlanWnd, UM_VirRiskPlanUpdated);
  }
}

// Gathers each instrument once, however many accounts or directions hold it. Positions not linked
// to an instrument are passed over.
void DataManager::CollectHeldInstruments(std::vector<InstrumentInfo*>& instruments) const {
  if (!VirAccounts) return;
  std::set<std::string> seen;
  for (const auto& [id, account] : VirAccounts->GetAccounts()) {
    for (const auto& position : account->positions) {
      if (position->Instrument == nullptr) continue;
      if (seen.insert(FieldText(position->Instrument->InstrumentID)).second) instruments.push_back(position->Instrument);
    }
  }
}

// Checks every risk state against every held instrument, also those the account itself does not
// hold: 3 accounts and 4 instruments give 12 pairs. The cost grows with both, and each completed
// plan change or pool brings a full pass.
void DataManager::CheckAllPositionRules() {
  std::vector<InstrumentInfo*> instruments;
  CollectHeldInstruments(instruments);
  for (const auto& [id, risk] : Risks) {
    for (InstrumentInfo* instrument : instruments) {
      risk->CheckPositionVolumeRules(instrument->InstrumentID, instrument->ProductID, PlanStore.get());
      CheckAccountPositionValue(id.c_str(), instrument->InstrumentID);
    }
  }
}

// The plan view (types 18 and 19).

void DataManager::ReciveWndQryVirPlan(AdmMsg& message) {
  LogApp("ReciveWndQryVirPlan", "-");
  auto rows = std::make_unique<VirRiskPlanRowSet>();
  bool found = false;
  for (const auto& [id, risk] : Risks) {
    const char* accountId = risk->Account != nullptr ? risk->Account->accountId.c_str() : id.c_str();
    const VirtualNetValue2RiskPlan* record = RecordInForce(accountId);
    if (record == nullptr) continue;
    std::vector<const NetValueBand*> lines;
    record->GetSpecialLines(lines);
    for (const NetValueBand* line : lines) {
      // Starts empty, so an id without a format still gives a row, with blank text.
      char text[64] = "";
      if (const char* format = LineFormat(line->RiskPlanId)) std::snprintf(text, sizeof(text), format, line->High);
      rows->AddLineRow(accountId, line->RiskPlanId, text);
      found = true;
    }
    // Worked out from the present net value and not taken from CurPlanId, which is set when plans
    // or bands finish loading and may be older than the value.
    const int32_t planId = record->GetPlanIdByNetValue(risk->NetValue);
    if (RiskPlan* plan = PlanStore->GetRiskPlan(planId)) {
      found = true;
      rows->AddPlanRows(*plan, accountId, planId, plan->m_RiskPlanName.c_str(), PlanStore->GetPoolManager(), record->Dis);
    }
  }
  // No message is posted when no account gave a row, so the asking window must not count on a
  // reply.
  if (found) PostTo(message.ReplyWnd, UM_VirRiskPlanRows, rows);
}

// The numeric form of the plan view. It walks the same accounts and special lines as
// ReciveWndQryVirPlan, but sends current values and levels instead of texts.
void DataManager::ReciveQryVirValue(AdmMsg& message) {
  LogApp("ReciveQryVirValue", "-");
  auto rows = std::make_unique<VirRiskPlanRowSet>();
  bool found = false;
  for (const auto& [id, risk] : Risks) {
    const char* accountId = risk->AccountID.c_str();
    const VirtualNetValue2RiskPlan* record = RecordInForce(accountId);
    if (record == nullptr) continue;
    std::vector<const NetValueBand*> lines;
    record->GetSpecialLines(lines);
    for (const NetValueBand* line : lines) {
      auto row = std::make_unique<RiskPlanItem>();
      CopyText(row->m_GroupName, accountId);
      row->m_RiskPlanId = line->RiskPlanId;
      row->m_CurrentValue = risk->NetValue;
      // Signed: a negative net value is below every line.
      row->m_RiskLevel = risk->NetValue >= line->High ? 1 : 2;
      rows->AddRow(accountId, std::move(row));
      found = true;
    }
    // Rule values are added just when the plan itself is in the store, the same condition under
    // which ReciveWndQryVirPlan adds the plan's rule rows.
    if (PlanStore->GetRiskPlan(record->GetPlanIdByNetValue(risk->NetValue)) != nullptr) {
      found = true;
      rows->AddRuleValues(risk->RuleValues);
    }
  }
  if (found) PostTo(message.ReplyWnd, UM_VirRiskValueRows, rows);
}

// The login after a reconnection (types 26, 27 and 25).

void DataManager::HanReciveCurrentTime(AdmMsg& message) {
  // Take hands the value over to this method, which frees it on return; a message without one
  // leaves the server time as it was.
  std::unique_ptr<int32_t> value = message.Payload.Take<int32_t>();
  if (!value) return;
  LogApp("HanReciveCurrentTime", "%ld", static_cast<long>(*value));
  if (SharedData) SharedData->ServerTime = static_cast<time_t>(*value);
}

void DataManager::HanReciveTradingDay(AdmMsg& message) {
  std::unique_ptr<int32_t> value = message.Payload.Take<int32_t>();
  if (!value) return;
  LogApp("HanReciveTradingDay", "%d", *value);
  if (SharedData) SharedData->TradingDay = *value;
}

void DataManager::ResendUnansweredQueries() {
  // An answer in flight when the connection dropped never comes: ask again,
  // for the same purpose under a new id.
  std::vector<PlanQuery> plans;
  // Copied out first, because SendPlanQuery below writes new entries into the very map being
  // emptied.
  for (const auto& entry : m_planQueries) plans.push_back(entry.second);
  m_planQueries.clear();
  // SendPlanQuery counts each band-change plan again. Keeping the old counts would turn 2 into 4,
  // and with two answers to come the change would not finish.
  m_bandChangePlans.clear();
  std::vector<std::string> bandChanges;
  for (auto& [accountId, kinds] : m_bandQueries) {
    for (BandQueryKind kind : kinds) {
      // One entry per open change, so an account with two unanswered changes is asked twice and
      // its queue again matches the number of answers.
      if (kind == BandQueryKind::Change) bandChanges.push_back(accountId);
    }
  }
  // Initial band queries go out again with the account's next money message;
  // an answer cut by the drop is replaced by the next one's first row.
  m_bandQueries.clear();
  m_bandAnswers.clear();
  for (const PlanQuery& query : plans) {
    // Drops any rows that arrived before the connection was lost, so a partial plan is not used
    // while the new answer is on its way.
    if (PlanStore) PlanStore->DeleteRiskPlan(query.planId);
    SendPlanQuery(query.planId, query.kind, query.accountId.empty() ? nullptr : query.accountId.c_str());
  }
  for (const std::string& accountId : bandChanges) {
    RemoveAccountRecords(accountId.c_str());
    SendBandQuery(accountId.c_str(), BandQueryKind::Change);
  }
  if (PlanStore) {
    // A copy is sorted and thinned, and the requested list itself stays as it is: its entries must
    // remain until ReciveRspPoolFin removes them.
    std::vector<int32_t> pools = PlanStore->GetRequestedPools();
    std::sort(pools.begin(), pools.end());
    pools.erase(std::unique(pools.begin(), pools.end()), pools.end());
    for (int32_t poolId : pools) SendPoolQuery(poolId);
  }
}

// Brings the engine back to a state from which a new login can load it. Accounts with answered
// bands keep them; open queries are sent again and the positions are dropped to be answered
// afresh.
void DataManager::HanRspReLogin(AdmMsg&) {
  LogApp("HanRspReLogin", "-");
  for (const auto& [id, risk] : Risks) {
    if (risk->BandsAnswered) continue;
    // Lets QueryAccountNet2Plan ask again at the account's next money message. Left at 1, the
    // account would count as asked without a query behind it, and StartInitialPlans would go on
    // waiting for it.
    risk->BandsRequested = 0;
    RemoveAccountRecords(risk->AccountID.c_str());
  }
  ResendUnansweredQueries();
  // The positions go, and with them what their per-trade loss alerts stand for.
  if (m_profitRatioCheck) m_profitRatioCheck->EndAll();
  if (Summary) Summary->Clear();
  // Both indexes are emptied before the accounts drop their positions, so that no lookup through
  // them can reach a position that is gone.
  PositionsByInstrument.clear();
  PositionsByUnderlying.clear();
  if (RealAccounts) RealAccounts->ClearAllPositions();
  if (m_positionList) m_positionList->Clear();
  if (VirAccounts) VirAccounts->ClearAllPositions();
}
