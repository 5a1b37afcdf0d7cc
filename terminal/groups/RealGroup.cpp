// The product group itself: construction, the close windows, the money sums,
// the net-value lines and the choice of the risk plan.
#include "RealGroup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ApplicationObjects.h"
#include "GroupCheckPass.h"
#include "GroupFrame.h"
#include "GroupRiskPlanManager.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "NetValue2RiskPlan.h"
#include "PostWndMessage.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RiskPlan.h"
#include "RiskPlanItem.h"
#include "WndMessageIds.h"

namespace {

// Each default needs a time on at least one side of its dash. ReadWindow falls back to these texts
// by calling itself, and a default with both sides empty would recurse without end.
constexpr const char* kDefaultShfx = "14:50:00-15:00:00";
constexpr const char* kDefaultCffe = "14:50:00-15:15:00";
constexpr const char* kDefaultNight = "00:50:00-02:30:00";
constexpr int kNetValueLineKind = 44;

// "HH:MM:SS" as hhmmss; a missing part counts as the last one present.
int ReadClock(const std::string& text) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t start = 0;
  while (count < 3) {
    const size_t colon = text.find(':', start);
    // atoi gives 0 for a part without leading digits, so a malformed text still yields a number
    // and no error. Anything after a third colon is ignored.
    parts[count++] = std::atoi(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start).c_str());
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  // "14:50" has two parts, so the seconds repeat the 50 and the result is 145050; "9" becomes
  // 90909.
  for (int i = count; i < 3; ++i) parts[i] = parts[count - 1];
  return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

// A window "start-end"; without '-' start and end are the same; an empty side
// takes the other's value, and both empty read the default.
void ReadWindow(const char* text, const char* fallback, int32_t& start, int32_t& end) {
  std::string value = text != nullptr && text[0] != '\0' ? text : fallback;
  std::string first = value;
  std::string second = value;
  const size_t dash = value.find('-');
  if (dash != std::string::npos) {
    first = value.substr(0, dash);
    second = value.substr(dash + 1);
  }
  if (first.empty() && second.empty()) {
    // Reached when the text is just "-". The default then replaces both arguments, so the second
    // pass finds a time and ends.
    ReadWindow(fallback, fallback, start, end);
    return;
  }
  // "-15:00:00" leaves first empty, so start and end both become 150000.
  if (first.empty()) first = second;
  if (second.empty()) second = first;
  start = ReadClock(first);
  end = ReadClock(second);
}

// Every id other than -2 and -3 gets the default caption, so the result is never null and can go
// straight into a %s.
const char* LineCaption(int32_t lineId) {
  switch (lineId) {
    case -2:
      return "预警线";
    case -3:
      return "强平线";
    default:
      return "补仓线";
  }
}

}  // namespace

// A plan id of 0 stands for no plan shown; UpdatePlanByNetValue compares against it and returns to
// it. Init does not touch m_nCloseTime, which keeps the value given here.
RealGroup::RealGroup()
    : m_nGroupId(0),
      m_dShares(0),
      m_dTotalNetValue(0),
      m_dUnitNetValue(0),
      m_dPositionValue(0),
      m_dExposureValue(0),
      m_dExposureMargin(0),
      m_dAbsExposureValue(0),
      m_dPriorityCapital(0),
      m_dSubordinatedCapital(0),
      m_dDynamicEquity(0),
      m_dMargin(0),
      m_dFrozenMargin(0),
      m_dInitialNetValue(0),
      m_dPreNetValue(0),
      m_dDrawdown(0),
      m_dPremium(0),
      m_dMarketValueEquity(0),
      m_pRecord(nullptr),
      m_pMainFrame(nullptr),
      m_pPoolManager(nullptr),
      m_pLog(nullptr),
      m_bPlanBindingReceived(false),
      m_nPlanId(0),
      m_bPlanBindingQueried(false),
      m_pInstrumentManager(nullptr),
      m_pPublicData(nullptr),
      m_nShfxStart(0),
      m_nShfxEnd(0),
      m_nCffeStart(0),
      m_nCffeEnd(0),
      m_nNightStart(0),
      m_nNightEnd(0),
      m_nCloseTime(150500),
      m_bSelected(false),
      m_bPinned(false),
      m_dLongPositionValue(0),
      m_dShortPositionValue(0) {}

// Defined here and not in the header because m_pCheckPass is a unique_ptr to GroupCheckPass, which
// the header only declares; deleting it needs the full type.
RealGroup::~RealGroup() = default;

