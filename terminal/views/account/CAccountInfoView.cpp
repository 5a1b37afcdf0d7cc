/*
 * Runs the account-detail pane: a positions grid with a total row, a cancel-count grid, and a row
 * of force-close controls kept as plain data in m_controls. BuildPane comes first; it registers
 * the window with the queue and the monitor API, builds both grids and sets up the controls. After
 * that, data arrives through OnWndMessage, which hands each record to its handler, while redraw
 * requests are gathered behind a timer that refreshes the totals. Clicking a position row fills
 * the instrument and volume controls, with a volume worked out from the shown account's risk
 * figures.
 */
#include "CAccountInfoView.h"

#include <cstdlib>

#include "AccountInfoQueue.h"
#include "ApplicationObjects.h"
#include "CKelvoDockingPane.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CacheCenterMessage.h"
#include "CancelTimesInfo.h"
#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "LayoutWriter.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "PositionInfo.h"
#include "PositionQueryTexts.h"
#include "PositionSnapshot.h"
#include "PositionSummary.h"
#include "PositionValueUpdate.h"
#include "ReportAlignment.h"
#include "ReportNotify.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "VirtualAccount.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndTimers.h"

namespace {

LogFont MakeControlFont(int pixelsPerInch) {
  LogFont font;
  // At 96 pixels per inch this is 96 * 11.5 / 72 = 15.33, cut to 15.
  font.height = static_cast<int32_t>(pixelsPerInch * 11.5 / 72);
  font.weight = 0;
  font.charSet = 0;
  font.SetFaceName("Arial");
  return font;
}

LogFont MakeBoldFont() {
  LogFont font;
  font.height = 20;
  font.weight = 700;
  font.charSet = 0;  // ANSI
  font.SetFaceName("Arial");
  return font;
}

}  // namespace

// The view's constructor passes these panes' layouts to LayoutPaneStyle while its bases are being
// built, so the panes must exist by then.
AccountInfoGrids::AccountInfoGrids()
    // List 8 takes list 7's row height, so its own RowHeight is not read.
    : m_positionsPane(&m_positionsGrid, CAccountInfoView::kPositionsListId,
                      ReportPaneLayout::ReadShortWithoutRowHeight, ReportPaneLayout::WritePlain),
      m_cancelPane(&m_cancelGrid, CAccountInfoView::kCancelListId, ReportPaneLayout::ReadShort,
                   ReportPaneLayout::WritePlain) {}

CAccountInfoView::CAccountInfoView(const AccountInfoViewContext& context)
    : ReportPaneView("AccountInfo View", context.frame, context.log),
      LayoutPaneStyle(&m_positionsPane.GetLayout(), nullptr, &m_cancelPane.GetLayout()),
      m_ctx(context),
      m_controlFont(MakeControlFont(kPixelsPerInch)),
      m_boldFont(MakeBoldFont()),
      m_buttonFont(m_controlFont) {
  m_positionsGrid.SetControlId(kPositionsGridId);
  m_cancelGrid.SetControlId(kCancelGridId);
  // The clear-all button starts hidden just when the setting exists with the value 1; without a
  // configuration manager or an item it is shown.
  const SystemConfigItem* hideClearAll =
      m_ctx.systemConfig != nullptr ? m_ctx.systemConfig->GetConfig(kHideClearAllSetting) : nullptr;
  using Kind = ControlKind;
  // The order the window makes them in.
  m_controls = {
      {IdPositionsTab, Kind::RadioButton, "持仓信息", true, true, true},
      {IdCancelTab, Kind::RadioButton, "撤单信息"},
      {IdForceClose, Kind::GradientButton, "强平 "},
      {IdClearAll, Kind::GradientButton, "全部清仓 ", hideClearAll == nullptr || hideClearAll->value != 1},
      {IdInstrumentLabel, Kind::Label, "合约: "},
      {IdPriceEdit, Kind::Edit, "", false},
      {IdVolumeEdit, Kind::Edit, ""},
      {IdPriceLabel, Kind::Label, "价格: ", false},
      {IdVolumeLabel, Kind::Label, "数量: "},
      {IdInstrumentBox, Kind::FramedLabel, ""},
      {IdHedgeOnly, Kind::RadioButton, "只显示套保"},
      {IdHedge, Kind::RadioButton, "套保"},
      {IdSpeculation, Kind::RadioButton, "投机", true, true, true},
  };
  // Published last, once the controls are filled, so whoever fetches the view through the
  // application object finds them in place.
  SetAppAccountDetailView(this);
}

