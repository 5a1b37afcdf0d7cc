// A column tooltip of a pane's grid: on the virtual record every row shows,
// and still there after the table is rebound.
#include <gtest/gtest.h>

#include "CKelvoReportControl.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "ReportCell.h"
#include "ReportColumnTable.h"
#include "ReportPaneGrid.h"
#include "ReportRow.h"

namespace {

std::string TooltipOf(CKelvoReportControl& grid, const CKelvoReportColumn* column) {
  CKelvoReportRecord* record = grid.GetVirtualRecord();
  CKelvoReportRecordItem* item = record != nullptr ? record->GetItem(column) : nullptr;
  return item != nullptr ? item->GetTooltip() : "<none>";
}

TEST(ReportPaneGridTest, ColumnTooltipSurvivesARebindAndCanBeChanged) {
  CKelvoReportControl grid;
  ReportPaneGrid pane(&grid, 9, ReportPaneLayout::ReadShort, ReportPaneLayout::WritePlain);
  const auto columns = AddColumns(grid, {{"账号", 80}, {"风险度", 90}});
  pane.Refresh();
  pane.SetColumnTooltip(columns[1], "保证金/动态权益");
  EXPECT_EQ(TooltipOf(grid, columns[1]), "保证金/动态权益");
  EXPECT_EQ(TooltipOf(grid, columns[0]), "");
  pane.GetTable()->AddRow(new ReportRow());
  pane.Refresh();
  EXPECT_EQ(TooltipOf(grid, columns[1]), "保证金/动态权益");
  pane.SetColumnTooltip(columns[1], "(保证金+冻结保证金)/动态权益");
  pane.ClearRows();
  EXPECT_EQ(TooltipOf(grid, columns[1]), "(保证金+冻结保证金)/动态权益");
  pane.SetColumnTooltip(nullptr, "x");  // a column the layout lacks
}

}  // namespace
