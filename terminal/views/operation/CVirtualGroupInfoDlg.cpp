/*
 * Turns the members of a batch group into grid rows of formatted text, numeric keys and colours,
 * and sums them in a total row. OnInitDialog must run first: it builds the grid, looks up the
 * columns and picks the money unit. ShowGroup then drops the old records, fills one new record per
 * member and finally updates the totals. Both the member rows and the total row reach their cells
 * through the column pointers kept in m_columns.
 */
#include "CVirtualGroupInfoDlg.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "AccountKey.h"
#include "AccountPaneParts.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "Kelvo_String.h"
#include "PublicData.h"
#include "ReportAlignment.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "VirtualAccount.h"
#include "VirtualBatchAccountGroup.h"
#include "WndMessageIds.h"

using namespace AccountGridColumns;

namespace {

constexpr int kSettingMoneyUnit = 7;

// The window's columns; the others of list 5 are shown as stored and stay empty.
constexpr int kWindowColumns[] = {
    AccountId,  Name,         BeginBalance,   Margin,        PositionProfit, ProfitRatio, Phone,      Equity,
    RiskDegree, Commission,   CloseProfit,    Available,     Withdrawable,   FrozenMargin, FrozenCommission,
    ConnectState, TradeProfit, Shares,        UnitNetValue,  TotalNetValue,  NetProfit,   Deposit,    Withdraw,
    OneSideRisk, WarningLine, ForceCloseLine, OpenStatus,    NetDeposit,     Profit,      ProfitRate, MaxDrawdown,
    PriorityFund, DrawdownFromBegin, NetPositionCost, Remark, Pinned};

// The bounds themselves are outside: 0.0005 counts as zero, 0.001 does not. It keeps tiny
// negatives from showing as a signed zero and tiny bases from being divided by.
bool NearZero(double value) { return value > -0.001 && value < 0.001; }

// The format must take exactly one double. Text beyond 63 characters is cut by snprintf.
std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// The base is built before m_ctx, so its arguments come from the parameter and not from the
// member.
CVirtualGroupInfoDlg::CVirtualGroupInfoDlg(const Context& context)
    : BatchGroupInfoDlg({kGridId, 5, ReportPaneLayout::ReadLong, UM_VirtualGroupDlgClosed, kOperationAccountKind},
                        context.frame, context.viewWnd),
      m_ctx(context) {}

void CVirtualGroupInfoDlg::OnInitDialog() {
  CreateGrid();
  SystemConfigItem* item = m_ctx.systemConfig != nullptr ? m_ctx.systemConfig->GetConfig(kSettingMoneyUnit) : nullptr;
  // A missing setting counts as 0 and leaves amounts undivided; 1 selects thousands.
  if (item == nullptr || item->value == 0) {
    m_fMoneyUnit = 1.0;
  } else if (item->value == 1) {
    m_fMoneyUnit = 1000.0;
  } else {
    m_fMoneyUnit = 10000.0;
    // Any other value selects ten thousands and is normalised in the item: a 5 found here becomes
    // 2.
    item->value = 2;
  }
}

void CVirtualGroupInfoDlg::CreateGrid() {
  ReportPaneLayout& layout = GetLayout();
  CKelvoReportControl& grid = GetGrid();
  layout.PrepareGrid();
  CKelvoReportPaintManager* paint = grid.GetPaintManager();
  paint->SetGridStyle(false, 4);
  paint->SetGridStyle(true, 4);
  grid.GetReportHeader()->AllowColumnSort(true);
  grid.EnableDragDrop("VirBatch", 7);
  layout.SetHeaderIcon("开仓状态", 3);
  // A failed read leaves the grid without columns or with its default look, and says nothing.
  if (m_ctx.db != nullptr && layout.ReadColumns(*m_ctx.db, nullptr)) {
    // Only the listed columns get a pointer; the other entries of m_columns keep their initial
    // null, as does a listed column that FindColumn does not find.
    for (int column : kWindowColumns) {
      CKelvoReportColumn* found = AccountGridColumns::FindColumn(layout, column);
      m_columns[column] = found;
      // These two keep the alignment they were read with. So does Remark below, unless
      // IsLeftAligned claims it.
      if (found == nullptr || column == OpenStatus || column == Pinned) continue;
      if (IsLeftAligned(column)) {
        found->SetAlignment(kAlignVCenter | kAlignLeft);
      } else if (column != Remark) {
        found->SetAlignment(kAlignVCenter | kAlignRight);
        found->SetHeaderAlignment(kAlignRight);
      }
    }
    // FillRow writes nothing into this column.
    if (m_columns[Pinned] != nullptr) m_columns[Pinned]->SetVisible(false);
    layout.SetCaptionFont(m_ctx.pixelsPerInch);
    paint->m_clrSecondBack.SetCustomValue(0xF5F5F5);
    layout.ReadStyle(*m_ctx.db, nullptr);
  }
  // Reached after a failed read too, in which case the column pointer passed here is null.
  AccountPaneParts::AddTotalRow(grid, m_columns[AccountId], ItemCount(), true);
  paint->m_clrFooterBack.SetCustomValue(0x969696);
  grid.Populate();
}

// Rebuilds everything on each call, so no cell of an earlier group or an earlier state survives. A
// null group leaves the grid without member rows. The group pointer is kept, not owned.
void CVirtualGroupInfoDlg::ShowGroup(VirtualBatchAccountGroup* group) {
  m_pGroup = group;
  GetGrid().GetRecords()->RemoveAll();
  // The accounts' change marks stay as they are: every cell is written anyway,
  // and the batch grid still has to see what changed.
  if (group != nullptr)
    for (VirtualAccount* member : group->members)
      if (member != nullptr) FillRow(AddMemberRecord(member), *member);
  GetGrid().Populate();
  UpdateTotalRow();
}

// Writes one member's cells. put returns the item it wrote, so a key and a colour can be attached
// to it. Keys come from the undivided value, often times 100, while the text may be in money
// units: 123456 with a unit of 10000 is formatted from 12.3456 but keyed from 123456.
void CVirtualGroupInfoDlg::FillRow(CKelvoReportRecord* record, const VirtualAccount& a) {
  const double u = m_fMoneyUnit;
  Kelvo_String suffixText;
  PublicData::AppendUnitSuffix(static_cast<float>(u), suffixText);
  const std::string suffix = suffixText.c_str();
  std::string text;
  auto put = [&](int column, const std::string& caption) { return Put(record, m_columns[column], caption); };
  const auto keyed = Keyed;
  const auto colored = Colored;
  auto amount = [&](double value) { return FormatAmount(value / u, text) + suffix; };
  // Zero is tested before the division, so the unit does not widen it: 5 in ten thousands still
  // goes to FormatAmount as 0.0005.
  auto amountOrZero = [&](double value) { return NearZero(value) ? "0.00" + suffix : amount(value); };
  // For amounts coloured by sign. Within 0.001 of zero, bounds included, the text is "0.00"
  // without suffix and the key 0. A value of 12.5 with a unit of 1000 is formatted from 0.0125 and
  // keyed 1250.
  auto signedAmount = [&](int column, double value) {
    const bool zero = std::fabs(value) <= 0.001;
    CKelvoReportRecordItem* item = put(column, zero ? std::string("0.00") : amount(value));
    keyed(item, zero ? 0 : value * 100);
    colored(item, SignColor(value, 0.001));
  };
  // Neither divided nor suffixed; used for the two commissions, which stay in plain currency.
  auto plain = [&](double value) { return NearZero(value) ? std::string("0.00") : FormatAmount(value, text); };

  put(AccountId, a.accountId.c_str());
  put(Name, a.investorName.c_str());
  keyed(put(BeginBalance, amountOrZero(a.BeginBalance)), a.BeginBalance);
  // One-sided test: a negative margin also shows as zero and gets key 0.
  const bool margin = a.margin >= 0.001;
  keyed(put(Margin, margin ? amount(a.margin) : "0.00" + suffix), margin ? a.margin * 100 : 0);
  keyed(put(Deposit, amountOrZero(a.Deposit)), a.Deposit * 100);
  keyed(put(PriorityFund, amountOrZero(a.priorityFund)), a.priorityFund * 100);
  keyed(put(Withdraw, amountOrZero(a.Withdraw)), a.Withdraw * 100);
  signedAmount(PositionProfit, a.positionProfit);
  signedAmount(TradeProfit, a.tradeProfit);
  signedAmount(CloseProfit, a.closeProfit);
  put(NetDeposit, amount(a.totalDeposit));
  // Held as a fraction: 0.0123 shows as "1.23%". Anything smaller than 0.0001 either way shows as
  // "0.00%", so no minus sign stands before a zero.
  const double ratio = a.profitRatio;
  colored(put(ProfitRatio, ratio >= 0.0001 || ratio <= -0.0001 ? Printf("%.2f%%", ratio * 100) : "0.00%"),
          SignColor(ratio, 0.00001));
  keyed(put(Withdrawable, amount(a.withQutoa)), a.withQutoa);
  keyed(put(Available, amountOrZero(a.avalible)), a.avalible);
  keyed(put(Equity, amountOrZero(a.DanimicProfit)), a.DanimicProfit);
  keyed(put(FrozenMargin, amountOrZero(a.frozenMargin)), a.frozenMargin * 100);
  keyed(put(Commission, plain(a.commission)), a.commission * 100);
  keyed(put(FrozenCommission, plain(a.frozenCommission)), a.frozenCommission * 100);
  // Derived here from two fields: a close profit of 500 with a commission of 20 gives 480 and the
  // key 48000.
  const double net = a.closeProfit - a.commission;
  CKelvoReportRecordItem* netItem = put(NetProfit, FormatAmount(net, text));
  keyed(netItem, net * 100);
  colored(netItem, SignColor(net, 0.00001));
  // Ratios: no money unit and no suffix, as in the pane's grids.
  const double h = a.HistoryMaxP;
  // DanimicProfit is the value shown under Equity. 90 against a peak of 100 gives -0.1, shown as a
  // fraction and not as a percentage. A peak near zero gives 0 without dividing.
  const double drawdown = NearZero(h) ? 0 : (a.DanimicProfit - h) / h;
  keyed(put(MaxDrawdown, NearZero(h) ? std::string("0.00") : FormatAmount(drawdown, text)), drawdown);
  const double b = a.BeginBalance;
  // Same formula against the opening balance, but with no balance the cell shows "-" while its key
  // is still 0.
  const double fromBegin = NearZero(b) ? 0 : (a.DanimicProfit - b) / b;
  keyed(put(DrawdownFromBegin, NearZero(b) ? std::string("-") : FormatAmount(fromBegin, text)), fromBegin);
  const double t = a.totalDeposit;
  put(Profit, amount(a.DanimicProfit - t));
  // Unlike the two drawdowns this is a percentage: equity of 110 on net deposits of 100 gives
  // "10.00%".
  put(ProfitRate, Printf("%.2lf%%", t == 0 ? 0 : (a.DanimicProfit - t) / t * 100));
  // Frozen margin always counts here. Without equity the ratio is unbounded, as in the pane.
  const double used = a.margin + a.frozenMargin;
  // Percentage of equity in use: margin 60 plus frozen 20 on equity 100 gives 80, shown as
  // "80.00%", keyed 8000 and coloured kRiskHigh. Exactly 75 still gets kRiskNear, exactly 65 gets
  // -1. With nothing in use r stays 0 and the text is "0%".
  double r = 0;
  if (used > 0.00001)
    r = a.DanimicProfit <= 0.00001 ? VirtualAccount::kRatioUnbounded * 100 : used / a.DanimicProfit * 100;
  CKelvoReportRecordItem* risk = put(RiskDegree, used > 0.00001 ? Printf("%.2f%%", r) : "0%");
  keyed(risk, r * 100);
  colored(risk, r > 75 ? kRiskHigh : (r > 65 ? kRiskNear : -1));
  // Guards the division. Without shares these three cells are not written at all. The unit value
  // uses undivided equity: 12000 over 10000 shares gives "1.2000"; only the total value follows
  // the money unit.
  if (a.shares > 0) {
    put(Shares, std::to_string(a.shares));
    put(UnitNetValue, Printf("%.04f", a.DanimicProfit / a.shares));
    keyed(put(TotalNetValue, Printf("%.03f", a.DanimicProfit / u) + suffix), a.DanimicProfit * 100);
  }
  put(Phone, a.phone.c_str());
  keyed(put(NetPositionCost, FormatAmount(a.netPositionCost, text)), a.netPositionCost * 100);
  put(Remark, a.remark.c_str());
}

// Runs after the member rows are in place and does nothing when the grid has no total record.
void CVirtualGroupInfoDlg::UpdateTotalRow() {
  CKelvoReportRecord* total = GetTotalRecord();
  if (total == nullptr) return;
  const AccountPaneParts::AccountSums s = SumMembers<VirtualAccount>();
  std::string text;
  // Plain currency units, whatever the money unit.
  auto put = [&](int column, const std::string& caption) { Put(total, m_columns[column], caption); };
  const std::pair<int, double> sums[] = {
      {BeginBalance, s.beginBalance}, {Margin, s.margin},         {PositionProfit, s.positionProfit},
      {Equity, s.equity},             {Commission, s.commission}, {CloseProfit, s.closeProfit},
      {Available, s.available},       {FrozenMargin, s.frozenMargin}, {FrozenCommission, s.frozenCommission},
      {TradeProfit, s.tradeProfit},   {Deposit, s.deposit},       {PriorityFund, s.priorityFund},
      {Withdraw, s.withdraw},         {NetDeposit, s.netDeposit}, {Withdrawable, s.withdrawable},
      {NetPositionCost, s.netPositionCost}};
  for (const auto& [column, value] : sums) put(column, FormatAmount(value, text));
  // Works on the sums and does not average the members' ratios: equities of 90 and 210 against
  // peaks of 100 and 300 give (300 - 400) / 400 = -0.25. A base near zero gives "0.00" for both
  // columns, where a member row shows "-" for the opening balance.
  auto ratio = [&](int column, double base) {
    const double d = base > -0.00001 && base < 0.00001 ? 0 : (s.equity - base) / base;
    put(column, d > -0.00001 && d < 0.00001 ? std::string("0.00") : FormatAmount(d, text));
  };
  ratio(MaxDrawdown, s.historyMax);
  ratio(DrawdownFromBegin, s.beginBalance);
}

// The cast is unchecked, so member must point at a VirtualAccount. The caller owns the returned
// key.
std::unique_ptr<AccountKey> CVirtualGroupInfoDlg::KeyOf(const void* member) const {
  return std::make_unique<AccountKey>(static_cast<const VirtualAccount*>(member)->accountId.c_str(), "");
}