CAccountInfoView::~CAccountInfoView() {
  // The global pointer is cleared just when it still names this view, so a view registered later
  // keeps its place.
  if (GetAppAccountDetailView() == this) SetAppAccountDetailView(nullptr);
  // Needs the window handle, so it has to come before ReleaseWindow.
  if (m_ctx.timers != nullptr && m_bRedrawPending) m_ctx.timers->KillTimer(GetWnd(), kRedrawTimer);
  // The alert dialog goes before the window it tells of its OK.
  m_pProfitRatioDlg.reset();
  ReleaseWindow();
}

// ---- the initial update ----

void CAccountInfoView::BuildPane(int pixelsPerInch) {
  // The window is announced here rather than in the constructor, because the data manager starts
  // posting to the handle it is given.
  if (m_ctx.queue != nullptr) m_ctx.queue->SetAccInfoWndToQueue(GetWnd());
  MainFrameServices* frame = GetFrame();
  // A pane already known is kept; without a frame the pointer stays null and SetTitle just stores
  // the text.
  if (m_pDockingPane == nullptr && frame != nullptr) m_pDockingPane = frame->FindPane(kPaneId);
  if (m_ctx.monitorApi != nullptr) m_ctx.monitorApi->RegisterWnd(GetWnd(), SlotAccountInfoView);
  m_controlFont = MakeControlFont(pixelsPerInch);
  BuildGrids(pixelsPerInch);
  FindControl(IdVolumeEdit)->font = ControlFont::Bold;
  FindControl(IdInstrumentBox)->font = ControlFont::Bold;
  // Without the right to force a close, the trading controls are hidden. The two tabs and the
  // 只显示套保 button are not in the list and stay.
  if (!m_ctx.forceCloseRight)
    for (int id : {IdForceClose, IdClearAll, IdInstrumentLabel, IdPriceLabel, IdVolumeLabel, IdPriceEdit,
                   IdVolumeEdit, IdInstrumentBox, IdHedge, IdSpeculation})
      FindControl(id)->shown = false;
  FindControl(IdForceClose)->font = ControlFont::Frame;
  FindControl(IdClearAll)->font = ControlFont::Frame;
  if (frame != nullptr) m_buttonFont = frame->GetCtrlFont();
  // Passes the current global threshold on at start, so the risk engine does not have to wait for
  // the user to change it.
  if (m_ctx.queue != nullptr) m_ctx.queue->SetGlobalProfitRatioToQueue(GetGlobalProfitRatio());
  ReadRiskProductConfig();
  NotifyControls();
}

void CAccountInfoView::BuildGrids(int pixelsPerInch) {
  // The positions grid gets a handler for its clicks; the cancel grid is watched without one.
  WatchGrid(m_positionsGrid, [this](const ReportNotify& notify) { OnPositionsNotify(notify); });
  WatchGrid(m_cancelGrid, nullptr);
  ReportPaneLayout& positions = m_positionsPane.GetLayout();
  ReportPaneLayout& cancel = m_cancelPane.GetLayout();
  positions.PrepareGrid();
  cancel.PrepareGrid();
  cancel.SetFailureTexts("<Error> Read cancel report columns Fail", "<Error> Read AccountInfo cancel report style Fail");
  positions.SetFailureTexts("<Error> Read position report columns Fail",
                            "<Error> Read Account Position retport style faile");
  // A failed read leaves this grid, and everything built after it, without columns.
  if (!BuildCancelGrid() || !BuildPositionsGrid()) return;
  cancel.SetShadeFromBackground(true);
  positions.SetShadeFromBackground(true);
  cancel.ReadStyle(*m_ctx.db, m_ctx.log);
  // The cancel layout's style has to be read first, since the positions layout takes its row
  // height from it.
  positions.FollowRowHeightOf(&cancel);
  positions.PadRowHeightForFormerFont(true);
  positions.ReadStyle(*m_ctx.db, m_ctx.log);
  cancel.SetCaptionFont(pixelsPerInch);
  positions.SetCaptionFont(pixelsPerInch);
  m_positionsPane.Refresh();
  // The total row is sized by the column count, so it can be added only after BuildPositionsGrid
  // has succeeded.
  AddTotalRow();
  m_cancelPane.Refresh();
}

