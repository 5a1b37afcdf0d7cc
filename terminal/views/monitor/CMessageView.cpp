/*
 * Shows risk notices and monitor messages, which arrive as window messages and are filed as rows
 * in a table. OnWndMessage hands each one to its handler; pushed notices and accepted answers mark
 * the rows dirty, and a timer tick then brings the table to the grid, so a burst costs one
 * repopulation. Query and export share the same answer message and are told apart by request id:
 * the query's answers become rows, while a running export's are collected and written to a file
 * when its finish arrives.
 */
#include "CMessageView.h"

#include <cstring>

#include "CKelvoDockingPane.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CTipSoundManager.h"
#include "CacheCenterMessage.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "KVMonitorAccountRecords.h"
#include "KVMonitorSessionRecords.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Log.h"
#include "LayoutWriter.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "ReportAlignment.h"
#include "ReportNotify.h"
#include "ReportPaneExport.h"
#include "ReportRow.h"
#include "SoundTipItem.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndTimers.h"

namespace {

constexpr const char* kCaptions[] = {"时间", "账户", "消息", "参数", "等级"};
// The exception-message sound of the sound manager.
constexpr int kMessageSound = 1;

}  // namespace

const PaneMenuItems& CMessageView::MenuItems() {
  static const PaneMenuItems items = {
      {CmdTextAndColors, "文字与颜色", 186},
      {CmdAutoFit, "自动调整列宽", 185},
      {CmdExportRecords, "导出记录", 187},
  };
  return items;
}

CMessageView::CMessageView(const MessageViewContext& context)
    : ReportPaneView("Msg View", context.frame, context.log),
      LayoutPaneStyle(&m_pane.GetLayout()),
      m_ctx(context),
      m_pane(&m_wndGrid, kListId, ReportPaneLayout::ReadShort, ReportPaneLayout::WriteWithFlash),
      m_rows(m_wndGrid, *m_pane.GetTable(), context.log) {
  m_wndGrid.SetControlId(kGridId);
}

CMessageView::~CMessageView() {
  // The timer is keyed by the window handle, so it is stopped before ReleaseWindow gives the
  // window up.
  if (m_ctx.timers != nullptr && m_bTimerSet) m_ctx.timers->KillTimer(GetWnd(), kRepopulateTimer);
  ReleaseWindow();
  // The rows go with the table before the external orders they point at.
  m_pane.GetTable()->Clear();
}

// ---- the initial update ----

void CMessageView::BuildPane(int pixelsPerInch) {
  if (m_ctx.monitorApi != nullptr) m_ctx.monitorApi->RegisterWnd(GetWnd(), kWndSlot);
  if (GetFrame() != nullptr) m_buttonFont = GetFrame()->GetCtrlFont();

  ReportPaneLayout& layout = m_pane.GetLayout();
  layout.PrepareGrid();
  layout.SetFailureTexts("<Error> Read PosDetail report columns Fail", "<Error> Read PosDetail report style Fail");
  // The pane does not flash; its stored flash settings are written fixed.
  layout.SetStoredFlash(0, true);
  WatchGrid(m_wndGrid, [this](const ReportNotify& notify) { OnGridNotify(notify); });
  if (m_ctx.db != nullptr && layout.ReadColumns(*m_ctx.db, m_ctx.log)) {
    CKelvoReportColumn* found[5] = {};
    // The order of kCaptions is the order SetColumns expects. A caption the layout lacks leaves a
    // null pointer in its place, which is passed on as it is.
    for (int i = 0; i < 5; ++i) {
      found[i] = layout.FindColumn(kCaptions[i]);
      if (found[i] != nullptr) found[i]->SetAlignment(kAlignVCenter);
    }
    m_rows.SetColumns({found[0], found[1], found[2], found[3], found[4]});
    layout.SetCaptionFont(pixelsPerInch);
    layout.ReadStyle(*m_ctx.db, m_ctx.log);
  }
  // Notices held back before the views were ready come as pushes (1095).
  m_rows.SetDirty(true);
  LoadKeyWords();
  if (m_ctx.timers != nullptr) {
    // Nothing is populated here: the rows were marked dirty above, so the first tick, about 200 ms
    // later, fills the grid. m_bTimerSet tells the destructor that there is a timer to stop.
    m_ctx.timers->SetTimer(GetWnd(), kRepopulateTimer, kRepopulateMs);
    m_bTimerSet = true;
  }
}

