// The product-group pane's rule checks: quotes, the per-instrument
// recomputes and the rechecks of a fund account's groups. A quote's checks
// and each refresh of many instruments run in one check pass per group.
#include <algorithm>
#include <string>
#include <vector>

#include "CRealGroupView.h"
#include "CommonHelpers.h"
#include "FundPositionInstruments.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "DepthMarketData.h"
#include "MainFrameServices.h"
#include "MarketInfo.h"
#include "PublicData.h"
#include "RealGroup.h"

namespace {

// Opens a group's check pass for a scope when asked to.
class CheckPassScope {
 public:
  // Begins the group's pass here and ends it in the destructor, so the pass is closed on every way
  // out of the scope, an exception included. With open false the pointer stays null and both ends
  // do nothing.
  CheckPassScope(RealGroup& group, bool open) : m_group(open ? &group : nullptr) {
    if (m_group != nullptr) m_group->BeginCheckPass();
  }
  ~CheckPassScope() {
    if (m_group != nullptr) m_group->EndCheckPass();
  }
  // A copy would end the same pass a second time.
  CheckPassScope(const CheckPassScope&) = delete;
  CheckPassScope& operator=(const CheckPassScope&) = delete;

 private:
  RealGroup* m_group;
};

}  // namespace

// Takes a local copy of the quote and hands it to the other overload, so all groups are checked
// against the same values.
void CRealGroupView::OnReciveMarket(const MarketInfo& quote) {
  DepthMarketData copy;
  // The market view's record is read under its own lock.
  const_cast<MarketInfo&>(quote).GetDepthMarketData(&copy);
  OnReciveMarket(copy);
}

// The quote carries no product id, so the instrument is looked up for it. A quote for an unknown
// instrument is dropped before any group is touched.
void CRealGroupView::OnReciveMarket(const DepthMarketData& quote) {
  if (m_ctx.instruments == nullptr) return;
  // One byte more than the field, so an id that fills it completely still has room for the
  // terminator.
  char instrumentId[sizeof quote.InstrumentID + 1];
  CopyText(instrumentId, quote.InstrumentID, sizeof quote.InstrumentID);
  InstrumentInfo* instrument = m_ctx.instruments->FindInstrument(instrumentId);
  if (instrument == nullptr) return;
  // Stays an empty text when there is no PublicData to ask for the server time.
  char timeText[16] = "";
  if (m_ctx.publicData != nullptr) m_ctx.publicData->GetServerTimeText(timeText);
  char productId[sizeof instrument->ProductID + 1];
  CopyText(productId, instrument->ProductID, sizeof instrument->ProductID);
  CheckAllGroupPlans(instrumentId, productId, timeText, quote);
}

// The pass is opened inside the loop, so one group's pass ends before the next group's begins.
void CRealGroupView::CheckAllGroupPlans(const char* instrumentId, const char* productId, const char* timeText,
                                        const DepthMarketData& quote) {
  for (const auto& entry : m_groups) {
    RealGroup& group = *entry.second;
    // Skipped before the scope object is made, so a group without shares opens no pass.
    if (group.m_dShares == 0) continue;
    CheckPassScope pass(group, m_bCheckPasses);
    group.CheckRiskPlan(instrumentId, productId, timeText, quote);
  }
}

void CRealGroupView::RecheckOptionPremiumForAccount(RealAccount* account) {
  ForGroupsOf(account, [](RealGroup& group) { group.CheckOptionPremiumRules(); });
}

void CRealGroupView::RecheckPositionMarginForAccount(RealAccount* account) {
  ForGroupsOf(account, [](RealGroup& group) { group.CheckPositionMarginRules(); });
}

// Finds the groups by comparing member pointers, so an account that belongs to several groups has
// each of them checked. No check pass is opened on this path.
template <typename Check>
void CRealGroupView::ForGroupsOf(const RealAccount* account, Check check) {
  for (const auto& entry : m_groups) {
    const auto& members = entry.second->m_vecMembers;
    if (std::find(members.begin(), members.end(), account) != members.end()) check(*entry.second);
  }
}