bool CAccountInfoView::BuildCancelGrid() {
  ReportPaneLayout& layout = m_cancelPane.GetLayout();
  // This check of the database also covers BuildPositionsGrid, which uses the pointer unchecked
  // and runs just when this method has returned true.
  if (m_ctx.db == nullptr || !layout.ReadColumns(*m_ctx.db, m_ctx.log)) return false;
  m_pCancelInstrument = layout.FindColumn("合约ID");
  m_pCancelCount = layout.FindColumn("当前撤单次数");
  // Either column can be null when the stored list has no such caption.
  for (CKelvoReportColumn* column : {m_pCancelInstrument, m_pCancelCount})
    if (column != nullptr) column->SetAlignment(kAlignVCenter | kAlignLeft);
  return true;
}

bool CAccountInfoView::BuildPositionsGrid() {
  ReportPaneLayout& layout = m_positionsPane.GetLayout();
  // Set before ReadColumns so that the read already knows which caption to leave out.
  layout.SetSkippedCaption(kSkippedCaption);
  layout.SetColumnsAutoSize(false);
  if (!layout.ReadColumns(*m_ctx.db, m_ctx.log)) return false;
  m_bPositionsBuilt = true;
  // The positions of the known columns are looked up once here; AddTotalRow later uses them to
  // find the cell for its caption.
  m_columns = PositionColumns::Find(*m_positionsGrid.GetColumns());
  m_columns.ApplyAlignments();
  return true;
}

void CAccountInfoView::AddTotalRow() {
  auto* total = new CKelvoReportRecord();
  const int items = GetPositionsTable()->GetColumnCount();
  // One empty item per column, and at least one even when the table reports no columns.
  for (int i = 0; i < (items > 0 ? items : 1); ++i) total->AddItem(new CKelvoReportRecordItem(""));
  m_positionsGrid.GetFooterRecords()->Add(total);
  // The item can be null when the instrument column was not found; the row then goes without its
  // caption.
  if (CKelvoReportRecordItem* first = total->GetItem(m_columns[PositionColumns::Instrument]))
    first->SetCaption(kTotalCaption);
  m_positionsGrid.ShowFooterRows(true);
  m_positionsGrid.PinFooterRows(false);
  CKelvoReportPaintManager* paint = m_positionsGrid.GetPaintManager();
  paint->SetFooterRowsDividerStyle(1);
  paint->m_clrFooterBack.SetCustomValue(kFooterColor);
}

// Null until AddTotalRow has run, which includes the case where the columns could not be read, so
// callers must check.
CKelvoReportRecord* CAccountInfoView::GetTotalRecord() const {
  CKelvoReportRecords* footer = m_positionsGrid.GetFooterRecords();
  return footer->GetCount() > 0 ? footer->GetAt(0) : nullptr;
}

// ---- controls ----

const CAccountInfoView::Control* CAccountInfoView::GetControl(int id) const {
  for (const Control& control : m_controls)
    if (control.id == id) return &control;
  return nullptr;
}

// Shares the search with GetControl; the cast is allowed because this object is not const here.
// Callers in this class use the result unchecked, so an id passed to it must be in m_controls.
CAccountInfoView::Control* CAccountInfoView::FindControl(int id) {
  return const_cast<Control*>(static_cast<const CAccountInfoView*>(this)->GetControl(id));
}

void CAccountInfoView::SetControlText(int id, const std::string& text) {
  FindControl(id)->text = text;
  NotifyControls();
}

void CAccountInfoView::SetControlEnabled(int id, bool enabled) {
  FindControl(id)->enabled = enabled;
  NotifyControls();
}

void CAccountInfoView::NotifyControls() {
  if (m_controlsHandler) m_controlsHandler();
}

// Unlike SetControlText, this changes the stored text without calling the controls handler.
void CAccountInfoView::SetVolumeText(const std::string& text) { FindControl(IdVolumeEdit)->text = text; }

void CAccountInfoView::ShowClearAllButton(bool show) {
  FindControl(IdClearAll)->shown = show;
  NotifyControls();
}

