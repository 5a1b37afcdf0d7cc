// The product-group pane kept current: the server's group money pushes and
// the member fund accounts' money changes.
#include <memory>

#include "CRealGroupView.h"
#include "CTradeCacheCenter.h"
#include "CommonHelpers.h"
#include "FundCells.h"
#include "InvestorMoneyList.h"
#include "KVMonitorAccountRecords.h"
#include "MainFrameServices.h"
#include "NetValue2RiskPlan.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "RiskPlan.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {

// The refresh flags a pushed record sets on the plan of its band, and the one
// a push without shares leaves alone.
constexpr int kPushedRefreshFlags[] = {24, 25, 26};
// With shares at zero the loop in ApplyGroupMoney sets every flag of the plan from 0 to
// kRepostFlagCount - 1 and skips this index.
constexpr int kKeptRefreshFlag = 12;

// The band is open at both ends: 0.0000005 counts as zero, 0.000001 does not.
bool IsNearZero(double value) { return value > -0.000001 && value < 0.000001; }

}  // namespace

// Does nothing when the context has no cache center. OnWndMessage calls it before it touches the
// record, so a message counts as acknowledged even if its record turns out to hold nothing to
// apply.
void CRealGroupView::Acknowledge(uint32_t message) {
  if (m_ctx.cacheCenter != nullptr) m_ctx.cacheCenter->SetNeedSend(message);
}

void CRealGroupView::OnWndMessage(WndMessage& message) {
  switch (message.message) {
    case UM_RtnGroupMoney: {
      Acknowledge(UM_RtnGroupMoney);
      // The list is taken out of the message and lives until the end of this statement. When no
      // list comes out, the pane stays as it was.
      if (auto list = message.record.Take<InvestorMoneyList>()) OnReciveGroupMoney(*list);
      break;
    }
    case UM_RealAccountMoneyChanged:
      // The fund-account view's own account, borrowed; not acknowledged.
      OnRealAccountMoneyChanged(reinterpret_cast<RealAccount*>(message.wParam));
      break;
    // One body serves all these ids, so the acknowledgement must use message.message, not a fixed
    // id.
    case UM_RspQryNetValue2RiskPlan:
    case UM_RspQryNetValue2RiskPlanFinish:
    case UM_RspQryRiskPlan:
    case UM_RspQryRiskPlanFinish:
    case UM_RtnRiskPlanUpdate:
    case UM_RtnNetValue2RiskPlanUpdate:
    case UM_RtnPoolInfoUpdate:
    case UM_RspQryPoolInfo:
    case UM_RspQryPoolInfoFinish:
      // The plan download is not kept here yet: the record goes, the road goes on.
      Acknowledge(message.message);
      message.record.Reset();
      break;
    default:
      break;
  }
}

// Applies the records in list order. The server time is read once, so every record of one push is
// judged at the same moment, and the grid is redrawn once at the end instead of per record.
// Without public data the time text stays empty.
void CRealGroupView::OnReciveGroupMoney(const InvestorMoneyList& list) {
  char timeText[16] = "";
  if (m_ctx.publicData != nullptr) m_ctx.publicData->GetServerTimeText(timeText);
  for (size_t i = 0; i < list.GroupMoneyCount(); ++i) ApplyGroupMoney(list.GroupMoney(i), timeText);
  m_grid.RedrawControl();
}

