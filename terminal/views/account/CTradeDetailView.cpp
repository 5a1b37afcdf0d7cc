// The pane's start-up, its four grids with list 15's layout and style, the
// strip of buttons under them, the menus and the one-grid export.
#include "CTradeDetailView.h"

#include "CKelvoDockingPane.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CommonHelpers.h"
#include "LayoutWriter.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "ReportAlignment.h"
#include "ReportColumnTable.h"
#include "ReportNotify.h"
#include "ReportPaneExport.h"
#include "ReportTable.h"

namespace {

// Height in pixels of the button strip, which OnSize takes off the bottom of the pane.
constexpr int kStripHeight = 20;

struct DetailColumnInfo {
  const char* caption;
  bool right;  // right aligned, and its header too
};

// Indexed by the view's detail column numbers, so the order must match them. The caption is also
// the key by which CreateGrids finds the column in the stored layout; a changed caption would no
// longer find it.
const DetailColumnInfo kDetailColumns[CTradeDetailView::DetailColumnCount] = {
    {"合约", false},     {"买卖", false},     {"开平", false},     {"成交价格", true},
    {"成交数量", true},  {"投保", false},     {"成交编号", false}, {"委托编号", false},
    {"成交时间", false}, {"合约名", false},   {"成交金额", true},
};

// The fixed columns of the summary grids.
const std::vector<DeclaredColumn> kTotalsColumns = {
    {"合约", 60}, {"买卖", 50}, {"开平", 50}, {"均价", 70}, {"总量", 50}, {"投保", 50},
};
const std::vector<DeclaredColumn> kOrderColumns = {
    {"合约", 60}, {"买卖", 50}, {"开平", 50}, {"均价", 70}, {"总量", 50}, {"投保", 50}, {"报单编号", 100},
};
const std::vector<DeclaredColumn> kPriceColumns = {
    {"合约", 60}, {"买卖", 50}, {"均价", 70}, {"总量", 50},
};

// Which radio button shows which grid, and what a click logs.
struct RadioButton {
  int buttonId;
  int gridId;
  const char* uiLog;   // to the user-interface log, or null
  const char* appLog;  // to the program log at level 3, or null
};
// The one link between buttons and grids: OnRadioButton and IsButtonChecked both search it by
// button id, so the order of the rows does not matter.
const RadioButton kRadioButtons[] = {
    {CTradeDetailView::kDetailButtonId, CTradeDetailView::kDetailGridId, "TradeDetail Vew Click Detail", nullptr},
    {CTradeDetailView::kTotalsButtonId, CTradeDetailView::kTotalsGridId, "tradeDetail Vew Click Amount", nullptr},
    {CTradeDetailView::kOrderButtonId, CTradeDetailView::kOrderGridId, nullptr, "<App>[TrdVew] OnClickAmountSys"},
    {CTradeDetailView::kPriceButtonId, CTradeDetailView::kPriceGridId, nullptr, nullptr},
};

// The right click's line in the user-interface log, by grid.
const char* RightClickText(int gridId) {
  // The detail grid has no case of its own and shares the default text with any unknown id.
  switch (gridId) {
    case CTradeDetailView::kTotalsGridId: return "TrdAmoVew R Clk";
    case CTradeDetailView::kOrderGridId: return "TrdVewSys R Clk";
    case CTradeDetailView::kPriceGridId: return "TrdVewPri R Clk";
    default: return "TrdVew R Clk";
  }
}

}  // namespace

// Only the detail pane has a list id and a writer that stores something, so list 15 is the one
// layout this view keeps.
TradeDetailGrids::TradeDetailGrids()
    : m_detailPane(&m_detailGrid, CTradeDetailView::kListId, ReportPaneLayout::ReadLong,
                   ReportPaneLayout::WriteWithFlash),
      // The summary grids' columns are fixed: nothing of theirs is read or stored.
      m_totalsPane(&m_totalsGrid, 0, ReportPaneLayout::ReadLong, ReportPaneLayout::WriteNothing),
      m_orderPane(&m_orderGrid, 0, ReportPaneLayout::ReadLong, ReportPaneLayout::WriteNothing),
      m_pricePane(&m_priceGrid, 0, ReportPaneLayout::ReadLong, ReportPaneLayout::WriteNothing) {}

