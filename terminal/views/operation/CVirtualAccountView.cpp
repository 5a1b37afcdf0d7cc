/*
 * Builds the account pane, loads its settings and routes window messages to the handlers that
 * update account rows, batch rows and group windows. Timer expiries take the same route: they are
 * posted to the window and come back through OnWndMessage. Changed rows are collected first and
 * get a shared flash end when the message is done; methods called outside a message must arm that
 * end themselves. Settings and risk limits are cached in members, with the volume and margin
 * limits also passed to the queue. An account leads to its grid row through viewRow, which may be
 * null.
 */
#include "CVirtualAccountView.h"

#include <cstring>

#include "CDropListDlg.h"
#include "CFloatInstrumentSelDlg.h"
#include "CKelvoReportHeader.h"
#include "CVirtualGroupInfoDlg.h"
#include "CTradeCacheCenter.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "AccountValueMaps.h"
#include "InvestorMoneyList.h"
#include "KVMonitorRecords.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Log.h"
#include "MainFrameServices.h"
#include "PositionSnapshot.h"
#include "PostWndMessage.h"
#include "ProductLimitRisk.h"
#include "RemarkEditBuffer.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "VirtualAccount.h"
#include "VirAccMoneyRecord.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountQueue.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {

constexpr int kSettingFrozenNotInRisk = 4;
constexpr int kSettingMoneyUnit = 7;

}  // namespace

CVirtualAccountView::CVirtualAccountView(const VirtualAccountViewContext& context)
    : ReportPaneView("VirtualAccount View", context.frame, context.log, {kFlashMs, kFirstRowNumber, {}}),
      LayoutPaneStyle(&m_accountPane.GetLayout(), &m_batchPane.GetLayout()),
      m_ctx(context),
      m_accountPane(&m_wndAccountGrid, kListId, ReportPaneLayout::ReadLong, ReportPaneLayout::WriteWithRiskAndFlash),
      m_batchPane(&m_wndBatchGrid, kListId, ReportPaneLayout::ReadLong, ReportPaneLayout::WriteNothing) {
  // Flash ends go through ArmTimer like the view's own timers, so a setTimer in the context
  // receives them as well. Both callbacks capture this, so the view must stay at one address.
  GetFlashEnds().SetTimer([this](uint32_t ms, uint32_t owner) {
    return ArmTimer(ms, owner);
  });
  GetFlashEnds().SetEndRows([this](const std::vector<PaneRow*>& rows) { EndFlash(rows); });
  m_accountPane.GetTable()->SetRowRefresher([this](ReportRow& row) { RefreshAccountRow(row); });
  SetAccountFind({FindSlot::OperationAccounts, context.findPopup, context.hideFindPopup, &m_wndAccountGrid,
                  m_accountPane.GetTable(), &BookmarkedAccountId<VirtualAccount>});
}

CVirtualAccountView::~CVirtualAccountView() {
  // No timer may post to a window that is going.
  StopTimers();
  ReleaseWindow();
  // The group windows, the drop list and the bar go before the tables.
  CloseGroupWindows();
  m_groupPicker.Reset();
  m_groupButtons.clear();
  // The accounts belong to the store and stay behind, so their pointers to the rows about to be
  // freed are cleared. The store must therefore still exist when the view is destroyed.
  if (m_ctx.accounts != nullptr)
    for (auto& entry : m_ctx.accounts->GetAccounts()) entry.second->viewRow = nullptr;
}

// A missing setting and a missing configuration both give 0, the same as a stored 0; only found
// tells them apart.
int CVirtualAccountView::ReadSetting(int id, bool* found) const {
  SystemConfigItem* item = m_ctx.systemConfig != nullptr ? m_ctx.systemConfig->GetConfig(id) : nullptr;
  if (found != nullptr) *found = item != nullptr;
  return item != nullptr ? item->value : 0;
}

