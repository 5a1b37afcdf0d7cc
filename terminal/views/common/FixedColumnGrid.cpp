/*
 * Sets up a report grid through three separate functions: one for its behaviour, one for its look
 * and one for its columns. They keep no state of their own and write straight to the grid passed
 * in, its paint manager and its header.
 */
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

void ApplyDialogGridLook(CKelvoReportControl& grid, const char* dragKey) {
  CKelvoReportPaintManager* paint = grid.GetPaintManager();
  paint->SetGridStyle(false, 4);
  paint->SetGridStyle(true, 4);
  paint->SetNoItemsText("");
  grid.EnableDragDrop(dragKey, 7);
}

void AddFixedColumns(CKelvoReportControl& grid, const FixedGridColumn* columns, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // The column is made with new and handed to the grid; nothing here deletes it. Alignment is
    // set on the pointer AddColumn returns.
    CKelvoReportColumn* added = grid.AddColumn(new CKelvoReportColumn(columns[i].index, columns[i].caption, columns[i].width, true));
    added->SetAlignment(kAlignVCenter);
  }
}
