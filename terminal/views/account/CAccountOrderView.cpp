/*
 * Builds and runs a pane with two report grids under one strip of controls: an orders grid whose
 * columns are read from the database and an exercise grid whose columns are set in code. BuildPane
 * makes the orders grid first and goes on to the exercise grid only if that read succeeds. Each
 * grid sends its clicks to its own handler, and both handlers share the sorting by header. The
 * exercise check state decides which grid is auto-fitted, while styles and the saved layout go
 * through the orders grid alone.
 */
#include "CAccountOrderView.h"

#include "CKelvoDockingPane.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportRow.h"
#include "CommonHelpers.h"
#include "LayoutWriter.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "ReportAlignment.h"
#include "ReportColumnTable.h"
#include "ReportNotify.h"
#include "ReportRow.h"
#include "ReportTable.h"

using namespace AccountOrderColumns;

namespace {

constexpr int kControlHeight = 20;
// Leaves the controls clear of the grids: the lowest of them, the label, starts at 2 and ends at
// 22.
constexpr int kGridsTop = 23;

// Turns 11.5 points into pixels and cuts off the fraction: 96 pixels per inch give 15.33, so 15,
// and 120 give 19.
LogFont ControlFont(int pixelsPerInch) {
  LogFont font;
  font.height = static_cast<int32_t>(pixelsPerInch * 11.5 / 72);
  font.weight = 600;
  font.SetFaceName("Arial");
  return font;
}

}  // namespace

AccountOrderGrids::AccountOrderGrids()
    : m_ordersPane(&m_ordersGrid, CAccountOrderView::kListId, ReportPaneLayout::ReadShort,
                   ReportPaneLayout::WritePlain),
      // The exercise grid shows list 11's style but stores nothing of its own.
      m_execPane(&m_execGrid, CAccountOrderView::kListId, ReportPaneLayout::ReadShort,
                 ReportPaneLayout::WriteNothing) {}

// LayoutPaneStyle receives a pointer into m_ordersPane, so the grids' base class has to be
// constructed before it. Likewise m_buttonFont copies m_controlFont, which must therefore be
// declared first.
CAccountOrderView::CAccountOrderView(const AccountOrderViewContext& context)
    : ReportPaneView("AccountOrder View", context.frame, context.log),
      LayoutPaneStyle(&m_ordersPane.GetLayout()),
      m_ctx(context),
      m_pPrompt(context.prompt),
      m_controlFont(ControlFont(kPixelsPerInch)),
      m_buttonFont(m_controlFont) {}

CAccountOrderView::~CAccountOrderView() = default;

// The texts stand in the order of the filter values, so the two must change together. A value out
// of range gives an empty text, not null.
const char* CAccountOrderView::StatusFilterText(int filter) {
  static const char* const kTexts[FilterCount] = {"全部", "全部成交", "未成交", "撤单"};
  return filter >= 0 && filter < FilterCount ? kTexts[filter] : "";
}

void CAccountOrderView::BuildPane(int pixelsPerInch) {
  if (m_ctx.monitorApi != nullptr) m_ctx.monitorApi->RegisterWnd(GetWnd(), SlotAccountOrderView);
  SetPaneTitle(kTitle);
  // The constructor used a default resolution; both fonts are made again here for the actual one.
  // The button font is only a fallback, replaced below when there is a frame to ask.
  m_controlFont = ControlFont(pixelsPerInch);
  m_buttonFont = m_controlFont;
  // A failed read of the orders grid's columns leaves the exercise grid unbuilt too.
  m_bColumnsRead = CreateOrdersGrid(pixelsPerInch);
  if (m_bColumnsRead) CreateExecGrid(pixelsPerInch);
  m_bExecChecked = false;
  if (GetFrame() != nullptr) m_buttonFont = GetFrame()->GetCtrlFont();
}

// Returns false without a database or when the columns cannot be read, and BuildPane then skips
// the exercise grid. The later style read does not affect the result.
bool CAccountOrderView::CreateOrdersGrid(int pixelsPerInch) {
  ReportPaneLayout& layout = m_ordersPane.GetLayout();
  m_ordersGrid.SetControlId(kOrdersGridId);
  WatchGrid(m_ordersGrid, [this](const ReportNotify& notify) { OnOrdersNotify(notify); });
  layout.PrepareGrid();
  // Set ahead of ReadColumns and ReadStyle, the two reads whose failures these texts describe.
  layout.SetFailureTexts("<Error> Read virtual report columns Fail", "<Error> Read Virtual report style Fail");
  layout.SetShadeFromBackground(true);
  if (m_ctx.db == nullptr || !layout.ReadColumns(*m_ctx.db, m_ctx.log)) return false;
  for (int column = 0; column < Count; ++column) {
    const Info& info = InfoOf(column);
    // Columns are matched by caption, so a caption in the database that differs from the code's
    // leaves the slot null. Code that uses m_slots has to allow for that.
    CKelvoReportColumn* slot = layout.FindColumn(info.caption);
    m_slots[column] = slot;
    if (slot == nullptr) continue;
    // Any alignment other than left or right keeps the column's default, and only right-aligned
    // columns have their header aligned as well.
    if (info.align == Info::Left) {
      slot->SetAlignment(kAlignVCenter | kAlignLeft);
    } else if (info.align == Info::Right) {
      slot->SetAlignment(kAlignVCenter | kAlignRight);
      slot->SetHeaderAlignment(kAlignRight);
    }
  }
  layout.SetCaptionFont(pixelsPerInch);
  layout.ReadStyle(*m_ctx.db, m_ctx.log);
  m_ordersPane.Refresh();
  return true;
}

