/*
 * Builds the grid's columns once and then, on each ShowGroup, replaces all member rows and
 * recomputes the total row. OnInitDialog has to come first, because it fills m_slots, through
 * which FillRow and UpdateTotalRow address their cells. A slot stays null when the column list
 * lacks its caption, and both pass it to Put untested. A cell's text, numeric key and colour are
 * set separately, so a change to one usually needs a look at the others.
 */
#include "CRealGroupInfoDlg.h"

#include <memory>

#include "AccountKey.h"
#include "AccountPaneParts.h"
#include "BatchAccountGroup.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "FundCells.h"
#include "RealAccount.h"
#include "ReportAlignment.h"
#include "WndMessageIds.h"

using namespace FundGridColumns;
using FundCells::Amount;
using FundCells::Format;

namespace {

constexpr int kStatusHeaderIcon = 3;
// Without equity the degree is the pane's 99999, as a percentage.
constexpr double kUnboundedPercent = 9999900.0;

// The captions the dialog has a slot for; the others of list 6 stay empty.
constexpr int kDialogColumns[] = {
    Status,        Account,       BeginBalance, Margin,          PositionProfit, ProfitRatio,  RiskDegree,
    CloseProfit,   Available,     Withdrawable, Credit,          DepositWithdraw, Commission,  DynamicEquity,
    FrozenMargin,  FrozenCommission, ConnectStatus, Name,        Phone,          NetProfit,    Group,
    LockedAmount,  InitialFund,   ProfitPercent, ShareCount,     UnitNetValue,   NetValue,     Deposit,
    Withdraw,      MarketValue,   SingleSideRisk, MarketValueRatio, BrokerName,  MaxDrawdown,  Mortgage,
    Premium,       MarketValueEquity, MaxDrawdownYesterday, MarketValueEquityRisk};

// Open interval around zero. Callers choose the band: 0.001 for money, 0.0001 for the profit
// ratio's text, 0.00001 in the total row.
bool Within(double value, double band) { return value > -band && value < band; }

}  // namespace

// The context is copied, but the objects it points to stay borrowed and must outlive the dialog.
// No grid is built here; that waits for OnInitDialog.
CRealGroupInfoDlg::CRealGroupInfoDlg(const Context& context)
    : BatchGroupInfoDlg({kGridId, 6, ReportPaneLayout::ReadShortWithoutRowHeight, UM_RealGroupDlgClosed, kFundAccountKind},
                        context.frame, context.viewWnd),
      m_ctx(context) {}

void CRealGroupInfoDlg::OnInitDialog() { CreateGrid(); }

void CRealGroupInfoDlg::CreateGrid() {
  ReportPaneLayout& layout = GetLayout();
  CKelvoReportControl& grid = GetGrid();
  layout.PrepareGrid();
  grid.EnableDragDrop("RealBatch", 7);
  grid.GetReportHeader()->AllowColumnSort(true);
  // The failure texts, the header icon and the skipped caption are set ahead of ReadColumns, so
  // that they are in place when the columns are read.
  layout.SetFailureTexts("<Error> Read Real report columns Fail", "");
  layout.SetHeaderIcon("状态", kStatusHeaderIcon);
  layout.SetSkippedCaption("置顶");
  // A failed read leaves the dialog without columns, style or total row.
  if (m_ctx.db == nullptr || !layout.ReadColumns(*m_ctx.db, m_ctx.log)) return;
  m_nColumnCount = layout.GetColumnCount();
  // Columns are matched by caption, so a caption changed in the list and not in InfoOf leaves that
  // slot null and its cells unfilled.
  for (int column : kDialogColumns) {
    CKelvoReportColumn* slot = layout.FindColumn(InfoOf(column).caption);
    m_slots[column] = slot;
    if (slot == nullptr) continue;
    // Text columns go left and the rest right. A left column's header is moved only where
    // headerLeft asks for it.
    if (InfoOf(column).left) {
      slot->SetAlignment(kAlignVCenter | kAlignLeft);
      if (InfoOf(column).headerLeft) slot->SetHeaderAlignment(kAlignLeft);
    } else {
      slot->SetAlignment(kAlignVCenter | kAlignRight);
      slot->SetHeaderAlignment(kAlignRight);
    }
  }
  layout.SetCaptionFont(m_ctx.pixelsPerInch);
  // Only the font and the colours; nothing is logged when the style is missing.
  layout.ReadStyle(*m_ctx.db, nullptr);
  // Has to follow the slot loop, since it takes the account column's slot.
  AccountPaneParts::AddTotalRow(grid, m_slots[Account], ItemCount(), true);
  grid.Populate();
}

