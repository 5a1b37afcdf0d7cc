#pragma once
// The widget side of a report grid: what the grid asks of whatever shows it.
// The desktop grid widget implements it; without one the grid keeps its
// state and answers hit tests with nothing.
class CKelvoReportColumn;
class CKelvoReportRow;
struct ReportHitInfo;

class ReportControlView {
 public:
  virtual ~ReportControlView() = default;
  // Around a rebuild of the rows: every row pointer changes.
  virtual void BeginResetRows() = 0;
  virtual void EndResetRows() = 0;
  // Columns were added, removed, moved, hidden or resized.
  virtual void ColumnsChanged() = 0;
  // Fonts, row height, colours or header switches changed.
  virtual void StyleChanged() = 0;
  virtual void SortChanged() = 0;
  virtual void Redraw() = 0;
  virtual void RedrawRow(CKelvoReportRow* row) = 0;
  // Repaints the footer rows alone.
  virtual void RedrawFooter() {}
  // The display index of the first row on screen and how many rows are on
  // screen from it (a flat grid's rows); false when that is not known.
  virtual bool GetShownRows(int& first, int& count) {
    first = count = 0;
    return false;
  }
  virtual void FocusRow(CKelvoReportRow* row, CKelvoReportColumn* column) = 0;
  virtual void ExpandRow(CKelvoReportRow* row, bool expanded) = 0;
  virtual void EnsureVisible(CKelvoReportRow* row) = 0;
  virtual bool HitTest(int x, int y, ReportHitInfo& info) = 0;
  // The width the column's caption and its shown items need, -1 unknown.
  virtual int BestFitWidth(CKelvoReportColumn* column) = 0;
  // The grid is being destroyed: forget it.
  virtual void ControlDestroyed() = 0;
};