void CMessageView::SetDockingPane(CKelvoDockingPane* pane) {
  m_pPane = pane;
  m_rows.SetPane(pane);
}

CMessageView::PaneLayout CMessageView::OnSize(int width, int height) {
  constexpr int kStrip = 20;
  PaneLayout layout;
  // A height of 120 gives a grid of 100 with the button strip at y 100. A height of 15 would give
  // a negative grid, so it becomes 0 and the strip starts at y 0, still 20 high.
  layout.grid = {0, 0, width, height > kStrip ? height - kStrip : 0};
  layout.query = {0, layout.grid.height, 50, kStrip};
  return layout;
}

// ---- keywords and the query ----

void CMessageView::LoadKeyWords() {
  std::vector<std::string>& keywords = m_rows.GetKeywords();
  // Cleared before the read, so a reload replaces the old words and a failed read leaves the list
  // empty, not stale.
  keywords.clear();
  KelvoRecordSet* rows = nullptr;
  // Query reports success with 0. A record set handed out together with an error still has to be
  // released, which the failure branch does.
  if (m_ctx.db == nullptr || m_ctx.db->Query("select riskID,message from riskmessage", &rows) != 0 ||
      rows == nullptr) {
    if (rows != nullptr) rows->Release();
    Log(1, "<Error>Read Riskconfig fail");
    return;
  }
  for (; !rows->IsEOF(); rows->Next()) {
    const char* text = rows->GetText(1);
    // An empty keyword would hide every message.
    if (text != nullptr && text[0] != '\0') keywords.emplace_back(text);
  }
  rows->Release();
}

void CMessageView::ResetMsg() {
  Log(3, "<App> CMessageView::ResetMsg");
  SendQuery();
}

void CMessageView::OnClickQuery() {
  LogUi("MsgVew Qry");
  SendQuery();
}

// Returns the id the answers will carry, or 0 when there is no monitor API. Ids come from the
// API's own counter, so query and export requests can be told apart later.
int CMessageView::SendMonitorQuery() {
  if (m_ctx.monitorApi == nullptr) return 0;
  QryUserField user{};
  const int requestId = m_ctx.monitorApi->GetRequestID();
  m_ctx.monitorApi->ReqQryMonitorMsg(&user, requestId);
  return requestId;
}

// Clears the rows and repopulates at once, so the old messages vanish before the answers come. The
// new id replaces the last one, and late answers to an earlier query no longer match it in
// OnRspQryMonitorMsg.
void CMessageView::SendQuery() {
  m_rows.ClearRows();
  Repopulate();
  m_nQueryRequestId = SendMonitorQuery();
}

void CMessageView::Repopulate() {
  m_pane.Refresh();
  // Reset after the refresh, so the next tick does nothing until a row or the style changes again.
  m_rows.SetDirty(false);
  ++m_nRepopulations;
}

void CMessageView::FocusFirstRow() {
  CKelvoReportRows* rows = m_wndGrid.GetRows();
  if (rows != nullptr && rows->GetCount() > 0) m_wndGrid.SetFocusedRow(rows->GetAt(0));
}

void CMessageView::PlayNotice() {
  if (GetFrame() == nullptr) return;
  if (CTipSoundManager* sounds = GetFrame()->GetSoundManager())
    sounds->AddItemAtTail(new SoundTipItem(SoundTipItem::kPlay, kMessageSound));
}

// ---- messages ----

