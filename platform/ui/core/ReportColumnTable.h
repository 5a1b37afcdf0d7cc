#pragma once
// Columns made from a table instead of one call per column: the declared
// columns of a fixed-column grid, and the stored columns of a pane's list
// (its rows of table listscolumns, in their column order).
#include <string>
#include <vector>

#include "ReportAlignment.h"

class CKelvoReportColumn;
class CKelvoReportControl;

struct DeclaredColumn {
  const char* caption;  // GBK
  int width;
  int alignment = kAlignLeft | kAlignVCenter;
  int headerAlignment = kAlignLeft;
  bool sortable = true;
  bool autoSize = true;
  bool visible = true;
  int icon = -1;
};

struct StoredColumn {
  int columnIndex;      // the column's position when stored; its item index
  std::string caption;  // the column's key within its list (GBK)
  int width;
  bool visible;
};

// The declared columns get item indexes 0, 1, ... in table order.
std::vector<CKelvoReportColumn*> AddColumns(CKelvoReportControl& grid, const std::vector<DeclaredColumn>& declared);
// Each stored row becomes a sortable, automatically sized column without an icon.
std::vector<CKelvoReportColumn*> AddStoredColumns(CKelvoReportControl& grid, const std::vector<StoredColumn>& rows);
