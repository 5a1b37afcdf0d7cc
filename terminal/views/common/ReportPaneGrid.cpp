/*
 * Keeps a grid's virtual record in step with its row table. Rows are changed in the table first,
 * and Refresh then replaces the record and row count the grid draws from.
 */
#include "ReportPaneGrid.h"

#include <algorithm>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRecordItem.h"
#include "ReportRecord.h"

ReportPaneGrid::ReportPaneGrid(CKelvoReportControl* grid, int listId, ReportPaneLayout::StyleRead read,
                               ReportPaneLayout::StyleWrite write)
    : m_pGrid(grid), m_layout(grid, listId, read, write) {}

void ReportPaneGrid::Refresh() {
  const int columns = m_pGrid->GetColumns()->GetAddedCount();
  // Item indexes are the stored column positions, which may leave gaps.
  int items = columns;
  // Added columns with item indexes 0, 1 and 5 need 6 items, not 3; otherwise the last column
  // would have no item.
  for (int i = 0; i < columns; ++i) items = std::max(items, m_pGrid->GetColumns()->GetAdded(i)->GetItemIndex() + 1);
  m_table.SetColumnCount(items);
  auto* record = new ReportRecord(&m_table, items);
  // The new record starts without tooltips, so the remembered ones are set again before the grid
  // gets it.
  for (const auto& [column, tooltip] : m_tooltips)
    if (CKelvoReportRecordItem* item = record->GetItem(column)) item->SetTooltip(tooltip.c_str());
  m_pGrid->SetVirtualMode(record, m_table.GetRowCount(), 0);
  m_pGrid->Populate();
}

void ReportPaneGrid::SetColumnTooltip(const CKelvoReportColumn* column, const std::string& tooltip) {
  if (column == nullptr) return;
  // Remembered for later refreshes, and set below on the current record if there is one.
  m_tooltips[column] = tooltip;
  if (CKelvoReportRecord* record = m_pGrid->GetVirtualRecord())
    if (CKelvoReportRecordItem* item = record->GetItem(column)) item->SetTooltip(tooltip.c_str());
}

void ReportPaneGrid::ClearRows() {
  m_table.Clear();
  Refresh();
}

void ReportPaneGrid::ReloadData(bool paneOpen, const std::function<void()>& fetch) {
  if (!paneOpen) return;
  // Cleared before fetch runs, so rows it adds at once are not dropped again.
  ClearRows();
  if (fetch) fetch();
}