void CMessageView::OnWndMessage(WndMessage& message) {
  switch (message.message) {
    case WM_TIMER:
      if (message.wParam == kRepopulateTimer && m_rows.IsDirty()) Repopulate();
      break;
    case UM_RspUserLoginSuccess:
      // Nothing in the record is needed here, so the cache message is acknowledged and the record
      // dropped without being taken.
      AcknowledgeCacheMessage(message, m_ctx.cacheCenter);
      message.record.Reset();
      OnReLoginSuccess();
      break;
    case UM_RtnRiskNotice:
      OnRtnRiskNotice(TakeCacheRecord<RiskNoticeField>(message, m_ctx.cacheCenter));
      break;
    case UM_LocalNotice:
      // A local notice travels inside the message itself, so it is taken from the record and not
      // through the cache center.
      if (auto field = message.record.Take<RiskNoticeField>()) AddLocalNotice(*field);
      break;
    case UM_RspQryMonitorMsg:
      OnRspQryMonitorMsg(TakeCacheRecord<RiskNoticeField>(message, m_ctx.cacheCenter),
                         static_cast<int>(message.lParam));
      break;
    case UM_RspQryMonitorMsgFinish:
      AcknowledgeCacheMessage(message, m_ctx.cacheCenter);
      message.record.Reset();
      OnRspQryMonitorMsgFinish(static_cast<int>(message.lParam));
      break;
    case UM_ExternalOrderProcessed:
      // The dialog's borrowed entry: never freed here.
      OnExternalOrderProcessed(reinterpret_cast<const ExternalOrderRecord*>(message.wParam), message.lParam);
      break;
    default:
      message.record.Reset();
      break;
  }
}

// A new login starts afresh: the new-row marks go, the messages are queried again and the account
// groups are requested for the user. Without a monitor API the rows are still cleared, but nothing
// is asked.
void CMessageView::OnReLoginSuccess() {
  m_rows.ClearNewRows();
  SendQuery();
  if (m_ctx.monitorApi == nullptr) return;
  QryUserField user{};
  const std::string id = m_ctx.userId ? m_ctx.userId() : std::string();
  CopyText(user.UserID, id.c_str());
  m_ctx.monitorApi->ReqQryAccountGroup(&user, m_ctx.monitorApi->GetRequestID());
}

// The field belongs to this call and is freed on return, so the rows must not keep a pointer into
// it.
void CMessageView::OnRtnRiskNotice(std::unique_ptr<RiskNoticeField> field) {
  if (field != nullptr) {
    m_rows.AddMonitorMsg(*field, true);
    m_rows.SetDirty(true);
    FocusFirstRow();
  }
  // Also when the keywords hid the notice.
  PlayNotice();
  if (GetFrame() != nullptr && GetFrame()->IsFlashEnabled()) GetFrame()->RequestFlash();
}

// Needs both an export request of this pane that is still open and a frame that is still exporting
// all panes. Once either ends, answers take the normal path.
bool CMessageView::IsExporting() const {
  return m_nExportRequestId != 0 && GetFrame() != nullptr && GetFrame()->GetExportTracker().IsExportingAll();
}

void CMessageView::OnRspQryMonitorMsg(std::unique_ptr<RiskNoticeField> field, int requestId) {
  if (field == nullptr) return;
  // With query id 7 and export id 8, an answer 8 is moved to the export list, 7 becomes a row and
  // 5 is dropped. An id of 0 or less also becomes a row.
  if (IsExporting() && requestId == m_nExportRequestId) {
    m_exportMessages.push_back(std::move(field));
    return;
  }
  if (requestId <= 0 || requestId == m_nQueryRequestId) {
    m_rows.AddMonitorMsg(*field, false);
    m_rows.SetDirty(true);
  }
}

void CMessageView::OnRspQryMonitorMsgFinish(int requestId) {
  if (IsExporting() && requestId == m_nExportRequestId) {
    // The id is reset first, so that from here on IsExporting is false and a further finish counts
    // as a normal one.
    m_nExportRequestId = 0;
    WriteExportFile();
    if (GetFrame() != nullptr) GetFrame()->SetMessageExported();
    Log(3, "[UI] ALLEXP end   %s", kExportTag);
    return;
  }
  Repopulate();
  FocusFirstRow();
  PlayNotice();
}

void CMessageView::OnExternalOrderProcessed(const ExternalOrderRecord* entry, intptr_t newlyMarked) {
  if (entry == nullptr || newlyMarked == 0) return;
  if (m_rows.MarkProcessed(entry)) m_wndGrid.RedrawControl();
}

