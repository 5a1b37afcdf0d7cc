#include "ReportColumnTable.h"

#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"

std::vector<CKelvoReportColumn*> AddColumns(CKelvoReportControl& grid, const std::vector<ReportColumnSpec>& specs) {
  std::vector<CKelvoReportColumn*> out;
  int itemIndex = 0;
  for (const ReportColumnSpec& spec : specs) {
    auto* column =
        new CKelvoReportColumn(itemIndex++, spec.caption, spec.width, spec.autoSize, spec.icon, spec.sortable, spec.visible);
    column->SetAlignment(spec.alignment);
    column->SetHeaderAlignment(spec.headerAlignment);
    out.push_back(grid.AddColumn(column));
  }
  return out;
}

std::vector<CKelvoReportColumn*> AddStoredColumns(CKelvoReportControl& grid, const std::vector<StoredColumn>& rows) {
  std::vector<CKelvoReportColumn*> out;
  for (const StoredColumn& row : rows) {
    out.push_back(grid.AddColumn(
        new CKelvoReportColumn(row.columnIndex, row.caption.c_str(), row.width, true, -1, true, row.visible)));
  }
  return out;
}
