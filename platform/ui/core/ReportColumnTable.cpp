/*
 * Builds grid columns from table rows and returns, in table order, the pointers AddColumn gives
 * back.
 */
#include "ReportColumnTable.h"

#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"

std::vector<CKelvoReportColumn*> AddColumns(CKelvoReportControl& grid, const std::vector<DeclaredColumn>& declared) {
  std::vector<CKelvoReportColumn*> out;
  int itemIndex = 0;
  for (const DeclaredColumn& entry : declared) {
    // Hidden entries use up an index too: with the second of three hidden, the third still gets 2.
    auto* column =
        new CKelvoReportColumn(itemIndex++, entry.caption, entry.width, entry.autoSize, entry.icon, entry.sortable, entry.visible);
    column->SetAlignment(entry.alignment);
    column->SetHeaderAlignment(entry.headerAlignment);
    out.push_back(grid.AddColumn(column));
  }
  return out;
}

std::vector<CKelvoReportColumn*> AddStoredColumns(CKelvoReportControl& grid, const std::vector<StoredColumn>& rows) {
  std::vector<CKelvoReportColumn*> out;
  for (const StoredColumn& row : rows) {
    // The stored index is taken as it is, so gaps in the rows stay gaps in the item indexes.
    out.push_back(grid.AddColumn(
        new CKelvoReportColumn(row.columnIndex, row.caption.c_str(), row.width, true, -1, true, row.visible)));
  }
  return out;
}