void CAccountInfoView::ApplyForceCloseRight() {
  FindControl(IdForceClose)->enabled = m_ctx.forceCloseRight;
  FindControl(IdClearAll)->enabled = m_ctx.forceCloseRight;
  NotifyControls();
}

// The title is kept as well as passed on, so it is known even when there is no docking pane.
void CAccountInfoView::SetTitle(const std::string& title) {
  m_strTitle = title;
  if (m_pDockingPane != nullptr) m_pDockingPane->SetTitle(title.c_str());
}

CAccountInfoView::PaneLayout CAccountInfoView::OnSize(int width, int height) {
  constexpr int kTabHeight = 20;
  constexpr int kStrip = 25;
  // The control row as (left, top, right) over the bottom edge.
  const auto row = [height](int left, int fromBottom, int right) {
    // Turns edges into position and size: with height 300, row(385, 23, 435) gives left 385, top
    // 277, width 50 and height 23.
    return Rect{left, height - fromBottom, right - left, fromBottom};
  };
  PaneLayout layout;
  layout.positionsTab = {4, 0, 150, kTabHeight};
  layout.cancelTab = {159, 0, 150, kTabHeight};
  // With height 300 the grids get 300 - 20 - 25 = 255 and end at 275, just above the control row.
  // Below a height of 45 the result would be negative, so it is held at 0.
  const int gridsHeight = height - kTabHeight - kStrip;
  layout.grids = {0, kTabHeight, width, gridsHeight > 0 ? gridsHeight : 0};
  layout.instrumentLabel = row(5, 20, 35);
  layout.instrumentBox = row(35, 23, 155);
  layout.speculation = row(165, 23, 215);
  layout.hedge = row(225, 23, 275);
  layout.volumeLabel = row(295, 20, 325);
  layout.volumeEdit = row(325, 23, 375);
  layout.forceClose = row(385, 23, 435);
  layout.clearAll = row(445, 23, 530);
  layout.hedgeOnly = row(540, 23, 630);
  return layout;
}

void CAccountInfoView::OnSelectPositionsTab() {
  LogUi("AccountInfo Vew Click Select Position");
  // 0 stands for the positions tab and 1 for the cancel tab; AutoFitColumns picks its grid by this
  // number.
  m_nSelectedTab = 0;
  FindControl(IdPositionsTab)->checked = true;
  FindControl(IdCancelTab)->checked = false;
  for (int id : {IdVolumeEdit, IdForceClose, IdInstrumentBox, IdInstrumentLabel, IdVolumeLabel, IdHedge,
                 IdSpeculation, IdClearAll})
    FindControl(id)->enabled = true;
  NotifyControls();
}

void CAccountInfoView::OnSelectCancelTab() {
  LogUi("AccountInfo Vew Click Select Cancel Info");
  m_nSelectedTab = 1;
  FindControl(IdPositionsTab)->checked = false;
  FindControl(IdCancelTab)->checked = true;
  // The controls act on a chosen position, so they are disabled, not hidden, while the cancel grid
  // is in front; their texts stay for the way back.
  for (int id : {IdVolumeEdit, IdForceClose, IdInstrumentBox, IdInstrumentLabel, IdVolumeLabel, IdHedge,
                 IdSpeculation, IdClearAll})
    FindControl(id)->enabled = false;
  NotifyControls();
}

// ---- clicks ----

void CAccountInfoView::OnPositionsNotify(const ReportNotify& notify) {
  if (notify.code == NM_DBLCLK) return OnDblClickPosition(notify);
  if (notify.code != NM_CLICK) return;
  // A column without a row means a click on the header.
  if (notify.pRow == nullptr && notify.pColumn != nullptr) {
    ReportTable* table = GetPositionsTable();
    table->Sort(notify.pColumn);
    // The sort direction is read back from the column after Sort, then kept with the column in the
    // view's own members.
    table->SetAscending(notify.pColumn->IsSortedIncreasing());
    m_pSortColumn = notify.pColumn;
    m_bSortAscending = table->IsAscending();
    m_positionsGrid.RedrawControl();
    return;
  }
  OnClickRow(notify);
}

