#include "CRealGroupInfoDlg.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "AccountKey.h"
#include "AccountPaneParts.h"
#include "BatchAccountGroup.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "FundCells.h"
#include "MainFrameServices.h"
#include "PostWndMessage.h"
#include "RealAccount.h"
#include "ReportAlignment.h"
#include "ReportNotify.h"
#include "WndMessageIds.h"

using namespace FundGridColumns;
using FundCells::Amount;
using FundCells::Format;

namespace {

constexpr int kStatusHeaderIcon = 3;
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kGreen = 0x00C800;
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

bool Within(double value, double band) { return value > -band && value < band; }

int32_t SignColor(double value, double band) { return value > band ? kRed : (value < -band ? kGreen : -1); }

// Items are found by the stored column positions, which may leave gaps.
int ItemCount(const CKelvoReportControl& grid) {
  const CKelvoReportColumns* columns = grid.GetColumns();
  int items = std::max(columns->GetAddedCount(), 1);
  for (int i = 0; i < columns->GetAddedCount(); ++i) items = std::max(items, columns->GetAdded(i)->GetItemIndex() + 1);
  return items;
}

}  // namespace

CRealGroupInfoDlg::CRealGroupInfoDlg(const Context& context)
    : m_ctx(context), m_layout(&m_grid, 6, ReportPaneLayout::ReadShortWithoutRowHeight, ReportPaneLayout::WriteNothing) {
  m_grid.SetControlId(kGridId);
  m_grid.SetNotifyHandler([this](const ReportNotify& notify) {
    if (notify.code == NM_CLICK) OnGridClick(notify);
  });
}

void CRealGroupInfoDlg::OnInitDialog() { CreateGrid(); }

void CRealGroupInfoDlg::CreateGrid() {
  m_layout.PrepareGrid();
  m_grid.EnableDragDrop("RealBatch", 7);
  m_grid.GetReportHeader()->AllowColumnSort(true);
  m_layout.SetFailureTexts("<Error> Read Real report columns Fail", "");
  m_layout.SetHeaderIcon("状态", kStatusHeaderIcon);
  m_layout.SetSkippedCaption("置顶");
  // A failed read leaves the dialog without columns, style or total row.
  if (m_ctx.db == nullptr || !m_layout.ReadColumns(*m_ctx.db, m_ctx.log)) return;
  m_nColumnCount = m_layout.GetColumnCount();
  for (int column : kDialogColumns) {
    CKelvoReportColumn* slot = m_layout.FindColumn(InfoOf(column).caption);
    m_slots[column] = slot;
    if (slot == nullptr) continue;
    if (InfoOf(column).left) {
      slot->SetAlignment(kAlignVCenter | kAlignLeft);
      if (InfoOf(column).headerLeft) slot->SetHeaderAlignment(kAlignLeft);
    } else {
      slot->SetAlignment(kAlignVCenter | kAlignRight);
      slot->SetHeaderAlignment(kAlignRight);
    }
  }
  m_layout.SetCaptionFont(m_ctx.pixelsPerInch);
  // Only the font and the colours; nothing is logged when the style is missing.
  m_layout.ReadStyle(*m_ctx.db, nullptr);
  AccountPaneParts::AddTotalRow(m_grid, m_slots[Account], ItemCount(m_grid), true);
  m_grid.Populate();
}

CKelvoReportRecord* CRealGroupInfoDlg::GetTotalRecord() const {
  CKelvoReportRecords* footer = m_grid.GetFooterRecords();
  return footer->GetCount() > 0 ? footer->GetAt(0) : nullptr;
}

void CRealGroupInfoDlg::ShowGroup(BatchAccountGroup* group) {
  m_grid.GetRecords()->RemoveAll();
  if (group != nullptr) {
    const int items = ItemCount(m_grid);
    for (RealAccount* member : group->members) {
      if (member == nullptr) continue;
      auto* record = new CKelvoReportRecord();
      for (int i = 0; i < items; ++i) record->AddItem(new CKelvoReportRecordItem(""));
      record->SetBookmark(member);
      m_grid.AddRecord(record);
      for (int mark = RealAccount::ColumnMargin; mark <= RealAccount::ColumnProfitRatio; ++mark)
        member->flashColumns[mark] = 1;
      FillRow(record, *member);
    }
    for (RealAccount* member : group->members)
      if (member != nullptr)
        for (uint8_t& mark : member->flashColumns) mark = 0;
  }
  m_grid.Populate();
  UpdateTotalRow();
}