// The order matters. The grids come before LoadFrozenRiskOption, which puts tooltips on the
// entries of m_columns, null at the start. ReadRiskConfig comes before the limits go to the queue,
// which would otherwise get the zeros m_tips starts with.
void CVirtualAccountView::BuildPane(int pixelsPerInch) {
  if (m_ctx.queue != nullptr) m_ctx.queue->SetVirAccWndToQueue(GetWnd());
  m_nPixelsPerInch = pixelsPerInch;
  LoadGroupPageMode();
  CreateAccountGrid(pixelsPerInch);
  CreateBatchGrid(pixelsPerInch);
  ReadRiskConfig();
  LoadFrozenRiskOption();
  LoadMoneyUnit();
  LoadShowBatchOption();
  UpdateShowBatchCheck();
  ArmTimer(kRefreshMs, kRefreshTimer);
  if (m_ctx.queue != nullptr) {
    m_ctx.queue->SetGlConfigToQueue(m_tips[3], m_tips[4]);
    m_ctx.queue->SetRiskConfigToQueue(m_tips[0], m_tips[1]);
  }
  if (m_ctx.queue != nullptr) {
    // The queue becomes the owner of a separate object for each account, so the store keeps its
    // own and neither frees the other's.
    for (auto& entry : m_ctx.accounts->GetAccounts()) {
      auto copy = std::make_unique<VirtualAccount>(m_ctx.instruments, m_ctx.log);
      copy->CopyFrom(*entry.second);
      m_ctx.queue->VirAccToQueue(std::move(copy));
    }
  }
  GetFlashEnds().Arm();
}

// An empty table still counts as success. A riskID without a row keeps its earlier limit, and ids
// outside 0 to 6 are skipped because m_tips has seven entries: a row (5, 80) sets m_tips[5] to 80,
// a row (7, 80) changes nothing.
bool CVirtualAccountView::ReadRiskConfig() {
  if (m_ctx.db == nullptr) return false;
  KelvoRecordSet* rows = nullptr;
  if (m_ctx.db->Query("select riskID,value from riskconfig", &rows) != 0 || rows == nullptr) {
    Log(1, "<Error>Read Riskconfig fail");
    return false;
  }
  for (; !rows->IsEOF(); rows->Next()) {
    const int id = rows->GetInt(0);
    if (id >= 0 && id < 7) m_tips[id] = rows->GetInt(1);
  }
  rows->Release();
  return true;
}

// Replaces the limits in memory and passes them on; the table riskconfig is not written here.
void CVirtualAccountView::SetRiskConfig(int32_t productVolume, int32_t productMargin, int32_t cancelTimes,
                                        int32_t totalVolume, int32_t totalMargin, int32_t addMarginRisk,
                                        int32_t forceCloseRisk) {
  // The order must match the riskID numbers that ReadRiskConfig uses as indexes and the tip
  // getters read back, so addMarginRisk has to land in m_tips[5].
  const int32_t tips[7] = {productVolume, productMargin, cancelTimes, totalVolume,
                           totalMargin,   addMarginRisk, forceCloseRisk};
  std::memcpy(m_tips, tips, sizeof m_tips);
  if (m_ctx.queue != nullptr) {
    m_ctx.queue->SetGlConfigToQueue(m_tips[3], m_tips[4]);
    m_ctx.queue->SetRiskConfigToQueue(m_tips[0], m_tips[1]);
  }
}

void CVirtualAccountView::LoadFrozenRiskOption() {
  bool found = false;
  // Only a stored 1 turns the option on; a missing setting or another value leaves it off.
  m_bFrozenNotInRisk = ReadSetting(kSettingFrozenNotInRisk, &found) == 1 && found;
  UpdateRiskDegreeTooltips();
}

void CVirtualAccountView::UpdateRiskDegreeTooltips() {
  // The two formulas change together: with the option on, frozen margin leaves the numerator of
  // both ratios.
  const AccountPaneParts::RiskTooltips texts =
      m_bFrozenNotInRisk ? AccountPaneParts::RiskTooltips{"保证金/动态权益", "保证金/市值权益"}
                         : AccountPaneParts::RiskTooltips{"(保证金+冻结保证金)/动态权益", "(保证金+冻结保证)/市值权益"};
  AccountPaneParts::ShowRiskTooltips(m_accountPane, m_columns[AccountGridColumns::RiskDegree],
                                     m_columns[AccountGridColumns::MarketValueRisk], texts);
}

