/*
 * Selects an account's plan from its net value and the time of day, then runs that plan's rules
 * and records their results. Both evaluation methods look the plan up through the same helper,
 * check single-instrument rules first and summed rules after, and divide by the figure of the
 * record just found. An evaluation scope lends the account a summary of its positions, which is
 * built on first use and shared by nested scopes. Ended summaries go back to a per-thread pool, so
 * their buffers are reused.
 */
#include "VirtualAccountRisk.h"

#include <cstdlib>
#include <cstring>

#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "PostWndMessage.h"
#include "PublicData.h"
#include "QuotedCodes.h"
#include "RiskPlan.h"
#include "RiskPlanItem.h"
#include "VirtualAccount.h"
#include "VirtualAccountRiskServices.h"
#include "VirtualAccountRiskSummary.h"
#include "VirtualNetValue2RiskPlan.h"
#include "VirtualRiskPlanManager.h"
#include "WndMessageIds.h"

namespace {

constexpr double kNetValueFloor = 0.000001;

// Summaries of ended evaluations, kept with their buffers for the next ones.
thread_local std::vector<std::unique_ptr<VirtualAccountRiskSummary>> t_spareSummaries;
// The account whose evaluation last asked for its data ahead; compared only.
thread_local const VirtualAccountRisk* t_lastPrefetched = nullptr;

// hh x 10000 + mm x 100 + ss of one "hh:mm:ss" half; missing parts count 0.
int32_t HhmmssOf(const char* begin, const char* end) {
  int32_t parts[3] = {0, 0, 0};
  int index = 0;
  for (const char* at = begin; at < end && index < 3; ++index) {
    char* stop = nullptr;
    const long part = std::strtol(at, &stop, 10);
    parts[index] = part < -1000000 ? -1000000 : part > 1000000 ? 1000000 : static_cast<int32_t>(part);
    const char* colon = static_cast<const char*>(std::memchr(at, ':', static_cast<size_t>(end - at)));
    if (colon == nullptr) break;
    at = colon + 1;
  }
  // "09:15:30" gives 9 x 10000 + 15 x 100 + 30 = 91530, and "09:15" gives 91500.
  return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

// A null text leaves both bounds as they were. Without a dash the whole text is the start and the
// end becomes 0, so "21:00:00" gives 210000 and 0, which the window test treats as running to
// midnight.
void ParseWindow(const char* text, int32_t& start, int32_t& end) {
  if (text == nullptr) return;
  const char* textEnd = text + std::strlen(text);
  const char* dash = std::strchr(text, '-');
  start = HhmmssOf(text, dash != nullptr ? dash : textEnd);
  end = dash != nullptr ? HhmmssOf(dash + 1, textEnd) : 0;
}

}  // namespace

bool IsWithinWindow(int32_t hhmmss, int32_t start, int32_t end) {
  // Both ends count as inside. For 210000 to 23000, the time 233000 passes the start test and
  // 10000 passes the end test, while 120000 fails both.
  if (start <= end) return hhmmss >= start && hhmmss <= end;
  return hhmmss >= start || hhmmss <= end;
}

VirtualAccountRisk::VirtualAccountRisk() = default;
VirtualAccountRisk::~VirtualAccountRisk() = default;

VirtualAccountRisk::EvaluationScope::EvaluationScope(const VirtualAccountRisk& risk) : m_risk(risk) {
  // An inner scope holds nothing, so its destructor leaves the outer scope's summary in place.
  if (risk.m_summary != nullptr) return;
  if (t_spareSummaries.empty()) {
    m_held = std::make_unique<VirtualAccountRiskSummary>();
  } else {
    m_held = std::move(t_spareSummaries.back());
    t_spareSummaries.pop_back();
  }
  risk.m_summary = m_held.get();
  // What the evaluation reads of this account, asked for at once, unless
  // the account evaluated last on this thread left it in cache.
  if (t_lastPrefetched == &risk) return;
  t_lastPrefetched = &risk;
  risk.m_ruleValueIndex.Prefetch(risk.RuleValues);
  risk.m_storedInstruments.Prefetch();
  if (risk.Account != nullptr) VirtualAccountRiskSummary::Prefetch(*risk.Account);
}

VirtualAccountRisk::EvaluationScope::~EvaluationScope() {
  if (m_held == nullptr) return;
  // The account lets go of the summary before it returns to the spares, since the next scope on
  // this thread may lend it to another account.
  m_risk.m_summary = nullptr;
  m_held->Reset();
  t_spareSummaries.push_back(std::move(m_held));
}

const VirtualAccountRiskSummary& VirtualAccountRisk::Summary() const {
  // Needs an open scope and a linked account: both pointers are used unchecked. Later calls in the
  // same scope get the first result, so positions must not change in between.
  if (!m_summary->IsBuilt()) m_summary->Build(*Account, &m_storedInstruments);
  return *m_summary;
}

const VirtualAccountRiskSummary& VirtualAccountRisk::MarginSummary() const {
  // The margin stage works on the summary's first stage, so that one is built beforehand.
  Summary();
  m_summary->BuildMargins();
  return *m_summary;
}

void VirtualAccountRisk::Init(Kelvo_Log* log, PoolManager* pools, PublicData* sharedData,
                              InstrumentManager* instruments, VirtualAccountRiskServices* services) {
  Log = log;
  Pools = pools;
  SharedData = sharedData;
  Instruments = instruments;
  m_pServices = services;
}

void VirtualAccountRisk::SetSessionTimes(const char* shfx, const char* cffe, const char* night) {
  ParseWindow(shfx, ShfxStart, ShfxEnd);
  ParseWindow(cffe, CffeStart, CffeEnd);
  ParseWindow(night, NightStart, NightEnd);
}

// The caller's buffer must hold the 16 bytes of the clock's text. Without shared data the result
// is an empty text and 0.
int VirtualAccountRisk::ServerTime(char* text) const {
  if (SharedData == nullptr) {
    text[0] = '\0';
    return 0;
  }
  const time_t now = SharedData->LoadServerTime();
  ServerClock& clock = m_serverClock;
  if (clock.source != SharedData || clock.time != now) {
    // Cleared first, so that nothing of the previous time remains if the conversion writes
    // nothing.
    clock.hhmmss = 0;
    clock.text[0] = '\0';
    SharedData->GetServerTime(clock.text, clock.hhmmss);
    clock.source = SharedData;
    clock.time = now;
  }
  std::memcpy(text, clock.text, std::strlen(clock.text) + 1);
  return clock.hhmmss;
}

InstrumentInfo* VirtualAccountRisk::FindInstrument(const char* instrumentId) const {
  return Instruments != nullptr && instrumentId != nullptr ? Instruments->FindInstrument(instrumentId) : nullptr;
}

bool VirtualAccountRisk::CommonBase(int32_t ratioBase, double& base) const {
  switch (ratioBase) {
    case 1: base = TotalNetValue; return true;
    case 2: base = DynamicEquity; return true;
    case 11: base = PreNetValue; return true;
    default: return false;
  }
}

bool VirtualAccountRisk::IsCffexOnly() const {
  char text[16];
  // The start is the account's own field, which begins as the constant but can be set apart from
  // it.
  return IsWithinWindow(ServerTime(text), CffexOnlyStart, CffeEnd);
}

// True means a record is in force, not that its plan exists: the plan may still be null, and each
// caller has to test it.
bool VirtualAccountRisk::FindPlanInForce(const VirtualRiskPlanManager* store, const char* timeText,
                                         bool netValueTest, PlanInForce& found) const {
  if (store == nullptr) return false;
  char serverTime[16];
  if (timeText == nullptr) {
    ServerTime(serverTime);
    timeText = serverTime;
  }
  found.record = store->GetAccountApplyInfo(AccountID.c_str(), timeText, m_applyMemo);
  if (found.record == nullptr) return false;
  // Written as a negated comparison so that a NaN net value is turned away too.
  if (netValueTest && !(NetValue > kNetValueFloor)) return false;
  found.planId = found.record->GetPlanIdByNetValue(NetValue);
  found.plan = store->GetRiskPlan(found.planId);
  found.divisor = found.record->Dis;
  return true;
}

const VirtualNetValue2RiskPlan* VirtualAccountRisk::FindApplyInfo(const char* timeText,
                                                                   const VirtualRiskPlanManager* store) const {
  return store != nullptr ? store->GetAccountApplyInfo(AccountID.c_str(), timeText, m_applyMemo) : nullptr;
}

void VirtualAccountRisk::UpdatePlanByNetValue(const char* timeText, const VirtualRiskPlanManager* store) {
  PlanInForce found;
  if (timeText == nullptr || !FindPlanInForce(store, timeText, true, found)) return;
  const WndHandle planWnd = m_pServices != nullptr ? m_pServices->GetVirPlanWnd() : 0;
  if (found.plan != nullptr) {
    // An unchanged plan needs no message. During the initial load the change is also left out, and
    // CurPlanId keeps its old value, so a call after the load still sees the difference.
    if (found.planId == CurPlanId || (m_pServices != nullptr && m_pServices->IsInitialPlanLoad())) return;
    if (Log != nullptr) {
      Log->Trace(3, "[VirPlan][%s] PlanID is changing!!Old PlanID:[%d] -> New PlanID:[%d]", AccountID.c_str(),
                 CurPlanId, found.planId);
    }
    // The old id is saved before it is overwritten. Falling back to no plan, further down, leaves
    // PrevPlanId untouched.
    PrevPlanId = CurPlanId;
    CurPlanId = found.planId;
    if (planWnd != 0) PostWndMessage(planWnd, UM_VirPlanChanged, 0, 0);
    return;
  }
  // Reached when the record names a plan the store does not have. Because CurPlanId is set to 0
  // afterwards, repeated calls ask the view only once to delete the account's rows.
  if (CurPlanId > 0 && planWnd != 0) {
    auto item = std::make_unique<RiskPlanItem>();
    std::strncpy(item->m_GroupName, AccountID.c_str(), sizeof(item->m_GroupName) - 1);
    item->m_GroupName[sizeof(item->m_GroupName) - 1] = '\0';
    // A failed post leaves the item with us, and it is freed here.
    PostWndMessage(planWnd, UM_DeleteRiskPlanItems, item, 0);
  }
  CurPlanId = 0;
}

bool VirtualAccountRisk::CheckRiskPlan(const char* instrumentId, const char* productId, const char* timeText,
                                       const DepthMarketData* /*quote*/, const VirtualRiskPlanManager* store) {
  // Opened first, so that what the rules read arrives during the look-up.
  EvaluationScope evaluation(*this);
  PlanInForce found;
  // Having no record or too small a net value is a normal outcome and returns true; only a
  // selected plan that is absent returns false.
  if (timeText == nullptr || !FindPlanInForce(store, timeText, true, found)) return true;
  if (found.plan == nullptr) return false;
  CheckSingleRules(found.planId, found.plan, instrumentId, productId, store, found.divisor);
  CheckSumRules(found.planId, found.plan, store, found.divisor);
  return true;
}

bool VirtualAccountRisk::EvaluatePlan(const char* timeText, const VirtualRiskPlanManager* store,
                                      const QuotedCodes& quoted) {
  // Tested before the scope opens, so an account without quotes costs neither a summary nor a
  // prefetch.
  if (quoted.Empty()) return true;
  EvaluationScope evaluation(*this);
  PlanInForce found;
  if (timeText == nullptr || !FindPlanInForce(store, timeText, true, found)) return true;
  if (found.plan == nullptr) return false;
  CheckQuotedSingleRules(found.planId, *found.plan, quoted, store, found.divisor);
  CheckSumRules(found.planId, found.plan, store, found.divisor);
  return true;
}

void VirtualAccountRisk::SetRuleValue(int32_t planId, int32_t ruleType, int32_t objectId, const char* code,
                                      double value, int32_t level, int32_t valueControl) {
  if (Account == nullptr) return;
  // The index gets the list passed in with the values because it holds the keys to entries that
  // the list owns.
  m_ruleValueIndex.Store(RuleValues, AccountID.c_str(), planId, ruleType, objectId, code, value, level,
                         valueControl);
}
