// The market view's grid: building it from list 12, painting rows from their
// quotes, the visible range, sorting, export, the menu and the style.
#include <algorithm>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CMarketInfoView.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "Kelvo_Log.h"
#include "LayoutWriter.h"
#include "MainFrameServices.h"
#include "Md.h"
#include "ReportAlignment.h"
#include "ReportCell.h"
#include "ReportNotify.h"
#include "ReportPaneExport.h"
#include "ReportRow.h"
#include "WndTimers.h"

// The list is built once, on the first call, and shared from then on; callers get a reference to
// it, so a menu that needs changes has to work on a copy.
const PaneMenuItems& CMarketInfoView::MenuItems() {
  static const PaneMenuItems items = {
      {CmdTextAndColors, "文字与颜色", 186},
      {CmdAutoFit, "自动调整列宽", 185},
      {CmdExportRecords, "导出记录", 187},
  };
  return items;
}

// Prepares the grid in a fixed order: control id and notifications first, then columns, bindings,
// caption font and style. Without a database, or when the columns can't be read, it stops before
// binding, so the caption font and style are not set either.
void CMarketInfoView::BuildGrid(int pixelsPerInch) {
  ReportPaneLayout& layout = m_pane.GetLayout();
  m_grid.SetControlId(kGridId);
  layout.PrepareGrid();
  m_grid.SetNotifyWnd(GetWnd());
  WatchGrid(m_grid, [this](const ReportNotify& notify) { OnGridNotify(notify); });
  layout.SetFailureTexts("<Error> Read virtual report columns Fail", "<Error> Read Virtual report style Fail");
  if (m_ctx.db == nullptr || !layout.ReadColumns(*m_ctx.db, m_ctx.log)) {
    // No columns: rows are still kept and shown once a layout exists.
    m_pane.Refresh();
    return;
  }
  // Binding looks columns up by caption, so it can only follow a successful ReadColumns.
  BindColumns();
  layout.SetCaptionFont(pixelsPerInch);
  layout.ReadStyle(*m_ctx.db, m_ctx.log);
  m_pane.Refresh();
}

// Ties each column number to the grid column with the same caption. A caption that the layout
// lacks leaves a null binding, which AddGridRecord and PaintRow skip, so a layout may hold fewer
// columns than the table.
void CMarketInfoView::BindColumns() {
  for (int column = 0; column < MarketGridColumns::Count; ++column) {
    CKelvoReportColumn* bound = m_pane.GetLayout().FindColumn(MarketGridColumns::Caption(column));
    m_bindings[column] = bound;
    if (bound == nullptr) continue;
    if (MarketGridColumns::IsTextColumn(column)) {
      bound->SetAlignment(kAlignVCenter | kAlignLeft);
    } else {
      bound->SetAlignment(kAlignVCenter | kAlignRight);
      bound->SetHeaderAlignment(kAlignRight);
    }
  }
}

// Null means either a number outside the column table or a caption the layout doesn't have;
// callers can't tell the two apart.
CKelvoReportColumn* CMarketInfoView::GetBoundColumn(int column) const {
  return column >= 0 && column < MarketGridColumns::Count ? m_bindings[column] : nullptr;
}

void CMarketInfoView::RepopulateGrid() { m_pane.Refresh(); }

// Keeps one record per instrument id: a second call for an id already in m_recordIndex adds
// nothing and only points the row at the existing record.
void CMarketInfoView::AddGridRecord(MarketRow* row) {
  auto found = m_recordIndex.find(row->instrumentId);
  if (found != m_recordIndex.end()) {
    row->gridRecord = found->second;
    return;
  }
  auto* record = new ReportRow();
  // The bookmark is a bare pointer that PaintRow casts back to MarketRow, so the row must stay at
  // its address for as long as the record is in the table.
  record->SetBookmark(row);
  // The instrument cell is filled here once, because PaintRow starts at the column after it.
  if (CKelvoReportColumn* column = m_bindings[MarketGridColumns::Instrument]) {
    auto* cell = new ReportCell();
    cell->SetText(row->instrumentId);
    record->SetCell(column, cell);
  }
  m_pane.GetTable()->AddRow(record);
  row->gridRecord = record;
  m_recordIndex.emplace(row->instrumentId, record);
  // The first new record arms the timer and later ones find the flag set, so adding 200
  // instruments in a row leads to one refresh, not 200.
  if (!m_bTimerArmed && m_ctx.timers != nullptr) {
    m_ctx.timers->SetTimer(GetWnd(), kRefreshTimer, kRefreshMs);
    m_bTimerArmed = true;
  }
}

// Empties the grid but keeps the rows in m_rows. The table, the index and the rows' gridRecord
// have to be cleared together: an index entry left behind would make AddGridRecord hand out a
// record that is no longer in the table.
void CMarketInfoView::RemoveAllRecords() {
  m_pane.ClearRows();
  m_recordIndex.clear();
  for (auto& entry : m_rows) entry.second->gridRecord = nullptr;
}

