// The operation-account pane's clicks, drags, menus and commands, its list
// style, layout and exports, and the account find.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "AccountKey.h"
#include "AccountOrderQueries.h"
#include "CClearPosConfirmDlg.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "DockedView.h"
#include "KVMonitorRecords.h"
#include "MonitorApi.h"
#include "PostWndMessage.h"
#include "ProxyOrderDialog.h"
#include "ReportNotify.h"
#include "ReportTable.h"
#include "ThirdOrderPreset.h"
#include "VirtualBatchRow.h"
#include "WndMessageIds.h"
#include "CKelvoReportRow.h"
#include "CVirtualAccountView.h"
#include "CFloatInstrumentSelDlg.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "KelvoPrompt.h"
#include "Kelvo_Log.h"
#include "LayoutWriter.h"
#include "MainFrameServices.h"
#include "PublicData.h"
#include "ReportCell.h"
#include "ReportPaneExport.h"
#include "ReportRow.h"
#include "VirtualAccount.h"
#include "VirtualAccountQueue.h"

using namespace AccountGridColumns;

// Built once and shared, so OnContextMenu greys and erases on a copy. An entry with command 0 and
// no text is a separator.
const PaneMenuItems& CVirtualAccountView::MenuItems() {
  // Positions 10 and 11, the separator and 止盈设置, are left out on a group platform.
  static const PaneMenuItems items = {
      {CmdQueryOrders, "查询报单", 0},
      {CmdQueryPositionDetail, "查询持仓明细", 0},
      {CmdQueryTrades, "查询成交", 0},
      {CmdThirdOrder, "第三方报单", 0},
      {CmdBatchThirdOrder, "批量第三方报单", 0},
      {CmdClearSpec, "清投机仓", 0},
      {CmdClearHedge, "清套保仓", 0},
      {CmdBatchClear, "批量清仓", 0},
      {CmdEditRemark, "备注编辑", 0},
      {CmdBatchSettings, "批量监控设置", 0},
      {0, "", 0},
      {CmdStopProfit, "止盈设置", 0},
      {0, "", 0},
      {CmdTextAndColors, "文字与颜色", 186},
      {CmdAutoFit, "自动调整列宽", 185},
      {CmdExportRecords, "导出记录", 187},
  };
  return items;
}

const PaneMenuItems& CVirtualAccountView::BatchMenuItems() {
  static const PaneMenuItems items = {
      {CmdBatchMenuSettings, "批量监控设置", 0},
      {CmdExpand, "展开", 0},
      {CmdExpandAll, "展开所有", 0},
      {0, "", 0},
      {CmdBatchAutoFit, "自动调整列宽", 185},
      {CmdBatchTextAndColors, "文字与颜色", 186},
      {CmdBatchExportRecords, "导出记录", 187},
  };
  return items;
}

// Builds the account grid's menu for one click. The greying rules only ever switch items off, so
// they can overlap in any order: an item stays usable only if no rule names it.
PaneMenuItems CVirtualAccountView::OnContextMenu(bool rowHit, bool totalRow) {
  LogUi("VirVew R Clk");
  PaneMenuItems items = MenuItems();
  auto grey = [&items](std::initializer_list<int> commands) {
    for (PaneMenuItem& item : items)
      for (int command : commands)
        if (item.command == command) item.enabled = false;
  };
  // These commands work on the focused account and mean nothing on blank space or the total row.
  // The batch commands and the layout items do not need a row and stay enabled.
  if (!rowHit || totalRow)
    grey({CmdQueryOrders, CmdQueryPositionDetail, CmdQueryTrades, CmdThirdOrder, CmdEditRemark, CmdClearSpec,
          CmdClearHedge});
  if (!m_ctx.orderRight) grey({CmdThirdOrder, CmdClearSpec, CmdClearHedge, CmdBatchThirdOrder, CmdBatchClear});
  // The erased range is half-open: positions 10 and 11 go, and the separator at 12 stays to divide
  // the settings item from the layout items. An item added to MenuItems before position 10 shifts
  // these numbers.
  if (m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform()) items.erase(items.begin() + 10, items.begin() + 12);
  return items;
}