void RealGroup::Init(Kelvo_Log* log, GroupFrame* frame, const char* shfx, const char* cffe, const char* night) {
  m_pLog = log;
  m_pMainFrame = frame;
  GroupViewHost* view = frame != nullptr ? frame->GetGroupView() : nullptr;
  // The pools are read once, so the frame must already have its group view when Init runs;
  // otherwise this pointer stays null.
  m_pPoolManager = view != nullptr ? view->GetPools() : nullptr;
  m_pInstrumentManager = GetAppInstrumentManager();
  m_pPublicData = GetAppPublicData();
  ReadWindow(shfx, kDefaultShfx, m_nShfxStart, m_nShfxEnd);
  ReadWindow(cffe, kDefaultCffe, m_nCffeStart, m_nCffeEnd);
  ReadWindow(night, kDefaultNight, m_nNightStart, m_nNightEnd);
}

// Looks the view and its store up on each call. A non-null result proves that the frame, the group
// view and the store exist, and the callers rely on that when they use them without another test.
NetValue2RiskPlan* RealGroup::FindApplyRecord(const char* timeText) const {
  GroupViewHost* view = m_pMainFrame != nullptr ? m_pMainFrame->GetGroupView() : nullptr;
  GroupRiskPlanManager* store = view != nullptr ? view->GetPlanStore() : nullptr;
  if (store == nullptr || timeText == nullptr) return nullptr;
  return store->GetTradeObjGroupRiskPlanByID(m_nGroupId, timeText);
}

// The sums restart from 0, so repeated calls do not accumulate. The unit net value is not computed
// here: the line test uses whatever m_dUnitNetValue holds, so it must be current before a call
// with specialLines.
void RealGroup::UpdateFunds(bool specialLines) {
  m_dDynamicEquity = 0;
  m_dMargin = 0;
  m_dFrozenMargin = 0;
  m_dDrawdown = 0;
  m_dPremium = 0;
  m_dMarketValueEquity = 0;
  for (const RealAccount* member : m_vecMembers) {
    if (member == nullptr) continue;
    m_dDynamicEquity += member->dinamicProfit;
    m_dMargin += member->margin;
    m_dFrozenMargin += member->frozenMargin;
    m_dPremium += member->premium;
    m_dMarketValueEquity += member->marketValueEquity;
    // Keeps a peak of about 0 out of the division. The members' ratios are added, not averaged: 90
    // against a peak of 100 gives -0.1, and a second member at -0.05 makes the group -0.15.
    if (std::fabs(member->HistoryMaxP) > 0.00001) {
      m_dDrawdown += (member->dinamicProfit - member->HistoryMaxP) / member->HistoryMaxP;
    }
  }
  if (!specialLines || m_pPublicData == nullptr) return;
  char timeText[16] = {};
  m_pPublicData->GetServerTimeText(timeText);
  const NetValue2RiskPlan* record = FindApplyRecord(timeText);
  if (record == nullptr || !record->HasLineItems()) return;
  std::vector<const NetValueBand*> lines;
  record->GetSpecialLines(lines);
  if (lines.empty()) return;
  RiskPlanViewHost* planView = m_pMainFrame->GetRiskPlanView();
  const WndHandle planWindow = planView != nullptr ? planView->GetWindow() : 0;
  bool breached = false;
  for (const NetValueBand* line : lines) {
    // At or above the line is normal; the signed net value counts, so a
    // negative net value never passes for a positive line.
    const int status = m_dUnitNetValue >= line->High ? 1 : 2;
    // Noted before the window test, so the product row is marked even when no plan window is there
    // to take the lines. With a net value of 0.88 and lines at 0.90 and 0.85, the first sets the
    // flag and the second leaves it set.
    if (status == 2) breached = true;
    if (planWindow == 0) continue;
    auto row = std::make_unique<RiskPlanItem>();
    std::snprintf(row->m_GroupName, sizeof(row->m_GroupName), "%s", m_strGroupName.c_str());
    row->m_RiskPlanId = line->RiskPlanId;
    row->m_RiskRuleType = 0;
    row->m_RiskObjID = 0;
    row->m_CurrentValue = m_dUnitNetValue;
    row->m_RiskLevel = status;
    PostWndMessage(planWindow, UM_UpdateRiskPlanItem, row);
  }
  // One mark for all lines, so a breached warning line is not cleared by an
  // unbreached force-close line after it.
  if (RiskAccountViewHost* riskView = m_pMainFrame->GetRiskAccountView()) {
    riskView->SetProductRuleRisk(m_strGroupName.c_str(), kNetValueLineKind, breached ? 2 : 1);
  }
}