// Applies one pushed record: finds the risk plan, stores the figures in the group, writes its
// cells and recalculates at the end. The steps depend on their order, because several compare the
// group's old values with the record's new ones before these are overwritten.
void CRealGroupView::ApplyGroupMoney(const AccountGroupMoneyField& record, const char* timeText) {
  // One byte longer than the field, so a key that fills the whole field still has room for its
  // terminator.
  char key[sizeof record.GroupKey + 1];
  CopyText(key, record.GroupKey, sizeof record.GroupKey);
  // The plan of the group's band for the pushed unit net value.
  RiskPlan* plan = nullptr;
  // The plan stays null when the group has no band at this time or the band's plan is not in the
  // store, so each later use tests it.
  if (NetValue2RiskPlan* band = m_planStore.GetTradeObjGroupRiskPlanByID(record.GroupID, timeText))
    plan = m_planStore.GetRiskPlan(band->GetPlanIdByNetValue(record.Net));
  // Done before the group is looked up, so the flags are set even for a group this pane does not
  // hold.
  if (plan != nullptr)
    for (int flag : kPushedRefreshFlags) plan->m_RepostFlags[flag] = 1;
  const auto found = m_groups.find(key);
  if (found != m_groups.end()) {
    RealGroup* group = found->second.get();
    // The plan is chosen by the unit net value of the previous push: this
    // record's values are stored below.
    if (group != nullptr) group->UpdatePlanByNetValue(timeText);
    ReportRow* row = RowOf(group);
    if (group == nullptr) {
      Log(1, "<Error> realgroupinfo is null.");
    } else if (row == nullptr) {
      Log(1, "<Error> record is null");
    } else {
      RealGroup& g = *group;
      g.m_dPriorityCapital = record.R5;
      // What remains of the total net value after the priority part: a totalnet of 1000 with R5 at
      // 600 leaves 400.
      g.m_dSubordinatedCapital = record.totalnet - record.R5;
      g.m_dPreNetValue = record.Premium;  // the previous-day net value
      // True only for the push that takes the group from holding shares to holding none: 500 to 0
      // passes, 0 to 0 does not. It needs the old m_dShares, so it must stay above the assignment;
      // below it, old and new would be equal and the product would not be handed to the plan view.
      if (g.m_dShares > 0.0001 && record.shares < 0.0001) {
        GroupFrame* frame = GetGroupFrame();
        if (RiskPlanViewHost* planView = frame != nullptr ? frame->GetRiskPlanView() : nullptr)
          planView->AddNetValueProduct(key);
      }
      g.m_dShares = record.shares;
      // Either value away from zero is enough. WritePushedCells then leaves several cells
      // untouched.
      const bool carriesAB = !IsNearZero(record.A) || !IsNearZero(record.B);
      if (IsShown(TotalNet))
        FundCells::SetTextKey(CellOf(row, TotalNet), UnitAmount(record.totalnet), SortTimes100(record.totalnet));
      g.m_dTotalNetValue = record.totalnet;
      g.m_dInitialNetValue = record.GIA;
      // The rules run once the new shares, total net value and initial net value are stored, and
      // are skipped for a group without shares.
      if (record.shares != 0) {
        g.CheckAbsExposureValueRules();
        g.CheckPositionMarginRules();
        g.CheckOptionPremiumRules();
      }
      if (IsShown(Shares))
        FundCells::SetTextKey(CellOf(row, Shares), UnitAmount(record.shares), SortValue(record.shares));
      if (IsShown(UnitNet)) {
        if (record.shares != 0) {
          FundCells::SetTextKey(CellOf(row, UnitNet), FundCells::Format("%.4f", record.Net), SortTimes100(record.Net));
        } else {
          CellOf(row, UnitNet)->SetText("-");
        }
      }
      if (record.shares == 0 && plan != nullptr)
        for (int flag = 0; flag < RiskPlan::kRepostFlagCount; ++flag)
          if (flag != kKeptRefreshFlag) plan->m_RepostFlags[flag] = 1;
      // Stored only now, because UpdatePlanByNetValue above works with the earlier value.
      // UpdateFunds comes before WritePushedCells, which reads the group's margins and dynamic
      // equity.
      g.m_dUnitNetValue = record.Net;
      g.UpdateFunds(true);
      WritePushedCells(row, g, record, carriesAB);
      // Placed after WritePushedCells, which stores the pushed exposure values in the group.
      if (record.shares != 0) {
        g.UpdateSumExposureMargin(record.totalnet);
        g.UpdateSumAbsExposureMargin(record.R6, record.totalnet);
      }
    }
  }
  // Reached on every path, also when the group is unknown or has no row.
  RecalcAllGroupsForAccount(key);
}