// LayoutPaneStyle receives the address of the detail pane's layout, so the grids must already be
// constructed when that base is initialised.
CTradeDetailView::CTradeDetailView(const TradeDetailViewContext& context)
    : ReportPaneView("TradeDet View", context.frame, context.log),
      LayoutPaneStyle(&m_detailPane.GetLayout()),
      m_ctx(context) {}

CTradeDetailView::~CTradeDetailView() = default;

// An index outside the table gives an empty caption instead of reading past its end.
const char* CTradeDetailView::DetailCaption(int column) {
  return column >= 0 && column < DetailColumnCount ? kDetailColumns[column].caption : "";
}

// The pane registers its window and shows its controls even when the grids could not be built.
// m_bGrids then stays false, which turns off header sorting and keeps WriteLayout from storing
// anything.
void CTradeDetailView::BuildPane(int pixelsPerInch) {
  SetTitle(kTitle);
  if (m_ctx.monitorApi != nullptr) m_ctx.monitorApi->RegisterWnd(GetWnd(), SlotTradeDetailView);
  m_bGrids = CreateGrids(pixelsPerInch);
  m_nShownGrid = kDetailGridId;
  ControlsChanged();
}

// Returns false only when there is no database or the stored columns cannot be read. A failed
// style read still counts as success; the summary grids then just get no style from here.
bool CTradeDetailView::CreateGrids(int pixelsPerInch) {
  m_detailGrid.SetControlId(kDetailGridId);
  m_totalsGrid.SetControlId(kTotalsGridId);
  m_orderGrid.SetControlId(kOrderGridId);
  m_priceGrid.SetControlId(kPriceGridId);
  // The grids are watched before the columns are read, so header clicks can arrive with nothing
  // built; OnGridNotify drops them while m_bGrids is false.
  WatchGrids();
  ReportPaneLayout& layout = m_detailPane.GetLayout();
  layout.PrepareGrid();
  layout.SetCaptionFont(pixelsPerInch);
  layout.SetFailureTexts("<Error> Read TradeDetail report columns Fail", "<Error> Read TradeDetail report style Fail");
  // Without its stored columns the pane builds nothing more.
  if (m_ctx.db == nullptr || !layout.ReadColumns(*m_ctx.db, m_ctx.log)) return false;
  for (int column = 0; column < DetailColumnCount; ++column) {
    CKelvoReportColumn* found = layout.FindColumn(kDetailColumns[column].caption);
    // Stored even when null, so users of m_columns must expect gaps where the stored layout lacks
    // a caption.
    m_columns[column] = found;
    if (found == nullptr) continue;
    if (kDetailColumns[column].right) {
      found->SetAlignment(kAlignVCenter | kAlignRight);
      found->SetHeaderAlignment(kAlignRight);
    } else {
      found->SetAlignment(kAlignVCenter | kAlignLeft);
    }
  }
  PrepareFixedGrid(m_totalsPane, kTotalsColumns, pixelsPerInch);
  PrepareFixedGrid(m_orderPane, kOrderColumns, pixelsPerInch);
  PrepareFixedGrid(m_pricePane, kPriceColumns, pixelsPerInch);
  // One style for all four grids: list 15's.
  if (layout.ReadStyle(*m_ctx.db, m_ctx.log)) {
    const ListStyle style = layout.GetStyle();
    for (ReportPaneGrid* pane : {&m_totalsPane, &m_orderPane, &m_pricePane}) pane->GetLayout().ApplyStyle(style);
  }
  // The pane never flashes; its style row is stored with flash colour 0 and the flag on.
  layout.SetStoredFlash(0, true);
  // Refresh comes last, after columns, alignment and style are in place for all four grids.
  for (ReportPaneGrid* pane : {&m_detailPane, &m_totalsPane, &m_orderPane, &m_pricePane}) pane->Refresh();
  return true;
}

