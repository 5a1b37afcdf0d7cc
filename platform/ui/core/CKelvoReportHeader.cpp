/*
 * Stores header switches and tells the grid when column sizing or reordering changes; without a
 * control, only the flag changes.
 */
#include "CKelvoReportHeader.h"

#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"

void CKelvoReportHeader::SetAutoColumnSizing(bool on) {
  m_bAutoColumnSizing = on;
  if (m_pControl != nullptr) m_pControl->HeaderChanged();
}

void CKelvoReportHeader::AllowColumnReorder(bool allow) {
  m_bAllowColumnReorder = allow;
  if (m_pControl != nullptr) m_pControl->HeaderChanged();
}

void CKelvoReportHeader::BestFit(CKelvoReportColumn* column) {
  if (m_pControl == nullptr || column == nullptr) return;
  // A negative width leaves the column as it is.
  const int width = m_pControl->BestFitWidth(column);
  if (width >= 0) column->SetWidth(width);
}