// Unlike the account grid, blank space and the total row get an empty menu here instead of a
// greyed one.
PaneMenuItems CVirtualAccountView::OnBatchContextMenu(bool rowHit, bool totalRow) {
  LogUi("VirVewBatch R Clk");
  if (!rowHit || totalRow) {
    Log(3, "<App> virtulvew RClick Batch total");
    return {};
  }
  Log(3, "<App> virtulvew RClick Batch View");
  PaneMenuItems items = BatchMenuItems();
  // As the popup opens its items' update handlers run: 展开 and 展开所有 get their ticks.
  for (PaneMenuItem& item : items) {
    if (item.command == CmdExpand || item.command == CmdExpandAll) {
      // In paging mode the two expand commands are greyed; their ticks are set either way.
      if (m_bPagingMode) item.enabled = false;
      if (item.command == CmdExpand)
        OnUpdateExpand(item);
      else
        OnUpdateExpandAll(item);
    }
  }
  return items;
}

PaneMenuItems CVirtualAccountView::ContextMenu(const PaneMenuTarget& target) {
  if (target.gridId == kBatchGridId) return OnBatchContextMenu(target.RowHit(), target.place == PaneMenuTarget::TotalRow);
  return OnContextMenu(target.RowHit(), target.place == PaneMenuTarget::TotalRow);
}

// Tries the fixed commands first, then the range of group buttons, then the layout commands of the
// account grid and last those of the batch grid. The picker and prompt passed in reach only the
// two record exports; the batch import and the clearing commands use the view's own m_pFilePicker
// and m_pPrompt.
void CVirtualAccountView::OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) {
  switch (command) {
    case CmdBatchClear: return OnBatchClear();
    case CmdQueryOrders: return OnQueryOrders();
    case CmdQueryPositionDetail: return OnQueryPositionDetail();
    case CmdQueryTrades: return OnQueryTrades();
    case CmdThirdOrder: return OnThirdOrder();
    case CmdBatchThirdOrder: return OnBatchThirdOrder();
    case CmdClearSpec: return OnClearSpecPositions();
    case CmdClearHedge: return OnClearHedgePositions();
    case CmdEditRemark: return OnEditRemark();
    case CmdBatchSettings: return RunBatchGroupSettingsDialog();
    case CmdBatchMenuSettings: return RunBatchGroupSettingsDialog();
    case CmdExpand: return OnExpand();
    case CmdExpandAll: return OnExpandAll();
    case CmdShowBatch: return OnShowBatch();
    case kGroupListButton: return OnGroupListButton();
    case CmdStopProfit: return OnStopProfitSetting();
    default: break;
  }
  if (command >= kFirstGroupButton && command <= kLastGroupButton) return OnGroupButton(command);
  // A true result means the command belonged to the account grid, so the batch grid's set is not
  // tried.
  if (OnReportCommand(command, {CmdTextAndColors, CmdAutoFit, CmdExportRecords}, kSettingsStartItem,
                      [this] { AutoFitColumns(); }, [&] { ExportRecords(false, picker, prompt); }))
    return;
  OnReportCommand(command, {CmdBatchTextAndColors, CmdBatchAutoFit, CmdBatchExportRecords}, kSettingsStartItem,
                  [this] { m_batchPane.GetLayout().AutoFitColumns(false); },
                  [&] { ExportRecords(true, picker, prompt); });
}

// Shared by the menu exports and ExportAll; only the latter asks for all columns.
CsvExportRules CVirtualAccountView::ExportRules(bool allColumns) const {
  CsvExportRules rules = ReportCsvExport::OperationAccountRules(
      allColumns, m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform());
  // The status, not the image: without the force-close right every row shows image 11.
  rules.imageKey = '0';
  return rules;
}

bool CVirtualAccountView::ExportRecords(bool batchGrid, KelvoFilePicker& picker, KelvoPrompt& prompt) {
  if (batchGrid) {
    // The batch grid borrows the account grid's rules, so the image caption has to be emptied on
    // this copy.
    CsvExportRules rules = ExportRules(false);
    rules.imageCaption.clear();
    return ReportPaneExport::ExportRecords(m_wndBatchGrid, m_batchPane.GetTable(), rules, picker, prompt);
  }
  return ReportPaneExport::ExportRecords(m_wndAccountGrid, m_accountPane.GetTable(), ExportRules(false), picker,
                                         prompt);
}