// Rewrites the bound cells after the instrument from the row's current quote, creating a cell at
// its first paint and reusing it later. It does not redraw the control; that is left to callers
// such as RefreshVisibleRows and SortBy.
void CMarketInfoView::PaintRow(ReportRow* record) {
  if (record == nullptr) return;
  const auto* row = static_cast<const MarketRow*>(record->GetBookmark());
  if (row == nullptr) return;
  for (int column = MarketGridColumns::Instrument + 1; column < MarketGridColumns::Count; ++column) {
    CKelvoReportColumn* bound = m_bindings[column];
    if (bound == nullptr) continue;
    ReportCell* cell = record->FindCell(bound);
    if (cell == nullptr) {
      cell = new ReportCell();
      record->SetCell(bound, cell);
    }
    MarketGridColumns::Cell painted = MarketGridColumns::CellOf(column, *row);
    cell->SetText(painted.text);
    // The key kind depends on the column alone, never on the value. A cell of kind NoKey gets its
    // text and no key.
    if (painted.keyKind == MarketGridColumns::Cell::IntKey) cell->SetIntKey(painted.intKey);
    if (painted.keyKind == MarketGridColumns::Cell::DoubleKey) cell->SetDoubleKey(painted.doubleKey);
  }
}

int CMarketInfoView::VisibleIndexOf(const ReportRow* record) {
  // A walk of the shown rows, a few dozen, where the record's own index is a
  // walk of the whole table.
  if (record == nullptr || m_nFirstVisible < 0) return -1;
  ReportTable* table = m_pane.GetTable();
  // The stored range can reach past the table. With the range 0 to 30 and 4 rows, last becomes 3;
  // with no rows it becomes -1 and the loop doesn't run.
  const int last = std::min(m_nLastVisible, table->GetRowCount() - 1);
  for (int i = m_nFirstVisible; i <= last; ++i)
    if (table->GetRow(i) == record) return i;
  return -1;
}

void CMarketInfoView::PaintAllRows() {
  ReportTable* table = m_pane.GetTable();
  for (int i = 0; i < table->GetRowCount(); ++i) PaintRow(table->GetRow(i));
}

// Finds the first and last shown rows by hit-testing one point near the top of the rows and one
// near the bottom of the grid.
void CMarketInfoView::UpdateVisibleRange() {
  const int height = m_gridHeight ? m_gridHeight() : 0;
  // Without a known height, rows 0 to 30 are assumed; the users of the range cut it to the table's
  // size.
  if (height <= 0) {
    m_nFirstVisible = 0;
    m_nLastVisible = 30;
    return;
  }
  const int rowHeight = m_grid.GetPaintManager()->GetRowHeight();
  RowsOrigin origin{0, rowHeight};
  if (m_rowsOrigin) origin = m_rowsOrigin();
  // The probe lies 2 pixels below the top of the rows, off the edge itself. If it hits no row, the
  // previous range stays in force.
  CKelvoReportRow* first = m_grid.HitTest(origin.left, origin.top + 2);
  if (first == nullptr) return;
  m_nFirstVisible = first->GetIndex();
  CKelvoReportRow* last = m_grid.HitTest(origin.left, height - 2);
  // A miss at the bottom is tried again one row higher: with a height of 400 and rows of 20, first
  // at 398, then at 378. If that misses too, the range runs to the table's last row.
  if (last == nullptr) last = m_grid.HitTest(origin.left, std::max(0, height - 2 - rowHeight));
  m_nLastVisible = last != nullptr ? last->GetIndex() : m_pane.GetTable()->GetRowCount() - 1;
}

// Repaints just the visible range, so rows outside it keep their older cells until PaintAllRows or
// a later refresh reaches them. A negative first index means there is no range yet, and nothing is
// redrawn.
void CMarketInfoView::RefreshVisibleRows() {
  if (m_nFirstVisible < 0) return;
  ReportTable* table = m_pane.GetTable();
  const int last = std::min(m_nLastVisible, table->GetRowCount() - 1);
  for (int i = m_nFirstVisible; i <= last; ++i) PaintRow(table->GetRow(i));
  m_grid.RedrawControl();
}

void CMarketInfoView::OnTimer(int id) {
  if (id != kRefreshTimer) return;
  // Stopping the timer at its first tick makes it a single shot; clearing the flag lets the next
  // new record arm it again.
  if (m_ctx.timers != nullptr) m_ctx.timers->KillTimer(GetWnd(), kRefreshTimer);
  m_bTimerArmed = false;
  // The range is measured first, since records added after the timer was armed may have changed
  // which rows are shown.
  UpdateVisibleRange();
  RefreshVisibleRows();
}