// Writes the record into the row and the group. A hidden column only skips its cell; the group's
// field is stored regardless, so later calculations do not depend on which columns are shown. With
// carriesAB set, the cells guarded by free keep their earlier content, while their fields still
// take the new values.
void CRealGroupView::WritePushedCells(ReportRow* row, RealGroup& g, const AccountGroupMoneyField& record,
                                      bool carriesAB) {
  const bool free = !carriesAB;
  if (IsShown(PositionValue))
    FundCells::SetTextKey(CellOf(row, PositionValue), UnitAmount(record.totalVa), SortTimes100(record.totalVa));
  g.m_dPositionValue = record.totalVa;
  if (IsShown(ExposureValue))
    FundCells::SetTextKey(CellOf(row, ExposureValue), UnitAmount(record.Netting), SortTimes100(record.Netting));
  g.m_dExposureValue = record.Netting;
  if (free && IsShown(ExposureMargin))
    FundCells::SetTextKey(CellOf(row, ExposureMargin), UnitAmount(record.R1), SortTimes100(record.R1));
  g.m_dExposureMargin = record.R1;
  if (free && IsShown(AbsExposureValue)) CellOf(row, AbsExposureValue)->SetText(UnitAmount(record.R2));
  g.m_dAbsExposureValue = record.R2;

  WriteRatioCell(row, PositionValueRatio, record.totalVa, record.totalnet);
  // The margins come from the group, the divisor from the push. With a margin of 200, a frozen
  // margin of 50 and a totalnet of 1000, the two cells read 20.00% and 25.00%.
  WriteRatioCell(row, MarginRatio, g.m_dMargin, record.totalnet);
  WriteRatioCell(row, MarginWithFrozenRatio, g.m_dMargin + g.m_dFrozenMargin, record.totalnet);
  WriteRatioCell(row, ExposureValueRatio, record.Netting, record.totalnet);
  if (free) {
    WriteRatioCell(row, AbsExposureValueRatio, record.R2, record.totalnet);
    WriteRatioCell(row, ExposureMarginRatio, record.R1, record.totalnet);
    if (IsShown(AbsExposureMargin))
      FundCells::SetTextKey(CellOf(row, AbsExposureMargin), FundCells::Amount(record.R6), SortTimes100(record.R6));
  }
  // The record's 360 holds the product's total assets.
  if (IsShown(TotalAsset))
    FundCells::SetTextKey(CellOf(row, TotalAsset), FundCells::Amount(record.Double360), SortValue(record.Double360));

  // Only the cell gets the divided amount; the group keeps the raw one. With a divisor of 10000,
  // an R3 of 50000 shows as 5 and is stored as 50000. The short side works alike.
  const double longValue = record.R3 / m_dAmountDivisor;
  if (IsShown(LongValue)) FundCells::SetTextKey(CellOf(row, LongValue), FundCells::Amount(longValue), SortValue(longValue));
  g.m_dLongPositionValue = record.R3;
  const double shortValue = record.R4 / m_dAmountDivisor;
  if (IsShown(ShortValue))
    FundCells::SetTextKey(CellOf(row, ShortValue), FundCells::Amount(shortValue), SortValue(shortValue));
  g.m_dShortPositionValue = record.R4;

  if (IsShown(PreUnitNet))
    FundCells::SetTextKey(CellOf(row, PreUnitNet), FundCells::Format("%.4f", record.PreNet), SortTimes100(record.PreNet));
  if (IsShown(PreTotalNet))
    FundCells::SetTextKey(CellOf(row, PreTotalNet), FundCells::Amount(record.PreTotalNet), SortValue(record.PreTotalNet));
  // 312 holds the premium, 352 the market-value equity.
  if (free && IsShown(Premium))
    FundCells::SetTextKey(CellOf(row, Premium), FundCells::Amount(record.MarketValue), SortTimes100(record.MarketValue));
  if (free && IsShown(MarketValueEquity))
    FundCells::SetTextKey(CellOf(row, MarketValueEquity), FundCells::Amount(record.TotalAsset),
                          SortTimes100(record.TotalAsset));
  // Written whatever carriesAB says, from the same record field as the market-value equity cell
  // above.
  WriteRiskDegreeCell(row, g, record.TotalAsset, false);
  if (m_slots[Drawdown] != nullptr) {
    // A maximum within 0.00001 of zero cannot serve as divisor and gives 0.00. Otherwise the cell
    // holds a fraction, not a percentage: an equity of 90 against a maximum of 100 reads -0.10.
    const bool hasMax = record.Max < -0.00001 || record.Max > 0.00001;
    const double drawdown = hasMax ? (g.m_dDynamicEquity - record.Max) / record.Max : 0;
    CellOf(row, Drawdown)->SetText(FundCells::Format("%.2f", drawdown));
  }
}

// Shows amount as a percentage of totalNet: 250 of 1000 reads 25.00%. A total net value close to
// zero gives "-" in place of a division; a clearly negative one is still divided by. Only the text
// is set, not the sort key.
void CRealGroupView::WriteRatioCell(ReportRow* row, int column, double amount, double totalNet) {
  if (!IsShown(column)) return;
  const bool none = totalNet > -0.000001 && totalNet < 0.00001;
  CellOf(row, column)->SetText(none ? std::string("-") : FundCells::Format("%.2lf%%", amount / totalNet * 100));
}

// One account can belong to several groups, so each linked group is recalculated and rewritten in
// turn. Links to groups this pane does not hold are skipped.
void CRealGroupView::OnRealAccountMoneyChanged(RealAccount* account) {
  if (account == nullptr) return;
  for (const auto& link : account->GetGroupLinks()) {
    RealGroup* group = FindGroup(link->groupName.c_str());
    if (group == nullptr) continue;
    group->UpdateFunds(false);
    UpdateGroupMoneyCells(group);
    // The band query of a group not queried yet belongs to the plan download.
  }
}

// Expects the group's funds to be up to date, as its caller ensures with UpdateFunds. A group
// without a row is left alone, and each call redraws the grid itself.
void CRealGroupView::UpdateGroupMoneyCells(RealGroup* group) {
  ReportRow* row = RowOf(group);
  if (row == nullptr) return;
  WriteMoneyCells(row, *group, "%.2lf%%", false);
  // Zero and positive values below 0.000001 are logged too. The cells are already written by then,
  // so the warning holds nothing back.
  if (group->m_dTotalNetValue < 0.000001) Log(2, "<Warn> totalnetvalue is < 0");
  m_grid.RedrawControl();
}
