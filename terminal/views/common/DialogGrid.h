#pragma once
// What the dialogs' fixed-column report grids set alike: their control id,
// no initial selection, column style 1, both grid-line styles 4, an empty
// no-items text, a fixed row height, no full-column scrolling, and rows
// dragged under their key with flags 7.
#include "CKelvoReportControl.h"
#include "CKelvoReportPaintManager.h"

inline void PrepareDialogGrid(CKelvoReportControl& grid, int controlId, const char* dragKey) {
  grid.SetControlId(controlId);
  grid.InitialSelectionEnable(false);
  CKelvoReportPaintManager* paint = grid.GetPaintManager();
  paint->SetColumnStyle(1);
  paint->SetGridStyle(false, 4);
  paint->SetGridStyle(true, 4);
  paint->SetNoItemsText("");
  paint->SetFixedRowHeight(true);
  grid.SetFullColumnScrolling(false);
  grid.EnableDragDrop(dragKey, 7);
}