void CMarketInfoView::OnGridNotify(const ReportNotify& notify) {
  // A click with a column but no row is taken as a click on the header. Columns that aren't marked
  // as sorted are ignored.
  if (notify.code == NM_CLICK && notify.pRow == nullptr && notify.pColumn != nullptr && notify.pColumn->IsSorted()) {
    SortBy(notify.pColumn);
  }
}

void CMarketInfoView::SortBy(CKelvoReportColumn* column) {
  // Rows outside the visible range may hold the texts of an older quote.
  PaintAllRows();
  ReportTable* table = m_pane.GetTable();
  table->Sort(column);
  // The direction is read from the column's own sort state; the view keeps none of its own.
  table->SetAscending(column->IsSortedIncreasing());
  m_grid.RedrawControl();
}

PaneMenuItems CMarketInfoView::ContextMenu(const PaneMenuTarget&) { return OnContextMenu(); }

const PaneMenuItems& CMarketInfoView::OnContextMenu() {
  LogUi("MkVew R Clk");
  return MenuItems();
}

void CMarketInfoView::OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) {
  // The export callback captures picker and prompt by reference, so it is valid only while this
  // call lasts.
  OnReportCommand(command, {CmdTextAndColors, CmdAutoFit, CmdExportRecords}, kSettingsStartItem,
                  [this] { AutoFitColumns(); }, [&] { ExportRecords(picker, prompt); });
}

// Shared by ExportText and ExportRecords, so both exports follow the same rules.
CsvExportRules CMarketInfoView::ExportRules() {
  CsvExportRules rules;
  rules.lineEnd = CsvExportRules::EndAlways;
  return rules;
}

std::string CMarketInfoView::ExportText() {
  // The text is built from the table, and rows outside the visible range may not have been painted
  // since their last quote.
  PaintAllRows();
  return ReportCsvExport::BuildText(m_grid, m_pane.GetTable(), ExportRules());
}

bool CMarketInfoView::ExportRecords(KelvoFilePicker& picker, KelvoPrompt& prompt) {
  PaintAllRows();
  return ReportPaneExport::ExportRecords(m_grid, m_pane.GetTable(), ExportRules(), picker, prompt);
}

void CMarketInfoView::ExportAll(const std::string& folder) {
  ReportPaneExport::LogExportBegin(m_ctx.log, "Mk");
  const std::string path = ExportFileName::TimedPath(folder, "行情 ", "%Y-%m-%d %H-%M-%S", ExportFileName::LocalNow());
  // With a frame, the write goes through its export tracker and the market part is then marked as
  // exported; without one, the same text is simply written to the file.
  if (m_ctx.frame != nullptr) {
    ReportPaneExport::WriteExportAllFile(path, ExportText(), m_ctx.frame->GetExportTracker(),
                                         ReportPaneExport::NoticeProgressLine, nullptr);
    m_ctx.frame->SetExported(ExportAllTracker::MarketInfo);
  } else {
    ReportCsvExport::WriteFile(path, ExportText());
  }
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "[UI] ALLEXP end   Mk");
}

bool CMarketInfoView::SaveLayout(LayoutWriter& writer) {
  if (m_ctx.md != nullptr) m_ctx.md->SetMarketWnd(0);
  // The writer may arrive with failures already counted, so only growth during this save matters.
  // With 2 before and 3 after, the result is false even if Commit succeeds. Commit runs before the
  // second reading, so failures it counts are included.
  const int failures = writer.GetFailureCount();
  writer.Begin();
  m_pane.GetLayout().WriteLayout(writer);
  // The market grid stores its flashing as on, whatever it read.
  writer.Execute("update lists set isflick=1 where listid=?", {KelvoDBParam::MakeInt(kListId)});
  return writer.Commit() && writer.GetFailureCount() == failures;
}

void CMarketInfoView::AutoFitColumns() { m_pane.GetLayout().AutoFitColumns(false); }

int CMarketInfoView::GetColumnCount() const { return m_grid.GetColumns()->GetCount(); }

CKelvoReportColumn* CMarketInfoView::GetColumnAt(int index) const {
  if (index < 0 || index >= GetColumnCount()) return nullptr;
  return m_grid.GetColumns()->GetAt(index);
}

void CMarketInfoView::GetTextFont(LogFont& font) const { m_grid.GetPaintManager()->GetTextFont(font); }

int32_t CMarketInfoView::GetForeColor() const { return m_grid.GetPaintManager()->m_clrWindowText; }

int32_t CMarketInfoView::GetBackColor() const { return m_grid.GetPaintManager()->m_clrControlBack; }

void CMarketInfoView::ApplyStyle(int32_t foreColor, int32_t backColor, const LogFont& font, int rowHeight) {
  // Starts from the current style, so the fields not passed in keep their values.
  ListStyle style = m_pane.GetLayout().GetStyle();
  style.foreColor = foreColor;
  style.backColor = backColor;
  style.font = font;
  style.rowHeight = rowHeight;
  m_pane.GetLayout().ApplyStyle(style);
}