void CVirtualAccountView::LoadMoneyUnit() {
  // A stale row's cells are written in the unit of the pushes that changed them.
  WriteStaleRows();
  // No setting or 0 gives a unit of 1, 1 gives 1000 and other values give 10000. Such another
  // value, say 7, is also changed to 2 in the item itself. Rows that are not stale keep their text
  // in the old unit until they are written again, as ReloadRows does.
  SystemConfigItem* item = m_ctx.systemConfig != nullptr ? m_ctx.systemConfig->GetConfig(kSettingMoneyUnit) : nullptr;
  if (item == nullptr || item->value == 0) {
    m_fMoneyUnit = 1.0f;
  } else if (item->value == 1) {
    m_fMoneyUnit = 1000.0f;
  } else {
    m_fMoneyUnit = 10000.0f;
    item->value = 2;
  }
}

void CVirtualAccountView::ReloadRows() {
  // MarkChanged sets the marks of both grids for these columns, so the account row and the batch
  // rows are both due for rewriting.
  static const int kMarks[] = {MarkEquity,       MarkMargin,     MarkAvailable,   MarkPositionProfit,
                               MarkCloseProfit,  MarkFrozenMargin, MarkTradeProfit, MarkProfitRatio};
  for (VirtualAccount* account : m_ctx.accounts->GetDisplayOrder()) {
    if (account == nullptr) continue;
    for (int mark : kMarks) MarkChanged(*account, mark);
    // The two commission columns are marked for the batch grid alone; this loop sets no commission
    // mark for the account grid.
    account->batchChangedColumns[MarkCommission] = 1;
    account->batchChangedColumns[MarkFrozenCommission] = 1;
    UpdateAccountRow(account);
  }
  UpdateTotals();
  m_wndAccountGrid.RedrawControl();
  // The batch grid anew: no window, list or bar outlives display settings.
  m_groupPicker.Reset();
  CloseGroupWindows();
  DestroyGroupButtons();
  ClearBatchRows();
  // The paging bar is built only when paging is on and the batch grid is the one shown. Otherwise
  // the layout is done without a bar and the cleared flag leaves the batch grid's layout for
  // later.
  if (m_bPagingMode && m_bBatchGridShown) {
    BuildGroupButtons();
    LayoutWithBar();
  } else {
    m_bBatchLayoutDone = false;
    LayoutWithoutBar();
  }
  BuildBatchView();
  // The group rows come back empty: their sums in the new unit at once (the
  // marks set above stay for the batch grid's next refresh).
  RefreshGroupRows();
  UpdateBatchFooter();
  // Sorting is allowed only in paging, where the rows are plain account rows. Without paging,
  // expanded members stand below their group row, and a sort could part them.
  m_wndBatchGrid.GetReportHeader()->AllowColumnSort(m_bPagingMode);
  m_wndBatchGrid.EnableDragDrop("VirtaulList", m_bPagingMode ? 7 : 1);
  m_batchPane.Refresh();
  GetFlashEnds().Arm();
}

void CVirtualAccountView::UpdateAllRows() {
  for (VirtualAccount* account : m_ctx.accounts->GetDisplayOrder()) {
    if (account == nullptr) continue;
    // Relies on the order of the Mark enum: marks 1 to 9 are set, while MarkEquity (0) and
    // MarkCloseByTrade (10) are left as they are. The batch grid's marks are not touched.
    for (int mark = MarkMargin; mark <= MarkProfitRatio; ++mark) account->changedColumns[mark] = 1;
    UpdateAccountRow(account);
    Flash(static_cast<ReportRow*>(account->viewRow));
  }
  UpdateTotals();
  m_wndAccountGrid.RedrawControl();
  // Called outside any message: the rows' flash ends here.
  GetFlashEnds().Arm();
}