// Rows are removed before the null test, so a null group leaves an empty grid, and the total row
// is still brought up to date.
void CRealGroupInfoDlg::ShowGroup(BatchAccountGroup* group) {
  GetGrid().GetRecords()->RemoveAll();
  if (group != nullptr) {
    for (RealAccount* member : group->members) {
      if (member == nullptr) continue;
      CKelvoReportRecord* record = AddMemberRecord(member);
      for (int mark = RealAccount::ColumnMargin; mark <= RealAccount::ColumnProfitRatio; ++mark)
        member->flashColumns[mark] = 1;
      FillRow(record, *member);
    }
    // Runs after all rows are filled and clears every mark, not just the range set above. The
    // marks live on the account itself, so any that were set before this call are gone too.
    for (RealAccount* member : group->members)
      if (member != nullptr)
        for (uint8_t& mark : member->flashColumns) mark = 0;
  }
  // UpdateTotalRow is given no group and relies on what the dialog now holds, so it must come
  // after the row loop.
  GetGrid().Populate();
  UpdateTotalRow();
}

// Fills one freshly added record. Cells that get no Put here stay as AddMemberRecord left them.
void CRealGroupInfoDlg::FillRow(CKelvoReportRecord* record, const RealAccount& a) {
  auto put = [&](int column, const std::string& caption) { return Put(record, m_slots[column], caption); };
  const auto keyed = Keyed;
  const auto colored = Colored;
  // amount: "0.00" with key 0 near zero; key x100 where asked.
  auto amount = [&](int column, double value, bool hundred) {
    // The factor is fixed per column, not per row, which keeps the keys of one column comparable.
    // With hundred set, 12.34 gets key 1234.
    const bool zero = Within(value, 0.001);
    keyed(put(column, zero ? std::string("0.00") : Amount(value)), zero ? 0 : (hundred ? value * 100 : value));
  };
  // The key is scaled by 100 in every case: -12.5 gets -1250. Near zero, text, key and colour all
  // switch together.
  auto signedAmount = [&](int column, double value) {
    const bool zero = !(value > 0.001 || value < -0.001);
    CKelvoReportRecordItem* item = put(column, zero ? std::string("0.00") : Amount(value));
    keyed(item, zero ? 0 : value * 100);
    colored(item, zero ? -1 : SignColor(value, 0.001));
  };

  put(Account, a.accountId.c_str());
  put(Name, a.accountName.c_str());
  put(Phone, a.telephone.c_str());
  amount(BeginBalance, a.beginBalance, false);
  amount(Deposit, a.deposit, true);
  amount(Withdraw, a.Withdraw, true);
  amount(DynamicEquity, a.dinamicProfit, false);
  amount(Available, a.avalible, false);
  // Negative margins show "0.00" too.
  const bool margin = !(a.margin < 0.001);
  // Differs from amount() below zero: a margin of -5 gets "0.00" and key 0 here, where amount()
  // would show the -5.
  keyed(put(Margin, margin ? Amount(a.margin) : std::string("0.00")), margin ? a.margin * 100 : 0);
  amount(Commission, a.commission, true);
  amount(FrozenMargin, a.frozenMargin, true);
  amount(FrozenCommission, a.frozenComm, true);
  signedAmount(PositionProfit, a.positionProfit);
  signedAmount(CloseProfit, a.closeProfit);
  const double ratio = a.profitRatio;
  // profitRatio is a fraction, so 0.125 shows as "12.50%".
  colored(put(ProfitRatio, Within(ratio, 0.0001) ? std::string("0.00%") : Format("%.2f%%", ratio * 100)),
          SignColor(ratio, 0.00001));
  put(DepositWithdraw, Amount(a.despositWithdraw));
  put(Withdrawable, Amount(a.withQutoa));
  // The frozen margin always counts here.
  const double exposure = a.margin + a.frozenMargin;
  double percent = 0;
  // Exposure 400 on equity 500 gives 80: text "80.00%", key 8000 and the high colour. Above 65 and
  // up to 75 gets the near colour, and exactly 65 gets neither. Without equity the unbounded value
  // is used, which also lands in the high colour. The delivery margin and the choice of formula
  // play no part here.
  if (exposure > 0.00001) percent = a.dinamicProfit <= 0.00001 ? kUnboundedPercent : exposure / a.dinamicProfit * 100;
  CKelvoReportRecordItem* risk = put(RiskDegree, exposure > 0.00001 ? Format("%.2f%%", percent) : std::string("0%"));
  keyed(risk, percent * 100);
  colored(risk, percent > 75 ? kRiskHigh : (percent > 65 ? kRiskNear : -1));
  const double net = a.closeProfit - a.commission;
  CKelvoReportRecordItem* netItem = put(NetProfit, Amount(net));
  keyed(netItem, net * 100);
  colored(netItem, SignColor(net, 0.00001));
  const double high = a.HistoryMaxP;
  // Equity 900 against a high of 1000 gives -0.1, which is also the key, unscaled. Without a high
  // the text is "0.00"; without an opening balance the column below shows "-".
  if (!Within(high, 0.001)) {
    const double drawdown = (a.dinamicProfit - high) / high;
    keyed(put(MaxDrawdown, Amount(drawdown)), drawdown);
  } else {
    put(MaxDrawdown, "0.00");
  }
  const double begin = a.beginBalance;
  if (!Within(begin, 0.001)) {
    const double fromBegin = (a.dinamicProfit - begin) / begin;
    keyed(put(MaxDrawdownYesterday, Amount(fromBegin)), fromBegin);
  } else {
    put(MaxDrawdownYesterday, "-");
  }
  // The test protects the division, and members without shares get no text in these three cells.
  // Equity 1050000 over 1000000 shares gives a unit value of "1.0500".
  if (a.amountValues.shar > 0) {
    put(ShareCount, Format("%d", a.amountValues.shar));
    put(UnitNetValue, Format("%.04f", a.dinamicProfit / a.amountValues.shar));
    keyed(put(NetValue, Format("%.03f", a.dinamicProfit)), a.dinamicProfit * 100);
  }
}

