#include "FixedColumnGrid.h"

#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "ReportAlignment.h"

void ApplyFixedGridSettings(CKelvoReportControl& grid, int controlId) {
  grid.SetControlId(controlId);
  grid.InitialSelectionEnable(false);
  CKelvoReportPaintManager* paint = grid.GetPaintManager();
  paint->SetColumnStyle(1);
  paint->SetFixedRowHeight(true);
  grid.GetReportHeader()->SetAutoColumnSizing(false);
  grid.GetReportHeader()->AllowColumnRemove(false);
  grid.SetFullColumnScrolling(false);
}

void AddFixedColumns(CKelvoReportControl& grid, const FixedGridColumn* columns, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    CKelvoReportColumn* added = grid.AddColumn(new CKelvoReportColumn(columns[i].index, columns[i].caption, columns[i].width, true));
    added->SetAlignment(kAlignVCenter);
  }
}
