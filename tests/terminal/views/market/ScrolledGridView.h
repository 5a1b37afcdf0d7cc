#pragma once
// A grid's widget side for tests: rows of one height under a header of the
// same height, scrolled so that row top is the first shown; it answers hit
// tests like the real widget and counts the redraws.
#include "CKelvoReportControl.h"
#include "CKelvoReportRows.h"
#include "ReportControlView.h"
#include "ReportNotify.h"

class ScrolledGridView : public ReportControlView {
 public:
  ScrolledGridView(CKelvoReportControl* grid, int rowHeight) : m_pGrid(grid), m_nRowHeight(rowHeight) {
    grid->AttachView(this);
  }
  ~ScrolledGridView() override {
    if (m_pGrid != nullptr) m_pGrid->AttachView(nullptr);
  }
  int top = 0;
  int redraws = 0;
  int rowRedraws = 0;

  void BeginResetRows() override {}
  void EndResetRows() override {}
  void ColumnsChanged() override {}
  void StyleChanged() override {}
  void SortChanged() override {}
  void Redraw() override { ++redraws; }
  void RedrawRow(CKelvoReportRow*) override { ++rowRedraws; }
  void FocusRow(CKelvoReportRow*, CKelvoReportColumn*) override {}
  void ExpandRow(CKelvoReportRow*, bool) override {}
  void EnsureVisible(CKelvoReportRow*) override {}
  bool HitTest(int, int y, ReportHitInfo& info) override {
    if (y < m_nRowHeight) {
      info.onHeader = true;
      return false;
    }
    const int index = top + (y - m_nRowHeight) / m_nRowHeight;
    CKelvoReportRows* rows = m_pGrid->GetRows();
    if (index >= rows->GetCount()) return false;
    info.pRow = rows->GetAt(index);
    return true;
  }
  int BestFitWidth(CKelvoReportColumn*) override { return 50; }
  void ControlDestroyed() override { m_pGrid = nullptr; }

 private:
  CKelvoReportControl* m_pGrid;
  int m_nRowHeight;
};
