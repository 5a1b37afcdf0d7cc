// When the operation accounts' plans are evaluated. A quote changes only the
// figures of the accounts that hold its instrument, so only those evaluate
// it; the others evaluate when their own money, share amount, positions or
// bands change, and all of them in a full pass on every new second and after
// time, trading-day, login, plan and pool changes, in slices queued behind
// the other messages. Each evaluation records what the next quotes would:
// the values are those of evaluating every account on every quote, recorded
// when their inputs change.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "ApplicationObjects.h"
#include "DataManager.h"
#include "PositionInfo.h"
#include "PublicData.h"
#include "VirtualAccountRisk.h"

namespace {
// A slice of the full pass ends once it has run this long.
constexpr auto kFullPassSliceBudget = std::chrono::microseconds(800);
}  // namespace

void DataManager::GetQuoteTimeText(char (&text)[16]) const {
  text[0] = '\0';
  const PublicData* application = GetAppPublicData();
  if (application == nullptr) application = SharedData.get();
  if (application != nullptr) application->GetServerTimeText(text);
}

void DataManager::CheckAccountPlans(const char* instrumentId, const char* productId, const char* timeText,
                                    const DepthMarketData* quote) {
  const auto held = PositionsByInstrument.find(std::string_view(instrumentId));
  if (held == PositionsByInstrument.end()) return;
  // The holders in the order of the map of risk states (a long and a short
  // position name the account twice).
  std::vector<std::pair<std::string_view, VirtualAccountRisk*>> holders;
  holders.reserve(held->second.size());
  for (const PositionInfo* position : held->second) {
    if (position->BrokerID[0] != '\0') continue;  // a fund account's
    const std::string_view id(position->AccountID, strnlen(position->AccountID, sizeof position->AccountID));
    const auto risk = Risks.find(id);
    if (risk != Risks.end() && risk->second->Shares != 0) holders.emplace_back(risk->first, risk->second.get());
  }
  std::sort(holders.begin(), holders.end());
  holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
  for (const auto& [id, risk] : holders) risk->CheckRiskPlan(instrumentId, productId, timeText, quote, PlanStore.get());
}

void DataManager::EvaluateAccount(VirtualAccountRisk& risk) {
  if (risk.Shares == 0 || m_quotePlanWalk) return;
  char timeText[16];
  GetQuoteTimeText(timeText);
  risk.EvaluatePlan(timeText, PlanStore.get(), m_quotedCodes);
}

void DataManager::MarkAccountChanged(std::string_view accountId) {
  if (!m_quotePlanWalk && Risks.find(accountId) != Risks.end()) m_changedAccounts.emplace(accountId);
}

void DataManager::EvaluateChangedAccounts() {
  std::set<std::string, std::less<>> changed;
  changed.swap(m_changedAccounts);
  for (const std::string& id : changed) {
    if (VirtualAccountRisk* risk = FindRisk(id.c_str())) EvaluateAccount(*risk);
  }
}

void DataManager::RequestFullPass() {
  if (m_quotePlanWalk) return;
  if (m_fullPass.active) {
    m_fullPass.again = true;
    return;
  }
  m_fullPass.active = true;
  m_fullPass.next.clear();
  Queue(std::make_unique<AdmMsg>(AdmMsgType::EvaluateAccounts));
}

void DataManager::HanEvaluateAccounts(AdmMsg&) {
  if (!m_fullPass.active) return;
  const auto start = std::chrono::steady_clock::now();
  auto at = Risks.lower_bound(m_fullPass.next);
  while (at != Risks.end()) {
    VirtualAccountRisk& risk = *at->second;
    ++at;
    if (risk.Shares == 0) continue;
    EvaluateAccount(risk);
    if (at != Risks.end() && std::chrono::steady_clock::now() - start >= kFullPassSliceBudget) {
      m_fullPass.next = at->first;
      Queue(std::make_unique<AdmMsg>(AdmMsgType::EvaluateAccounts));
      return;
    }
  }
  ++m_fullPass.completed;
  m_fullPass.active = false;
  if (m_fullPass.again) {
    m_fullPass.again = false;
    RequestFullPass();
  }
}

void DataManager::FollowUpEvaluations(AdmMsgType type) {
  switch (type) {
    case AdmMsgType::ReqCurrTime:
    case AdmMsgType::ReqSetTradingDay:
    case AdmMsgType::RspLogin:
    case AdmMsgType::RspQryPosFin:
    case AdmMsgType::RspPoolFin:
    case AdmMsgType::RspPlanFin:
      RequestFullPass();
      break;
    default:
      break;
  }
  if (!m_changedAccounts.empty()) EvaluateChangedAccounts();
}