// Sets up a summary grid from a declared column list. Nothing is read from the database, so unlike
// the detail grid it has no failure to report.
void CTradeDetailView::PrepareFixedGrid(ReportPaneGrid& pane, const std::vector<DeclaredColumn>& columns,
                                        int pixelsPerInch) {
  pane.GetLayout().PrepareGrid();
  pane.GetLayout().SetCaptionFont(pixelsPerInch);
  AddColumns(*pane.GetGrid(), columns);
}

void CTradeDetailView::WatchGrids() {
  for (ReportPaneGrid* pane : {&m_detailPane, &m_totalsPane, &m_orderPane, &m_pricePane}) {
    CKelvoReportControl* grid = pane->GetGrid();
    ReportTable* table = pane->GetTable();
    // grid and table are captured by value because they are locals of the loop; a reference to
    // them would dangle by the time a notification arrives. The grid and table they point to must
    // outlive the handler.
    WatchGrid(*grid, [this, grid, table](const ReportNotify& notify) { OnGridNotify(*grid, table, notify); });
  }
}

// A click with a column but no row is a header click. Each grid sorts only its own table, so the
// order of the other three is untouched.
void CTradeDetailView::OnGridNotify(CKelvoReportControl& grid, ReportTable* table, const ReportNotify& notify) {
  // A click on a header sorts that grid's table in the direction it shows.
  if (notify.code != NM_CLICK || notify.pRow != nullptr || notify.pColumn == nullptr || !m_bGrids) return;
  table->Sort(notify.pColumn);
  table->SetAscending(notify.pColumn->IsSortedIncreasing());
  grid.RedrawControl();
}

// Without a frame, or when the frame has no such pane, the title is dropped silently.
void CTradeDetailView::SetTitle(const std::string& title) {
  if (m_ctx.frame == nullptr) return;
  if (CKelvoDockingPane* pane = m_ctx.frame->FindPane(kPaneId)) pane->SetTitle(title.c_str());
}

void CTradeDetailView::ControlsChanged() {
  if (m_controlsChanged) m_controlsChanged();
}

// ---- the strip under the grids ----

CTradeDetailView::PaneLayout CTradeDetailView::OnSize(int width, int height) const {
  PaneLayout layout;
  // At height 300 the grids get 280 and the strip starts at y 280. At height 15 the grids get 0
  // and the strip starts at 0, still 20 high, so it runs past the bottom edge.
  const int strip = height > kStripHeight ? height - kStripHeight : 0;
  layout.grids = {0, 0, width, strip};
  layout.refresh = {0, strip, 50, kStripHeight};
  const int widths[4] = {60, 60, 100, 100};
  // The radio buttons start 10 pixels after the 50-pixel refresh button and adjoin one another: x
  // is 60, 120, 180 and 280, and the last one ends at 380.
  int x = 50 + 10;
  for (int i = 0; i < 4; ++i) {
    layout.radios[i] = {x, strip, widths[i], kStripHeight};
    x += widths[i];
  }
  return layout;
}

LogFont CTradeDetailView::ButtonFont(int pixelsPerInch) {
  LogFont font;
  // Points become pixels with the fraction cut off: at 96 pixels per inch, 96 * 11.5 / 72 is
  // 15.33, giving 15; at 144 it is exactly 23.
  font.height = static_cast<int32_t>(pixelsPerInch * 11.5 / 72);
  font.weight = 400;
  font.SetFaceName("Arial");
  return font;
}

// The frame's control font wins; the Arial font at the default resolution serves only when there
// is no frame.
LogFont CTradeDetailView::GetRefreshButtonFont() const {
  return m_ctx.frame != nullptr ? m_ctx.frame->GetCtrlFont() : ButtonFont(kPixelsPerInch);
}

// The checked state is derived from the shown grid and not stored, so the two cannot disagree and
// no two of these buttons are checked at once. An unknown id is unchecked.
bool CTradeDetailView::IsButtonChecked(int buttonId) const {
  for (const RadioButton& button : kRadioButtons)
    if (button.buttonId == buttonId) return button.gridId == m_nShownGrid;
  return false;
}