// Writes the account grid into the folder as part of an export of several panes. With a frame the
// shared tracker takes part in the write and this pane is then marked as exported; without one the
// file is written directly and a failure only brings a warning.
void CVirtualAccountView::ExportAll(const std::string& folder) {
  ReportPaneExport::LogExportBegin(m_ctx.log, "viracc");
  // The time is written with dashes because Windows file names cannot hold colons.
  const std::string path =
      ExportFileName::TimedPath(folder, "操作账户 ", "%Y-%m-%d %H-%M-%S", ExportFileName::LocalNow());
  const std::string text = ReportCsvExport::BuildText(m_wndAccountGrid, m_accountPane.GetTable(), ExportRules(true));
  if (m_ctx.frame != nullptr) {
    ExportAllTracker& tracker = m_ctx.frame->GetExportTracker();
    ReportPaneExport::WriteExportAllFile(path, text, tracker, ReportPaneExport::NoticeMessageBox, m_pPrompt);
    m_ctx.frame->SetExported(ExportAllTracker::VirtualAccount);
  } else if (!ReportCsvExport::WriteFile(path, text) && m_pPrompt != nullptr) {
    m_pPrompt->Warning(ReportPaneExport::kFileBusyText, "");
  }
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "[UI] ALLEXP end   viracc");
}

void CVirtualAccountView::ApplyStyle(const ListStyle& style) {
  // A stale row's cells are written in the colours of the pushes that changed them.
  WriteStaleRows();
  m_accountPane.GetLayout().ApplyStyle(style);
  m_wndAccountGrid.RedrawControl();
  // Comes after the style, which may just have made this column visible. The ratios are requested
  // only while it is shown.
  CKelvoReportColumn* oneSide = m_columns[OneSideRisk];
  if (oneSide != nullptr && oneSide->IsVisible() && m_ctx.queue != nullptr) m_ctx.queue->ReqVirAccRatiosToQueue(GetWnd());
}

void CVirtualAccountView::ApplyBatchStyle(const ListStyle& style) {
  m_batchPane.GetLayout().ApplyStyle(style);
  // Applying a style can turn this column visible, but the batch grid's clicks do no pinning, so
  // it is hidden again each time.
  if (m_batchColumns[Pinned] != nullptr) m_batchColumns[Pinned]->SetVisible(false);
  m_wndBatchGrid.RedrawControl();
  // Without a database the style still takes effect on screen, but no layout is written.
  if (m_ctx.db == nullptr) return;
  LayoutWriter writer(m_ctx.db, m_ctx.log);
  m_accountPane.GetLayout().WriteLayout(writer);
}

// The writer may arrive with failures from elsewhere, so success means that the count did not
// rise: 2 before and 2 after gives true, 2 before and 3 after gives false.
bool CVirtualAccountView::SaveLayout(LayoutWriter& writer) {
  const int failures = writer.GetFailureCount();
  m_accountPane.GetLayout().WriteLayout(writer);
  SaveAccountSort(writer);
  StoreShowBatch();
  return writer.GetFailureCount() == failures;
}

void CVirtualAccountView::AutoFitColumns() { m_accountPane.GetLayout().AutoFitColumns(false); }

// ---- clicks ----

namespace {

// Goes from the grid's row to the table row of the same index and takes its bookmark as the
// account. Null comes back for no row, for a row that is not a body row and for an index without a
// table row. The cast is unchecked, so use it only with the account table: the batch table's group
// rows carry a group instead.
VirtualAccount* AccountOfRow(ReportTable* table, const CKelvoReportRow* row) {
  if (row == nullptr || row->GetType() != CKelvoReportRow::kBodyRow) return nullptr;
  ReportRow* tableRow = table->GetRow(row->GetIndex());
  return tableRow != nullptr ? static_cast<VirtualAccount*>(tableRow->GetBookmark()) : nullptr;
}

}  // namespace

// Routes the notifications of both grids by code. Double clicks count only in the batch grid and
// focus changes only in the account grid; codes not listed are ignored.
void CVirtualAccountView::OnGridNotify(const ReportNotify& notify, bool batch) {
  switch (notify.code) {
    case NM_CLICK:
      return batch ? OnBatchClick(notify) : OnAccountClick(notify);
    case NM_DBLCLK:
      if (batch) OnBatchDoubleClick(notify);
      return;
    case KELVO_NM_REPORT_FOCUS_CHANGED:
      if (!batch) OnAccountRowNotify(notify);
      return;
    case LVN_BEGINDRAG:
      return batch ? OnBatchBeginDrag(notify) : OnAccountBeginDrag(notify);
    case KELVO_NM_REPORT_DROP:
      return batch ? OnBatchDrop(notify) : OnAccountDrop(notify);
    default:
      return;
  }
}