bool CVirtualAccountView::OnQueryButton(const std::string& text) {
  LogUi("VirVew Click Qry");
  VirtualAccount* match = nullptr;
  // An id match anywhere in the store wins over a name match, hence two passes: for "A1", a later
  // account with the id A1 is chosen before an earlier one named A1. Both compare the whole text,
  // so part of an id finds nothing.
  for (auto& entry : m_ctx.accounts->GetAccounts()) {
    if (text == entry.second->accountId.c_str()) {
      match = entry.second.get();
      break;
    }
  }
  if (match == nullptr) {
    for (auto& entry : m_ctx.accounts->GetAccounts()) {
      if (text == entry.second->investorName.c_str()) {
        match = entry.second.get();
        break;
      }
    }
  }
  // A matching account without a row is reported like no match at all.
  if (match == nullptr || match->viewRow == nullptr) return false;
  const int index = static_cast<ReportRow*>(match->viewRow)->GetIndex();
  // When the grid has no row at that index, the focus stays where it was, yet the result is still
  // true because the account exists.
  if (CKelvoReportRow* row = index >= 0 ? m_wndAccountGrid.GetTopRow(index) : nullptr) {
    m_wndAccountGrid.SetFocusedRow(row);
    m_wndAccountGrid.EnsureVisible(row);
  }
  return true;
}

// ---- timers ----

bool CVirtualAccountView::ArmTimer(uint32_t ms, uint32_t owner) {
  if (m_ctx.setTimer) return m_ctx.setTimer(ms, owner);
  // An id of 0 from SetTimer becomes false, so both branches report a failure in the same way.
  return SetTimer(ms, owner) != 0;
}

// Grids and accounts belong to the user-interface thread, so only the owner number travels on, in
// wParam, and OnAccountTimer acts on it there.
void CVirtualAccountView::OnTimer(uint32_t, uint32_t, uint32_t owner, uint32_t, uint32_t, const char*) {
  PostWndMessage(GetWnd(), UM_AccountTimer, static_cast<intptr_t>(owner), 0);
}

// Only remembers the row; no timer starts until Arm is called.
void CVirtualAccountView::Flash(ReportRow* row) { GetFlashEnds().Add(static_cast<PaneRow*>(row)); }

void CVirtualAccountView::OnAccountTimer(uint32_t owner) {
  if (owner == kRefreshTimer) {
    PostWndMessage(GetWnd(), UM_RefreshAccounts, 0, 0);
  } else if (owner == kDataTimer) {
    // Cleared before the request, so a change that arrives from now on can start the timer again.
    m_bVirAccDataPending = false;
    if (m_ctx.queue != nullptr) m_ctx.queue->ReqVirAccDataToQueue(GetWnd());
  } else {
    // The remaining owners are flash ends, numbered from kFirstRowNumber (10) to stay clear of
    // timers 1 and 9.
    GetFlashEnds().OnTimer(owner);
  }
}

// ---- messages ----

void CVirtualAccountView::Acknowledge(uint32_t message) {
  if (m_ctx.cacheCenter != nullptr) m_ctx.cacheCenter->SetNeedSend(message);
}