// The request carries only the group name, so it is not tied to one plan. Without a plan window
// nothing is posted.
void RealGroup::PostDeleteRows() {
  RiskPlanViewHost* planView = m_pMainFrame != nullptr ? m_pMainFrame->GetRiskPlanView() : nullptr;
  const WndHandle planWindow = planView != nullptr ? planView->GetWindow() : 0;
  if (planWindow == 0) return;
  auto row = std::make_unique<RiskPlanItem>();
  std::snprintf(row->m_GroupName, sizeof(row->m_GroupName), "%s", m_strGroupName.c_str());
  PostWndMessage(planWindow, UM_DeleteRiskPlanItems, row);
}

void RealGroup::UpdatePlanByNetValue(const char* timeText) {
  const NetValue2RiskPlan* record = FindApplyRecord(timeText);
  if (record == nullptr) return;
  // A net value of 0 or below leaves the current plan and its rows as they are.
  if (m_dUnitNetValue <= 1e-6) return;
  GroupViewHost* view = m_pMainFrame->GetGroupView();
  const int32_t planId = record->GetPlanIdByNetValue(m_dUnitNetValue);
  const RiskPlan* plan = view->GetPlanStore()->GetRiskPlan(planId);
  RiskPlanViewHost* planView = m_pMainFrame->GetRiskPlanView();
  const WndHandle planWindow = planView != nullptr ? planView->GetWindow() : 0;
  if (plan == nullptr) {
    // Rows are removed only if a plan was in force. Resetting the id makes the next plan found
    // count as a change, even if it is the same one as before.
    if (m_nPlanId > 0) PostDeleteRows();
    m_nPlanId = 0;
    return;
  }
  if (planId == m_nPlanId) return;
  // This return and the next come before m_nPlanId is stored, so a change met while plans load or
  // without a window is tried again on the next call.
  if (view->IsLoadingPlans()) return;
  if (planWindow == 0) return;
  if (m_pLog != nullptr) {
    m_pLog->Trace(3, "<App> [%s] PlanID is changing!!Old PlanID:[%d] -> New PlanID:[%d]", m_strGroupName.c_str(),
                  m_nPlanId, planId);
  }
  m_nPlanId = planId;
  // Must precede the posts below: the request names the whole group, so sent later it would cover
  // the new rows too.
  PostDeleteRows();
  std::vector<const NetValueBand*> lines;
  record->GetSpecialLines(lines);
  for (const NetValueBand* line : lines) {
    char text[64];
    // A line of id -3 at 0.85 reads "强平线:[0.8500]".
    std::snprintf(text, sizeof(text), "%s:[%.4f]", LineCaption(line->RiskPlanId), line->High);
    view->PostSpecialLineRiskPlan(m_strGroupName.c_str(), line->RiskPlanId, text, planWindow);
  }
  view->PostAllRiskPlanRule(*plan, m_strGroupName.c_str(), planId, plan->m_RiskPlanName.c_str(), planWindow);
}

// The amount is set to 0 for an unknown code, but a known code can also give 0, so a caller that
// divides must test both the result and the amount. Code 2 is only as fresh as the last
// UpdateFunds.
bool RealGroup::GetDenominatorAmount(int code, double& amount) const {
  switch (code) {
    case 1:
      amount = m_dTotalNetValue;
      return true;
    case 2:
      amount = m_dDynamicEquity;
      return true;
    case 4:
      amount = m_dSubordinatedCapital;
      return true;
    case 10:
      amount = m_dInitialNetValue;
      return true;
    case 11:
      amount = m_dPreNetValue;
      return true;
    default:
      amount = 0;
      return false;
  }
}

std::map<std::string, std::unique_ptr<RealGroup>> BuildProductGroups(const RealAccountManager& accounts,
                                                                     Kelvo_Log* log, GroupFrame* frame,
                                                                     const char* shfx, const char* cffe,
                                                                     const char* night) {
  std::map<std::string, std::unique_ptr<RealGroup>> groups;
  for (const auto& entry : accounts.GetAccounts()) {
    // The groups keep this raw pointer, so the account store must outlive them.
    RealAccount* account = entry.second.get();
    for (const auto& link : account->GetGroupLinks()) {
      const std::string name = link->groupName.c_str();
      auto found = groups.find(name);
      if (found == groups.end()) {
        // The test applies only while the group does not exist; a link with id 0 still joins a
        // group made earlier under its name.
        if (link->groupId == 0 || name.empty()) continue;
        auto group = std::make_unique<RealGroup>();
        group->Init(log, frame, shfx, cffe, night);
        // Only the names are filled in; m_nGroupId keeps the constructor's 0, and FindApplyRecord
        // searches by that id.
        group->m_strGroupName = link->groupName;
        group->m_strNickName = link->groupNickName;
        found = groups.emplace(name, std::move(group)).first;
      }
      // One entry is added per link, so an account with two links of the same name would be
      // counted twice in UpdateFunds.
      found->second->m_vecMembers.push_back(account);
    }
  }
  return groups;
}