// A click without a row is one on the header and sorts. A click on a body row selects its account,
// except in the status column with the force-close right, where it asks to change the status and
// returns without selecting.
void CVirtualAccountView::OnAccountClick(const ReportNotify& notify) {
  ReportTable* table = m_accountPane.GetTable();
  if (notify.pRow == nullptr) {
    // Pinned rows keep the order.
    if (notify.pColumn == nullptr || m_nPinnedCount != 0) return;
    table->Sort(notify.pColumn);
    // The direction is read from the column after the sort, so the table's flag follows what the
    // column reports.
    table->SetAscending(notify.pColumn->IsSortedIncreasing());
    m_wndAccountGrid.RedrawControl();
    return;
  }
  VirtualAccount* account = AccountOfRow(table, notify.pRow);
  if (account == nullptr) return;
  Log(3, "<App>virtualaccountview click.[%s]", account->accountId.c_str());
  auto* row = static_cast<ReportRow*>(account->viewRow);
  CKelvoReportColumn* const column = notify.pColumn;
  if (column != nullptr && column == m_columns[Pinned] && row != nullptr) {
    LogUi("Click Vir Top Col");
    ReportCell* cell = CellOf(row, Pinned);
    // Pinned rows stay together at the top, the latest first, and an unpinned row goes to the very
    // end instead of its old place. From A B C D, pinning C gives C A B D, pinning D gives D C A
    // B, and unpinning C gives D A B C.
    if (account->pinned != 0) {
      account->pinned = 0;
      if (cell != nullptr) cell->SetIcon(11);
      --m_nPinnedCount;
      table->MoveRow(table->GetRowCount() - 1, row);
      // Header sorting comes back only with the last pin gone, so m_nPinnedCount must change with
      // every pin and unpin; a missed step would leave sorting blocked or let it break up the
      // pinned rows.
      if (m_nPinnedCount == 0) m_wndAccountGrid.GetReportHeader()->AllowColumnSort(true);
    } else {
      account->pinned = 1;
      if (cell != nullptr) cell->SetIcon(10);
      table->MoveRow(0, row);
      m_wndAccountGrid.GetReportHeader()->AllowColumnSort(false);
      ++m_nPinnedCount;
    }
    m_wndAccountGrid.RedrawControl();
  } else if (column != nullptr && column == m_columns[OpenStatus] && m_ctx.forceCloseRight) {
    // The new status is the one the question names: an unknown status is allowed to open.
    const char status = account->openStatus == '0' ? '1' : '0';
    char question[160];
    std::snprintf(question, sizeof question, status == '1' ? kOpenForbidQuestion : kOpenAllowQuestion,
                  account->accountId.c_str());
    // Without a prompt or a yes nothing is sent.
    if (m_pPrompt == nullptr || m_pPrompt->Question(question, "") != KelvoPrompt::kYes) return;
    if (m_ctx.monitorApi == nullptr) return;
    AccountStatusField request;
    std::memset(&request, 0, sizeof request);
    // The id is cut at 12 characters, and the zeroed struct fills what a shorter one leaves.
    std::strncpy(request.InvestorID, account->accountId.c_str(), 12);
    request.Status = status;
    // Only the request goes out here: account->openStatus and the cell keep their old value in
    // this method.
    m_ctx.monitorApi->ReqUpdAccountStatus(&request, m_ctx.monitorApi->GetRequestID());
    return;
  }
  SelectAccount(account);
}

// Makes selection follow the focus, so moving to another row has the same effect as clicking it.
void CVirtualAccountView::OnAccountRowNotify(const ReportNotify& notify) {
  if (VirtualAccount* account = AccountOfRow(m_accountPane.GetTable(), notify.pRow)) SelectAccount(account);
}