// Take moves the record out of the message, so the handler owns it and frees it when it returns.
// The type named in a case must be the one posted under that id.
void CVirtualAccountView::OnWndMessage(WndMessage& message) {
  switch (message.message) {
    case UM_ContinueBatchOrder:
      OnContinueBatchOrder(message.wParam, message.lParam);
      // The one case that leaves without arming a flash end.
      return;
    case UM_RtnInvestorMoney:
      Acknowledge(message.message);
      OnReciveInvestorMoney(message.record.Take<InvestorMoneyList>());
      break;
    case UM_RspQryInvestorMoney:
      Acknowledge(message.message);
      OnReciveQryInvestorMoney(message.record.Take<InvestorMoneyField>());
      FinishMoneyAnswers();
      break;
    case UM_RefreshAccounts:
      m_bLoaded = true;
      // The batch grid is rewritten only while m_bShowBatch is set, whereas the group windows
      // below are refreshed either way.
      if (m_bShowBatch) {
        RefreshBatchRows();
        UpdateBatchFooter();
        m_wndBatchGrid.RedrawControl();
      }
      RefreshGroupWindows();
      break;
    case UM_ShowBatchGroup:
      OnShowBatchGroup(message.record.Take<char[]>());
      break;
    case UM_VirtualGroupDlgClosed:
      OnVirtualGroupDlgClosed(message.record.Take<char[]>());
      break;
    case UM_FrontDisconnected:
      Acknowledge(message.message);
      OnFrontDisconnected();
      break;
    case UM_AccountRiskCleared:
      // The account belongs to the store; nothing to free.
      OnAccountRiskCleared(reinterpret_cast<VirtualAccount*>(message.wParam));
      break;
    case UM_AccountTimer:
      OnAccountTimer(static_cast<uint32_t>(message.wParam));
      break;
    case UM_RtnCancelTimes:
      Acknowledge(message.message);
      OnCancelTimes(message.record.Take<CancelTimesField>(), true);
      break;
    case UM_RspQryCancelTimes:
      Acknowledge(message.message);
      OnCancelTimes(message.record.Take<CancelTimesField>(), false);
      break;
    case UM_RtnMarketRisk:
      Acknowledge(message.message);
      OnReciveMarketRisk(message.record.Take<MarketRiskField>());
      break;
    case UM_RspQryRiskValue:
      Acknowledge(message.message);
      OnReciveQryRiskValue(message.record.Take<RiskValueField>());
      break;
    case UM_RtnVirRiskNotice:
      Acknowledge(message.message);
      OnReciveRiskNotice(message.record.Take<RiskNoticeField>());
      break;
    case UM_AccountRiskNotice:
      Acknowledge(message.message);
      OnReciveUserConnectState(message.record.Take<RiskNoticeField>());
      break;
    case UM_RtnAccountStatus:
    case UM_RspUpdAccountStatus:
      Acknowledge(message.message);
      OnAccountStatus(message.record.Take<AccountStatusField>());
      break;
    case UM_AllViewsReady:
      OnAllViewsReady();
      break;
    case UM_RspQryRealPositionsFinish:
      Acknowledge(message.message);
      OnPositionsFinished();
      break;
    case UM_RecordNotify:
      break;
    case UM_FindAccount:
      OnFindAccount();
      break;
    case UM_RspQryVirAccountAmount:
      Acknowledge(message.message);
      OnRspQryVirAccountAmount(message.record.Take<AccountAmountField>());
      break;
    case UM_ClearSpecPosData:
    case UM_ClearHedgePosData:
      // The two answers share a handler and a record type; the message id supplies the hedge flag.
      OnClearPosData(message.record.Take<PositionSnapshot>(), message.message == UM_ClearHedgePosData);
      break;
    case UM_StopProfitCloseData:
      OnStopProfitCloseData(message.record.Take<ProductLimitRisk>());
      break;
    case UM_VirAccMoney:
      OnVirAccMoney(message.record.Take<VirAccMoneyRecord>());
      break;
    case UM_VirAccRatios:
      OnVirAccRatios(message.record.Take<AccountValueMaps>());
      break;
    case UM_VirAccDataChanged:
      // Gathers a burst of changes into one request: changes at 0, 100 and 700 ms lead to a single
      // one when the 800 ms timer expires.
      StartExposureTimer();
      break;
    case UM_VirAccData:
      OnVirAccData(message.record.Take<AccountValueMaps>());
      break;
    case UM_RiskHappen:
      OnRiskHappen(message.record.Take<char[]>());
      break;
    case UM_VirtualRemarkEdited:
      OnRemarkEdited(message.record.Take<RemarkEditBuffer>());
      break;
    default:
      // Messages handled later free their records here.
      message.record.Reset();
      break;
  }
  // The rows a message changed share one flash end.
  GetFlashEnds().Arm();
}

void CVirtualAccountView::OnFrontDisconnected() {
  for (auto& entry : m_ctx.accounts->GetAccounts()) {
    VirtualAccount* account = entry.second.get();
    // The state is stored before the cell is looked up, so an account without a row is updated as
    // well.
    account->connectState = '2';
    if (ReportCell* cell = CellOf(static_cast<ReportRow*>(account->viewRow), AccountGridColumns::ConnectState)) {
      cell->SetText("未知");
      cell->SetForeColor(kRed);
    }
  }
  m_wndAccountGrid.RedrawControl();
}

// The pointer serves only to reach the row; the account's own fields are not changed, and an
// account without a row is skipped.
void CVirtualAccountView::OnAccountRiskCleared(VirtualAccount* account) {
  if (account == nullptr || account->viewRow == nullptr) return;
  static_cast<ReportRow*>(account->viewRow)->SetBackColor(-1);
  m_wndAccountGrid.RedrawControl();
}
