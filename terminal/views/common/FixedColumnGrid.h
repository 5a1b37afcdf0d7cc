#pragma once
// What the small dialogs with fixed-column grids share: a declared table of
// their columns and the grid settings they all take (no initial selection,
// column style 1, fixed row height, no automatic sizing, no column removal,
// no full-column scrolling).
#include <cstddef>

class CKelvoReportControl;

struct FixedGridColumn {
  int index;  // the records' item index
  const char* caption;
  int width;
};

void ApplyFixedGridSettings(CKelvoReportControl& grid, int controlId);
// Both grid-line styles 4, an empty no-items text, and rows dragged under
// dragKey with flags 7.
void ApplyDialogGridLook(CKelvoReportControl& grid, const char* dragKey);
// Each column left and vertically centred, in table order.
void AddFixedColumns(CKelvoReportControl& grid, const FixedGridColumn* columns, size_t count);

template <size_t N>
void AddFixedColumns(CKelvoReportControl& grid, const FixedGridColumn (&columns)[N]) {
  AddFixedColumns(grid, columns, N);
}