void CAccountInfoView::OnClickRow(const ReportNotify& notify) {
  // Clicks are ignored while a product group is shown, and so are rows that are not body rows,
  // such as the footer's total.
  if (m_pShownGroup != nullptr || notify.pRow == nullptr || notify.pRow->GetType() != CKelvoReportRow::kBodyRow)
    return;
  const int index = notify.pRow->GetIndex();
  ReportRow* row = GetPositionsTable()->GetRow(index);
  if (row == nullptr) return;
  m_nSelectedRow = index;
  m_pCloseRow = row;
  const PositionInfo* position = PositionOf(row);
  FindControl(IdInstrumentBox)->text = position != nullptr ? position->InstrumentID : "";
  // -1 means no suggestion and leaves the volume box empty, both for a row without a position and
  // for an account that needs no close.
  const int volume = position != nullptr ? SuggestCloseVolume(*position) : -1;
  FindControl(IdVolumeEdit)->text = volume >= 0 ? std::to_string(volume) : std::string();
  NotifyControls();
}

// Finds the smallest number of contracts whose closing lifts (available + margin) / margin above
// the forceClose level, taking the sum as constant while margin is freed. With margin 1000,
// available -200, forceClose 1 and 10 contracts holding 500 of margin, closing 4 leaves 800 / 800
// = 1, which is not above, and closing 5 leaves 800 / 750, so 5 is returned.
int CAccountInfoView::SuggestCloseVolume(const PositionInfo& position) const {
  const VirtualAccount* account = m_pShownVirtual;
  if (account == nullptr) return -1;
  const double margin = account->margin;
  const double available = account->avalible;
  // An account with almost no margin, or one whose risk value already reaches the level, gets no
  // suggestion.
  if (margin <= 0.01 || account->riskValue >= account->forceClose) return -1;
  const int volume = position.Volume;
  // Averages both margin kinds over the whole position; the zero check avoids dividing by an empty
  // volume.
  const double perContract = volume != 0 ? (position.Margin + position.HedgeMargin) / volume : 0;
  for (int i = 1; i < volume; ++i) {
    const double remaining = margin - i * perContract;
    // Stops before the division below would run on a margin close to zero or negative.
    if (remaining < 0.01) return volume;
    if ((available + margin) / remaining > account->forceClose) return i;
  }
  // No smaller number is enough, or the position is a single contract and the loop did not run.
  return volume;
}

// ---- the redraw throttle ----

void CAccountInfoView::RequestRedraw() {
  // Requests made while the timer runs are folded into its one refresh, so a burst of updates
  // costs a single recalculation.
  if (m_bRedrawPending) return;
  if (m_ctx.timers == nullptr) {
    // Without timers there is nothing to wait for, so the totals are refreshed at once.
    RefreshTotals();
    return;
  }
  m_bRedrawPending = true;
  m_ctx.timers->SetTimer(GetWnd(), kRedrawTimer, kRedrawMs);
}

void CAccountInfoView::OnTimer(intptr_t id) {
  if (id != kRedrawTimer) return;
  RefreshTotals();
  // A window timer repeats until it is killed; stopping it here makes it fire once per request.
  if (m_ctx.timers != nullptr) m_ctx.timers->KillTimer(GetWnd(), kRedrawTimer);
  m_bRedrawPending = false;
}

// ---- messages ----