void CVirtualAccountView::OnBatchClick(const ReportNotify& notify) {
  ReportTable* table = m_batchPane.GetTable();
  if (notify.pRow == nullptr) {
    // The batch grid sorts by header only in paging mode; otherwise a header click does nothing.
    if (notify.pColumn == nullptr || !m_bPagingMode) return;
    table->Sort(notify.pColumn);
    table->SetAscending(notify.pColumn->IsSortedIncreasing());
    m_wndBatchGrid.RedrawControl();
    return;
  }
  if (notify.pRow->GetType() != CKelvoReportRow::kBodyRow) return;
  ReportRow* row = table->GetRow(notify.pRow->GetIndex());
  // Group rows carry their group.
  const auto* batchRow = dynamic_cast<const VirtualBatchRow*>(row);
  // The level test must come before the cast below, which would otherwise read a group as a
  // VirtualAccount. A row of another kind, or none, fails the dynamic_cast and is left alone too.
  if (batchRow == nullptr || batchRow->GetLevel() != VirtualBatchRow::AccountLevel) return;
  auto* account = static_cast<VirtualAccount*>(row->GetBookmark());
  if (account == nullptr) return;
  Log(3, "<App>virtualaccountview click.[%s]", account->accountId.c_str());
  SelectAccount(account);
}

// Tells the other panes which account is current. The info window gets the account itself, while
// the position, order and trade windows get its id in a key. Windows that do not exist are skipped
// one by one, so one missing window does not keep the rest from being told.
void CVirtualAccountView::SelectAccount(VirtualAccount* account) {
  if (m_ctx.frame == nullptr || account == nullptr) return;
  const WndHandle info = m_ctx.frame->GetAccountInfoWnd();
  // The message carries the bare pointer, so the account must still exist when the window handles
  // it.
  if (info != 0) PostWndMessage(info, UM_ShowAccountInfo, reinterpret_cast<intptr_t>(account), kOperationAccountKind);
  for (WndHandle wnd : {m_ctx.frame->GetPosDetailWnd(), m_ctx.frame->GetAccountOrderWnd(),
                        m_ctx.frame->GetTradeDetailWnd()}) {
    if (wnd == 0) continue;
    // A unique_ptr has a single owner, so one key could not serve three messages; each window gets
    // its own.
    auto key = std::make_unique<AccountKey>(account->accountId.c_str(), "");
    PostWndMessage(wnd, UM_SelectAccount, key, kOperationAccountKind);
  }
}

// ---- drags ----

void CVirtualAccountView::OnAccountBeginDrag(const ReportNotify& notify) {
  // The row under the pointer and the starting height are kept for OnAccountDrop, which needs both
  // to place the row. Only body rows can be dragged.
  CKelvoReportRow* hit = m_wndAccountGrid.HitTest(notify.x, notify.y);
  if (hit == nullptr || hit->GetType() != CKelvoReportRow::kBodyRow) return;
  m_pDragRow = m_accountPane.GetTable()->GetRow(hit->GetIndex());
  m_nDragStartY = notify.y;
}

// The batch grid keeps its own drag row and height, so a drag in one grid does not overwrite that
// of the other.
void CVirtualAccountView::OnBatchBeginDrag(const ReportNotify& notify) {
  CKelvoReportRow* hit = m_wndBatchGrid.HitTest(notify.x, notify.y);
  if (hit == nullptr || hit->GetType() != CKelvoReportRow::kBodyRow) return;
  m_pBatchDragRow = m_batchPane.GetTable()->GetRow(hit->GetIndex());
  m_nBatchDragStartY = notify.y;
}

void CVirtualAccountView::OnAccountDrop(const ReportNotify& notify) { DropRow(notify, false); }

void CVirtualAccountView::OnBatchDrop(const ReportNotify& notify) { DropRow(notify, true); }

// Both grids share one drop routine; the flag must pick the pane, grid, drag row and height of the
// same grid, since the drag row belongs to that pane's table.
void CVirtualAccountView::DropRow(const ReportNotify& notify, bool batch) {
  AccountPaneParts::DropDraggedRow(batch ? m_batchPane : m_accountPane, batch ? m_wndBatchGrid : m_wndAccountGrid,
                                   batch ? m_pBatchDragRow : m_pDragRow, batch ? m_nBatchDragStartY : m_nDragStartY,
                                   notify);
}

// ---- commands of the focused account ----

VirtualAccount* CVirtualAccountView::GetFocusedAccount() const {
  // The cast only serves to call GetTable from a const method; the row is looked up and nothing in
  // the pane is changed.
  return AccountOfRow(const_cast<ReportPaneGrid&>(m_accountPane).GetTable(), m_wndAccountGrid.GetFocusedRow());
}