void CTradeDetailView::OnRadioButton(int buttonId) {
  for (const RadioButton& button : kRadioButtons) {
    if (button.buttonId != buttonId) continue;
    if (button.uiLog != nullptr) LogUi(button.uiLog);
    if (button.appLog != nullptr) Log(3, "%s", button.appLog);
    // The shown grid changes before the listener is told, so a listener that asks IsButtonChecked
    // or GetExportedGridId gets the new choice. An unknown button id never reaches this point and
    // changes nothing.
    m_nShownGrid = button.gridId;
    ControlsChanged();
    return;
  }
}

// Null for an unknown id. GetTable must know the same ids, as ExportRecords takes a grid and its
// table from the two with one id.
CKelvoReportControl* CTradeDetailView::GetGrid(int gridId) {
  switch (gridId) {
    case kDetailGridId: return &m_detailGrid;
    case kTotalsGridId: return &m_totalsGrid;
    case kOrderGridId: return &m_orderGrid;
    case kPriceGridId: return &m_priceGrid;
    default: return nullptr;
  }
}

ReportTable* CTradeDetailView::GetTable(int gridId) {
  switch (gridId) {
    case kDetailGridId: return m_detailPane.GetTable();
    case kTotalsGridId: return m_totalsPane.GetTable();
    case kOrderGridId: return m_orderPane.GetTable();
    case kPriceGridId: return m_pricePane.GetTable();
    default: return nullptr;
  }
}

// ---- menus and the one-grid export ----

PaneMenuItems CTradeDetailView::ContextMenu(const PaneMenuTarget& target) {
  // The log names the grid that was clicked, but the menu is the same for all four.
  LogUi(RightClickText(target.gridId));
  return {
      {CmdTextAndColors, "文字与颜色", 186},
      {CmdAutoFit, "自动调整列宽", 185},
      {CmdExportRecords, "导出记录", 187},
  };
}

void CTradeDetailView::OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) {
  OnReportCommand(command, {CmdTextAndColors, CmdAutoFit, CmdExportRecords}, kSettingsStartItem,
                  [this] { AutoFitColumns(); }, [&] { ExportRecords(picker, prompt); });
}

int CTradeDetailView::GetExportedGridId() const {
  // One grid is on show at a time, the one whose button is checked.
  return m_nShownGrid;
}

bool CTradeDetailView::ExportRecords(KelvoFilePicker& picker, KelvoPrompt& prompt) {
  const int gridId = GetExportedGridId();
  // The grid is dereferenced without a check. That holds because BuildPane and OnRadioButton set
  // m_nShownGrid only to ids that GetGrid knows.
  return ReportPaneExport::ExportRecords(*GetGrid(gridId), GetTable(gridId), CsvExportRules(), picker, prompt);
}

// ---- style and layout ----

void CTradeDetailView::ApplyStyle(const ListStyle& style) {
  // A new style goes to all four grids, hidden ones included, so switching the radio button never
  // shows an outdated look.
  for (ReportPaneGrid* pane : {&m_detailPane, &m_totalsPane, &m_orderPane, &m_pricePane})
    pane->GetLayout().ApplyStyle(style);
}

// Compares the writer's failure count before and after, so earlier failures are not blamed on this
// pane. When the grids were not built nothing is written, and the result is true.
bool CTradeDetailView::SaveLayout(LayoutWriter& writer) {
  const int failures = writer.GetFailureCount();
  WriteLayout(writer);
  return writer.GetFailureCount() == failures;
}

void CTradeDetailView::WriteLayout(LayoutWriter& writer) {
  // A pane that could not read its columns keeps list 15 as it is stored.
  if (m_bGrids) m_detailPane.GetLayout().WriteLayout(writer);
}

void CTradeDetailView::AutoFitColumns() {
  // Covers the grids not on show as well, so they are already fitted when their button is clicked.
  for (ReportPaneGrid* pane : {&m_detailPane, &m_totalsPane, &m_orderPane, &m_pricePane})
    pane->GetLayout().AutoFitColumns(false);
}
