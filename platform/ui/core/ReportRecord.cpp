/*
 * Supplies the looks of a virtual grid's items while it paints. One record serves every row: the
 * display index picks the table row, the column picks the cell, and the cell's set values replace
 * the defaults already in metrics.
 */
#include "ReportRecord.h"

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRow.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"

ReportRecord::ReportRecord(ReportTable* table, int itemCount) : m_pTable(table) {
  for (int i = 0; i < itemCount; ++i) AddItem(new CKelvoReportRecordItem());
}

void ReportRecord::GetItemMetrics(KELVO_REPORTRECORDITEM_DRAWARGS* args, KELVO_REPORTRECORDITEM_METRICS* metrics) {
  if (m_pTable == nullptr || args == nullptr || args->pControl == nullptr || args->pColumn == nullptr ||
      args->pRow == nullptr)
    return;
  const CKelvoReportColumnOrder* order = args->pControl->GetColumns()->GetSortOrder();
  const bool descending = order->GetCount() > 0 && order->GetAt(0)->IsSortedDecreasing();
  // Passed on before the row is fetched; without a sort column the table is set ascending.
  m_pTable->SetAscending(!descending);
  if (args->pColumn->GetItemIndex() >= m_pTable->GetColumnCount()) return;
  ReportRow* row = m_pTable->GetRow(args->pRow->GetIndex());
  if (row == nullptr) return;
  // GetCell brings a stale row up to date first, and returns null for a column that has no cell
  // yet.
  const ReportCell* cell = row->GetCell(args->pColumn);
  if (cell == nullptr) return;
  metrics->strText = cell->GetText();
  // Only -1 keeps the default; 0 is a real value, such as black or the first icon.
  if (cell->GetForeColor() != -1) metrics->clrForeground = cell->GetForeColor();
  if (cell->GetBackColor() != -1) metrics->clrBackground = cell->GetBackColor();
  if (cell->GetDrawStyle() != -1) metrics->nItemDrawStyle = cell->GetDrawStyle();
  if (cell->GetIcon() != -1) metrics->nItemIcon = cell->GetIcon();
  if (cell->GetAlignment() != -1) metrics->nColumnAlignment = cell->GetAlignment();
  // Like the text, the tooltip has no unset value, so an empty one replaces the default too.
  metrics->strTooltip = cell->GetTooltip();
  const CKelvoReportPaintManager* paint = args->pControl->GetPaintManager();
  metrics->pFont = cell->IsBold() ? &paint->GetBoldTextFont() : &paint->GetNormalTextFont();
}