void CAccountInfoView::OnWndMessage(WndMessage& message) {
  // Records travel inside the message, and Take moves them out to the handler. Pointers in wParam
  // are borrowed instead and must not be freed.
  switch (message.message) {
    case WM_TIMER:
      OnTimer(message.wParam);
      break;
    case UM_ShowAccountInfo:
      // The account is the store's: read, never freed here.
      OnReciveShowAccountInfo(message.wParam, message.lParam);
      break;
    case UM_ShowGroupInfo:
      // The product-group pane's own group.
      OnReciveShowGroupInfo(reinterpret_cast<RealGroup*>(message.wParam));
      break;
    case UM_RealPositionsUpdated:
      OnReciveRealPositionsUpdated(reinterpret_cast<const RealAccount*>(message.wParam));
      break;
    case UM_RspAccountPositions:
      OnRspAccountPositions(message.record.Take<PositionSnapshot>());
      break;
    case UM_ReqQryInvestorPosition:
      // This record is taken with the cache centre at hand, unlike the plain Take used for the
      // other records here.
      OnReqQryInvestorPosition(TakeCacheRecord<PositionQueryTexts>(message, m_ctx.cacheCenter));
      break;
    case UM_CancelTimesChanged:
      OnCancelTimesChanged(message.record.Take<CancelTimesInfo>());
      break;
    case UM_AccInfoRefresh:
      RequestRedraw();
      break;
    // The data manager's and the fund-account pane's copies, not the cache
    // centre's: none is acknowledged.
    case UM_PositionChanged:
      OnPositionChanged(message.record.Take<PositionInfo>());
      break;
    case UM_PositionRemoved:
      OnPositionRemoved(message.record.Take<PositionInfo>());
      break;
    case UM_PositionValueUpdate:
      OnPositionValueUpdate(message.record.Take<PositionValueUpdate>());
      break;
    case UM_PositionUnderlyingUpdate:
      OnPositionUnderlyingUpdate(message.record.Take<PositionValueUpdate>());
      break;
    case UM_RtnMarketData:
      OnRtnMarketData(message.record.Take<DepthMarketData>());
      break;
    case UM_AccountInfoQuote:
      OnAccountInfoQuote(message.record.Take<DepthMarketData>());
      break;
    case UM_AllAccountSnapshot:
      // The data manager's own answer, not the cache centre's.
      OnAllAccountSnapshot(message.record.Take<PositionSummary>());
      break;
    // The risk engine's and the alert dialog's own posts.
    case UM_ProfitRatioAlert:
      OnProfitRatioAlert(message.record.Take<ProfitRatioRiskItem>());
      break;
    case UM_ProfitRatioAlertEnd:
      OnProfitRatioAlertEnd(message.record.Take<ProfitRatioRiskItem>());
      break;
    case UM_ProfitRatioDlgClosed:
      OnProfitRatioDlgClosed();
      break;
    default:
      // An unknown message may still carry a record; it is released here.
      message.record.Reset();
      break;
  }
}

// ---- menus ----

PaneMenuItems CAccountInfoView::ContextMenu(const PaneMenuTarget& target) {
  const bool cancelGrid = target.gridId == kCancelGridId;
  LogUi(cancelGrid ? "AccInfoVew Cancel R Clk" : "AccInfoVew R Clk");
  // The cancel grid's items go without bitmaps.
  PaneMenuItems items = ActionMenuItems(target);
  items.insert(items.end(), {
                                {CmdTextAndColors, "文字与颜色", cancelGrid ? 0 : 186},
                                {CmdAutoFit, "自动调整列宽", cancelGrid ? 0 : 185},
                                {CmdExportRecords, "导出记录", cancelGrid ? 0 : 187},
                            });
  return items;
}

void CAccountInfoView::OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) {
  // The two trading commands are handled here; the rest go to the base's shared report handling.
  // The lambdas below hold references to picker and prompt, so they must not outlive this call.
  if (command == CmdForceCloseDialog) return OnForceCloseMenu(prompt);
  if (command == CmdProxyOrder) return OnProxyOrder();
  OnReportCommand(command, {CmdTextAndColors, CmdAutoFit, CmdExportRecords}, kSettingsStartItem,
                  [this] { AutoFitColumns(); }, [&] { OnExportRecords(picker, prompt); });
}

// ---- the list-style page ----

void CAccountInfoView::ApplyStyle(const ListStyle& style) {
  m_positionsPane.GetLayout().ApplyStyle(style);
  m_positionsPane.Refresh();
}

void CAccountInfoView::ApplyCancelStyle(const ListStyle& style) {
  m_cancelPane.GetLayout().ApplyStyle(style);
  m_cancelPane.Refresh();
}

// ---- the main frame ----

bool CAccountInfoView::SaveLayout(LayoutWriter& writer) {
  // The writer may already have counted failures from others, so success means that the count did
  // not grow here. Both layouts are written even if the first one fails.
  const int failures = writer.GetFailureCount();
  m_cancelPane.GetLayout().WriteLayout(writer);
  m_positionsPane.GetLayout().WriteLayout(writer);
  return writer.GetFailureCount() == failures;
}

void CAccountInfoView::AutoFitColumns() {
  (m_nSelectedTab == 0 ? m_positionsPane : m_cancelPane).GetLayout().AutoFitColumns(false);
}

void CAccountInfoView::ResetData() { ClearPositionRows(); }