// Leaves at once while view 6 is still busy with a query, so a second one is not started over it.
// A missing view does not block the query; a missing queries object does.
void CVirtualAccountView::OnQueryOrders() {
  VirtualAccount* account = GetFocusedAccount();
  if (account == nullptr || m_ctx.frame == nullptr) return;
  const DockedView* view = m_ctx.frame->GetView(6);
  AccountOrderQueries* queries = m_ctx.frame->GetAccountOrderQueries();
  if (queries == nullptr || (view != nullptr && view->IsQuerying())) return;
  queries->ShowAccountOrders(account->accountId.c_str());
  m_ctx.frame->ShowAllOrdersPane();
}

// The request goes out first, then the detail window is told which account is coming, then its
// pane is brought up. Without a session the last two steps still happen. A missing window or a
// running query stops it before anything is sent.
void CVirtualAccountView::OnQueryPositionDetail() {
  VirtualAccount* account = GetFocusedAccount();
  if (account == nullptr || m_ctx.frame == nullptr) return;
  const DockedView* view = m_ctx.frame->GetView(8);
  const WndHandle wnd = m_ctx.frame->GetPosDetailWnd();
  if (wnd == 0 || (view != nullptr && view->IsQuerying())) return;
  if (m_ctx.monitorApi != nullptr) {
    QryInvestorPositionDetailField query;
    std::memset(&query, 0, sizeof query);
    std::strncpy(query.InvestorID, account->accountId.c_str(), 12);
    m_ctx.monitorApi->ReqQryInvestorPositionDetail(&query, m_ctx.monitorApi->GetRequestID());
  }
  // The view reads the store's account; nothing to free.
  PostWndMessage(wnd, UM_BeginQryPositionDetail, reinterpret_cast<intptr_t>(account), 0);
  m_ctx.frame->ShowPosDetailPane();
}

// Follows the same order as OnQueryPositionDetail, with the trade window and view 10.
void CVirtualAccountView::OnQueryTrades() {
  VirtualAccount* account = GetFocusedAccount();
  if (account == nullptr || m_ctx.frame == nullptr) return;
  const DockedView* view = m_ctx.frame->GetView(10);
  const WndHandle wnd = m_ctx.frame->GetTradeDetailWnd();
  if (wnd == 0 || (view != nullptr && view->IsQuerying())) return;
  if (m_ctx.monitorApi != nullptr) {
    QryTradeField query;
    std::memset(&query, 0, sizeof query);
    std::strncpy(query.InvestorID, account->accountId.c_str(), 12);
    m_ctx.monitorApi->ReqQryTrade(&query, m_ctx.monitorApi->GetRequestID());
  }
  // As with the position query, this is the store's own account and not a copy, so the receiver
  // must not free it.
  PostWndMessage(wnd, UM_BeginQryTrade, reinterpret_cast<intptr_t>(account), 0);
  m_ctx.frame->ShowTradeDetailPane();
}

// Opens the proxy order dialog with just the account filled in; the other preset values keep their
// defaults.
void CVirtualAccountView::OnThirdOrder() {
  VirtualAccount* account = GetFocusedAccount();
  if (account == nullptr || m_ctx.frame == nullptr) return;
  ProxyOrderDialog* dialog = m_ctx.frame->ShowProxyOrderDlg();
  if (dialog == nullptr) return;
  ThirdOrderPreset preset;
  preset.accountId = account->accountId.c_str();
  dialog->FillFromPosition(preset);
}

// Clearing needs two yes answers, and both questions have No as their default button. The second
// is asked only after a yes to the first, and without a prompt the answer is no, so nothing is
// cleared unasked.
bool CVirtualAccountView::ConfirmClear(const char* question) {
  if (m_pPrompt == nullptr) return false;
  if (m_pPrompt->QuestionDefaultNo(question, "") != KelvoPrompt::kYes) return false;
  return m_pPrompt->QuestionDefaultNo(CClearPosConfirmDlg::kSecondQuestion, "") == KelvoPrompt::kYes;
}

void CVirtualAccountView::OnClearSpecPositions() {
  // The account is fixed before the questions appear, so a yes applies to the row that was focused
  // when the command came, even if the focus moves meanwhile.
  VirtualAccount* account = GetFocusedAccount();
  if (account != nullptr && ConfirmClear(kClearSpecQuestion)) ClearSpecPositions(account);
}

// The hedge counterpart of OnClearSpecPositions, with the same double confirmation but its own
// first question.
void CVirtualAccountView::OnClearHedgePositions() {
  VirtualAccount* account = GetFocusedAccount();
  if (account != nullptr && ConfirmClear(kClearHedgeQuestion)) ClearHedgePositions(account);
}