void CMessageView::AgeNewRows() {
  if (m_rows.AgeNewRows()) m_wndGrid.RedrawControl();
}

void CMessageView::AddMonitorMsg(const RiskNoticeField& field) { m_rows.AddMonitorMsg(field, true); }

void CMessageView::AddLocalNotice(const RiskNoticeField& field) { m_rows.AddLocalNotice(field); }

// ---- the grid ----

void CMessageView::OnGridNotify(const ReportNotify& notify) {
  // Double-clicks on headers or group rows are ignored; a body row alone has a table index to
  // open.
  if (notify.code != NM_DBLCLK || notify.pRow == nullptr || notify.pRow->GetType() != CKelvoReportRow::kBodyRow)
    return;
  OnRowDoubleClicked(notify.pRow->GetIndex());
}

void CMessageView::OnRowDoubleClicked(int displayIndex) {
  ReportRow* row = m_pane.GetTable()->GetRow(displayIndex);
  // A row without a bookmark has no external order behind it, so there is nothing to open.
  if (row == nullptr || row->GetBookmark() == nullptr) return;
  // Without a callback the right is '\0', which is not the granted value '0', so the order window
  // stays shut.
  const char right = m_ctx.orderRight ? m_ctx.orderRight() : '\0';
  if (right != '0' || GetFrame() == nullptr) return;
  GetFrame()->OpenProxyOrderFromMessage(*static_cast<ExternalOrderRecord*>(row->GetBookmark()));
}

const PaneMenuItems& CMessageView::OnContextMenu() {
  LogUi("MsgVew R Clk");
  return MenuItems();
}

PaneMenuItems CMessageView::ContextMenu(const PaneMenuTarget&) { return OnContextMenu(); }

void CMessageView::OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) {
  OnReportCommand(command, {CmdTextAndColors, CmdAutoFit, CmdExportRecords}, kSettingsStartItem,
                  [this] { AutoFitColumns(); }, [&] { ExportRecords(picker, prompt); });
}

CsvExportRules CMessageView::ExportRules() {
  // Cells only lose their commas.
  return CsvExportRules();
}

bool CMessageView::ExportRecords(KelvoFilePicker& picker, KelvoPrompt& prompt) {
  return ReportPaneExport::ExportRecords(m_wndGrid, m_pane.GetTable(), ExportRules(), picker, prompt);
}

// ---- style and layout ----

void CMessageView::ApplyStyle(const ListStyle& style) {
  m_pane.GetLayout().ApplyStyle(style);
  m_rows.SetDirty(true);
}

bool CMessageView::SaveLayout(LayoutWriter& writer) {
  // Taken before writing and compared afterwards, so failures the writer had already counted for
  // other panes do not make this one report failure.
  const int failures = writer.GetFailureCount();
  m_pane.GetLayout().WriteLayout(writer);
  return writer.GetFailureCount() == failures;
}

void CMessageView::AutoFitColumns() { m_pane.GetLayout().AutoFitColumns(false); }

// ---- the export of all panes ----

void CMessageView::ExportAll(const std::string&) {
  ReportPaneExport::LogExportBegin(m_ctx.log, kExportTag);
  // Messages left from the last export go before the new request, or they would be written into
  // the new file as well.
  m_exportMessages.clear();
  // Without a monitor API this is 0, which IsExporting reads as no export running.
  m_nExportRequestId = SendMonitorQuery();
}

void CMessageView::WriteExportFile() {
  MainFrameServices* frame = GetFrame();
  if (frame == nullptr) return;
  ExportAllTracker& tracker = frame->GetExportTracker();
  // The context's clock and message box take precedence; without them the system time and the
  // tracker's box are used.
  const std::tm local = m_ctx.localTime ? m_ctx.localTime() : ExportFileName::LocalNow();
  KelvoPrompt* prompt = m_ctx.prompt != nullptr ? m_ctx.prompt : tracker.GetPrompt();
  MonitorMessageRows::WriteExportFile(m_exportMessages, tracker.GetExportDir(), local, tracker, prompt, m_ctx.log);
}