void CAccountOrderView::CreateExecGrid(int pixelsPerInch) {
  ReportPaneLayout& layout = m_execPane.GetLayout();
  m_execGrid.SetControlId(kExecGridId);
  WatchGrid(m_execGrid, [this](const ReportNotify& notify) { OnExecNotify(notify); });
  layout.PrepareGrid();
  layout.SetShadeFromBackground(true);
  const std::vector<CKelvoReportColumn*> columns = AddColumns(m_execGrid, ExecColumns());
  // Bounded by both counts, so a shorter list from AddColumns leaves the remaining slots
  // untouched.
  for (int column = 0; column < ExecCount && column < static_cast<int>(columns.size()); ++column)
    m_execSlots[column] = columns[column];
  layout.SetCaptionFont(pixelsPerInch);
  // The orders grid has logged a failed read of list 11's style already.
  if (m_ctx.db != nullptr) layout.ReadStyle(*m_ctx.db, nullptr);
  m_execPane.Refresh();
}

void CAccountOrderView::SetPaneTitle(const std::string& title) const {
  CKelvoDockingPane* pane = GetFrame() != nullptr ? GetFrame()->FindPane(kPaneId) : nullptr;
  if (pane != nullptr) pane->SetTitle(title.c_str());
}

// Each rectangle is left, top, width and height: the status list starts at 71 and is 80 wide, so
// it ends at 151, before the refresh button at 160.
CAccountOrderView::PaneLayout CAccountOrderView::OnSize(int width, int height) {
  PaneLayout layout;
  layout.statusLabel = {10, 2, 60, kControlHeight};
  layout.statusList = {71, 0, 80, kControlHeight};
  layout.refresh = {160, 0, 50, kControlHeight};
  layout.forceCancel = {215, 0, 50, kControlHeight};
  layout.execCheck = {270, 0, 100, kControlHeight};
  layout.allCancel = {375, 0, 50, kControlHeight};
  // Starts at the same place as the cancel-all button and would overlap it if both were visible.
  layout.noRightLabel = {375, 0, 100, kControlHeight};
  // A height of 600 leaves 577 for the grids; 23 or less gives 0 instead of a negative height.
  layout.grids = {0, kGridsTop, width, height > kGridsTop ? height - kGridsTop : 0};
  return layout;
}

// A value out of range is ignored and the previous filter stays.
void CAccountOrderView::SetStatusFilter(int filter) {
  if (filter >= 0 && filter < FilterCount) m_nStatusFilter = filter;
}

void CAccountOrderView::OnExecCheck() {
  LogUi("AccountOrder Vew Click Check Exe order");
  m_bExecChecked = !m_bExecChecked;
}

OrderField* CAccountOrderView::OrderOf(const ReportRow* row) {
  return row != nullptr ? static_cast<OrderField*>(row->GetBookmark()) : nullptr;
}

// A click with a column but no row is one on the header, and it sorts. Double clicks are passed on
// wherever they fall, and of the remaining clicks only those on a body row select.
void CAccountOrderView::OnOrdersNotify(const ReportNotify& notify) {
  if (notify.code == NM_CLICK && notify.pRow == nullptr && notify.pColumn != nullptr) {
    SortByHeader(m_ordersPane, notify.pColumn);
    return;
  }
  if (notify.code == NM_DBLCLK) {
    OnDoubleClick(notify);
    return;
  }
  if (notify.code != NM_CLICK || notify.pRow == nullptr || notify.pRow->GetType() != CKelvoReportRow::kBodyRow)
    return;
  // The grid row's index is used to find the table row, so both have to be in the same order.
  m_pSelectedRow = GetOrdersTable()->GetRow(notify.pRow->GetIndex());
}

void CAccountOrderView::OnExecNotify(const ReportNotify& notify) {
  if (notify.code == NM_CLICK && notify.pRow == nullptr && notify.pColumn != nullptr)
    SortByHeader(m_execPane, notify.pColumn);
}

// Does nothing when the header forbids sorting. The direction is read from the column after the
// sort.
void CAccountOrderView::SortByHeader(ReportPaneGrid& pane, CKelvoReportColumn* column) {
  if (!pane.GetGrid()->GetReportHeader()->IsAllowColumnSort()) return;
  ReportTable* table = pane.GetTable();
  // Sorted rows are no longer in queue order.
  if (&pane == &m_ordersPane) m_shownRows.queue = nullptr;
  table->Sort(column);
  table->SetAscending(column->IsSortedIncreasing());
  pane.GetGrid()->RedrawControl();
}

// Both grids get the same menu; the grid id only changes the logged text.
PaneMenuItems CAccountOrderView::ContextMenu(const PaneMenuTarget& target) {
  LogUi(target.gridId == kExecGridId ? "AccOrdVew Exe R Clk" : "AccOrdVew R Clk");
  return {
      {CmdTextAndColors, "文字与颜色", 186},
      {CmdAutoFit, "自动调整列宽", 185},
      {CmdExportRecords, "导出记录", 187},
  };
}

void CAccountOrderView::ApplyStyle(const ListStyle& style) {
  m_ordersPane.GetLayout().ApplyStyle(style);
  m_ordersPane.Refresh();
}

// The writer may already carry failures from elsewhere, so the count is compared with the one at
// the start: 2 before and 2 after is a success, 3 after is not.
bool CAccountOrderView::SaveLayout(LayoutWriter& writer) {
  const int failures = writer.GetFailureCount();
  m_ordersPane.GetLayout().WriteLayout(writer);
  return writer.GetFailureCount() == failures;
}

// Fits the exercise grid while its check is on, otherwise the orders grid.
void CAccountOrderView::AutoFitColumns() {
  (m_bExecChecked ? m_execPane : m_ordersPane).GetLayout().AutoFitColumns(false);
}
