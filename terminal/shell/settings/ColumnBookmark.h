#pragma once
// What a row of the list-style page's column grid stands for: a column of the
// pane and its twin in the pane's batch-group grid (null when it has none).
// The columns belong to the pane's grids.
class CKelvoReportColumn;

struct ColumnBookmark {
  CKelvoReportColumn* column = nullptr;
  CKelvoReportColumn* twin = nullptr;
};