// Shared front of the per-instrument recomputes: a null or unknown group name does nothing. With
// onlyWithShares a group whose shares are 0 is left alone too.
template <typename Recompute>
void CRealGroupView::RecalcGroup(const char* groupName, bool onlyWithShares, Recompute recompute) {
  RealGroup* group = FindGroup(groupName);
  if (group == nullptr || (onlyWithShares && group->m_dShares == 0)) return;
  recompute(*group);
}

void CRealGroupView::RecalcGroupPositionVolume(const char* groupName, const char* instrumentId) {
  RecalcGroup(groupName, true, [&](RealGroup& g) { g.CheckPositionVolumeRules(instrumentId); });
}

void CRealGroupView::RecalcGroupPositionValue(const char* groupName, const char* instrumentId) {
  RecalcGroup(groupName, true, [&](RealGroup& g) { g.UpdatePositionValue(instrumentId); });
}

void CRealGroupView::RecalcGroupExposureCount(const char* groupName, const char* instrumentId) {
  RecalcGroup(groupName, true, [&](RealGroup& g) { g.UpdateExposureVolume(instrumentId); });
}

void CRealGroupView::RecalcGroupExposureMargin(const char* groupName, const char* instrumentId) {
  RecalcGroup(groupName, true, [&](RealGroup& g) { g.CheckExposureMarginRules(instrumentId); });
}

// Unlike the four recomputes above, this one and the next also run for a group without shares.
void CRealGroupView::RecalcGroupFluctuationVolume(const char* groupName, const char* instrumentId) {
  RecalcGroup(groupName, false, [&](RealGroup& g) { g.CheckAdverseVolumeRules(instrumentId); });
}

void CRealGroupView::RecalcGroupFluctuationValue(const char* groupName, const char* instrumentId) {
  RecalcGroup(groupName, false, [&](RealGroup& g) { g.UpdateAdversePosValue(instrumentId); });
}

// Collects the instruments once and runs the same list through every group, without the
// adverse-volume rules. Without a frame or its position list nothing happens.
void CRealGroupView::RecalcAllGroupsForInstruments() {
  FundPositionInstruments* fund = m_ctx.frame != nullptr ? m_ctx.frame->GetFundPositionInstruments() : nullptr;
  if (fund == nullptr) return;
  std::vector<std::string> instruments;
  fund->GetAllPositionInstruments(instruments);
  for (const auto& entry : m_groups) RecalcInstruments(*entry.second, instruments, false);
}

// Covers one group and only the instruments listed for it, and includes the adverse-volume rules
// that the run over all groups leaves out.
void CRealGroupView::RecalcAllGroupsForAccount(const char* groupName) {
  RealGroup* group = FindGroup(groupName);
  FundPositionInstruments* fund = m_ctx.frame != nullptr ? m_ctx.frame->GetFundPositionInstruments() : nullptr;
  if (group == nullptr || fund == nullptr) return;
  std::vector<std::string> instruments;
  fund->GetGroupPositionInstruments(groupName, instruments);
  RecalcInstruments(*group, instruments, true);
}

// One pass encloses the whole list, so ten instruments still mean a single begin and end. The
// group's shares are not tested here, unlike in RecalcGroup.
void CRealGroupView::RecalcInstruments(RealGroup& group, const std::vector<std::string>& instruments,
                                       bool withAdverseVolume) {
  CheckPassScope pass(group, m_bCheckPasses);
  for (const std::string& id : instruments) {
    group.CheckPositionVolumeRules(id.c_str());
    group.CheckExposureMarginRules(id.c_str());
    group.UpdatePositionValue(id.c_str());
    group.UpdateExposureVolume(id.c_str());
    if (withAdverseVolume) group.CheckAdverseVolumeRules(id.c_str());
    group.UpdateAdversePosValue(id.c_str());
  }
}