// The total record is missing when the columns could not be read, hence the early return.
void CRealGroupInfoDlg::UpdateTotalRow() {
  CKelvoReportRecord* total = GetTotalRecord();
  if (total == nullptr) return;
  const AccountPaneParts::AccountSums s = SumMembers<RealAccount>();
  auto put = [&](int column, const std::string& caption) { Put(total, m_slots[column], caption); };
  // Only columns that can be added up are listed. The drawdowns are ratios and are worked out from
  // the sums afterwards.
  const std::pair<int, double> sums[] = {
      {BeginBalance, s.beginBalance},   {Margin, s.margin},           {PositionProfit, s.positionProfit},
      {DynamicEquity, s.equity},        {Commission, s.commission},   {CloseProfit, s.closeProfit},
      {Available, s.available},         {Withdrawable, s.withdrawable}, {FrozenMargin, s.frozenMargin},
      {FrozenCommission, s.frozenCommission}, {Deposit, s.deposit},   {Withdraw, s.withdraw},
      {DepositWithdraw, s.depositWithdraw}};
  for (const auto& [column, value] : sums) put(column, Amount(value));
  // Summed equity 1800 against a base of 2000 gives -0.1. A base near zero shows "0.00" in both
  // columns, where a member row would show "-" for yesterday's.
  auto ratio = [&](int column, double base) {
    const double d = Within(base, 0.00001) ? 0 : (s.equity - base) / base;
    put(column, Within(d, 0.00001) ? std::string("0.00") : Amount(d));
  };
  ratio(MaxDrawdown, s.historyMax);
  ratio(MaxDrawdownYesterday, s.beginBalance);
}

// The cast is unchecked, so member must be a non-null RealAccount. The caller owns the new key,
// which takes both the account id and the broker id.
std::unique_ptr<AccountKey> CRealGroupInfoDlg::KeyOf(const void* member) const {
  const auto* account = static_cast<const RealAccount*>(member);
  return std::make_unique<AccountKey>(account->accountId.c_str(), account->brokerId.c_str());
}