void CRealGroupInfoDlg::FillRow(CKelvoReportRecord* record, const RealAccount& a) {
  auto put = [&](int column, const std::string& caption) -> CKelvoReportRecordItem* {
    CKelvoReportRecordItem* item = m_slots[column] != nullptr ? record->GetItem(m_slots[column]) : nullptr;
    if (item != nullptr) item->SetCaption(caption);
    return item;
  };
  auto keyed = [](CKelvoReportRecordItem* item, double key) {
    if (item != nullptr) item->SetSortPriority(static_cast<int>(key));
  };
  auto colored = [](CKelvoReportRecordItem* item, int32_t color) {
    if (item != nullptr && color != -1) item->SetTextColor(color);
  };
  // amount: "0.00" with key 0 near zero; key x100 where asked.
  auto amount = [&](int column, double value, bool hundred) {
    const bool zero = Within(value, 0.001);
    keyed(put(column, zero ? std::string("0.00") : Amount(value)), zero ? 0 : (hundred ? value * 100 : value));
  };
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
  keyed(put(Margin, margin ? Amount(a.margin) : std::string("0.00")), margin ? a.margin * 100 : 0);
  amount(Commission, a.commission, true);
  amount(FrozenMargin, a.frozenMargin, true);
  amount(FrozenCommission, a.frozenComm, true);
  signedAmount(PositionProfit, a.positionProfit);
  signedAmount(CloseProfit, a.closeProfit);
  const double ratio = a.profitRatio;
  colored(put(ProfitRatio, Within(ratio, 0.0001) ? std::string("0.00%") : Format("%.2f%%", ratio * 100)),
          SignColor(ratio, 0.00001));
  put(DepositWithdraw, Amount(a.despositWithdraw));
  put(Withdrawable, Amount(a.withQutoa));
  // The frozen margin always counts here.
  const double exposure = a.margin + a.frozenMargin;
  double percent = 0;
  if (exposure > 0.00001) percent = a.dinamicProfit <= 0.00001 ? kUnboundedPercent : exposure / a.dinamicProfit * 100;
  CKelvoReportRecordItem* risk = put(RiskDegree, exposure > 0.00001 ? Format("%.2f%%", percent) : std::string("0%"));
  keyed(risk, percent * 100);
  colored(risk, percent > 75 ? kRiskHigh : (percent > 65 ? kRiskNear : -1));
  const double net = a.closeProfit - a.commission;
  CKelvoReportRecordItem* netItem = put(NetProfit, Amount(net));
  keyed(netItem, net * 100);
  colored(netItem, SignColor(net, 0.00001));
  const double high = a.HistoryMaxP;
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
  if (a.amountValues.shar > 0) {
    put(ShareCount, Format("%d", a.amountValues.shar));
    put(UnitNetValue, Format("%.04f", a.dinamicProfit / a.amountValues.shar));
    keyed(put(NetValue, Format("%.03f", a.dinamicProfit)), a.dinamicProfit * 100);
  }
}

void CRealGroupInfoDlg::UpdateTotalRow() {
  CKelvoReportRecord* total = GetTotalRecord();
  if (total == nullptr) return;
  AccountPaneParts::AccountSums s;
  CKelvoReportRecords* records = m_grid.GetRecords();
  for (int i = 0; i < records->GetCount(); ++i)
    if (const auto* account = static_cast<const RealAccount*>(records->GetAt(i)->GetBookmark())) s.Add(*account);
  auto put = [&](int column, const std::string& caption) {
    if (CKelvoReportRecordItem* item = m_slots[column] != nullptr ? total->GetItem(m_slots[column]) : nullptr)
      item->SetCaption(caption);
  };
  const std::pair<int, double> sums[] = {
      {BeginBalance, s.beginBalance},   {Margin, s.margin},           {PositionProfit, s.positionProfit},
      {DynamicEquity, s.equity},        {Commission, s.commission},   {CloseProfit, s.closeProfit},
      {Available, s.available},         {Withdrawable, s.withdrawable}, {FrozenMargin, s.frozenMargin},
      {FrozenCommission, s.frozenCommission}, {Deposit, s.deposit},   {Withdraw, s.withdraw},
      {DepositWithdraw, s.depositWithdraw}};
  for (const auto& [column, value] : sums) put(column, Amount(value));
  auto ratio = [&](int column, double base) {
    const double d = Within(base, 0.00001) ? 0 : (s.equity - base) / base;
    put(column, Within(d, 0.00001) ? std::string("0.00") : Amount(d));
  };
  ratio(MaxDrawdown, s.historyMax);
  ratio(MaxDrawdownYesterday, s.beginBalance);
}

void CRealGroupInfoDlg::OnGridClick(const ReportNotify& notify) {
  if (notify.pRow == nullptr || notify.pRow->GetType() != CKelvoReportRow::kBodyRow) return;
  CKelvoReportRecord* record = notify.pRow->GetRecord();
  auto* account = record != nullptr ? static_cast<RealAccount*>(record->GetBookmark()) : nullptr;
  if (account == nullptr || m_ctx.frame == nullptr) return;
  if (const WndHandle info = m_ctx.frame->GetAccountInfoWnd(); info != 0)
    PostWndMessage(info, UM_ShowAccountInfo, reinterpret_cast<intptr_t>(account), kFundAccountKind);
  for (WndHandle wnd : {m_ctx.frame->GetPosDetailWnd(), m_ctx.frame->GetAccountOrderWnd(),
                        m_ctx.frame->GetTradeDetailWnd()}) {
    if (wnd == 0) continue;
    auto key = std::make_unique<AccountKey>(account->accountId.c_str(), account->brokerId.c_str());
    PostWndMessage(wnd, UM_SelectAccount, key, kFundAccountKind);
  }
}

void CRealGroupInfoDlg::OnCancel() {
  // The name, not the group: a reload of the groups may free the group before 1168 arrives.
  auto name = std::make_unique<char[]>(m_strTitle.size() + 1);
  std::memcpy(name.get(), m_strTitle.c_str(), m_strTitle.size() + 1);
  if (m_ctx.viewWnd != 0) PostWndMessage(m_ctx.viewWnd, UM_RealGroupDlgClosed, name);
  m_bHidden = true;
}
