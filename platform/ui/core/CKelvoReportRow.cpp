/*
 * Links a shown row to its record and grid. The expanded state lives in the record; changing it
 * and repainting both go through the control, and do nothing without one.
 */
#include "CKelvoReportRow.h"

#include "CKelvoReportControl.h"
#include "CKelvoReportRecord.h"

CKelvoReportRow::CKelvoReportRow(CKelvoReportControl* control, CKelvoReportRecord* record, RowType type)
    : m_pControl(control), m_pRecord(record), m_type(type) {}

CKelvoReportRow::~CKelvoReportRow() = default;

int CKelvoReportRow::GetTreeDepth() const {
  int depth = 0;
  // A top row gives 0, its child 1.
  for (const CKelvoReportRow* p = m_pParent; p != nullptr; p = p->m_pParent) ++depth;
  return depth;
}

bool CKelvoReportRow::IsExpanded() const { return m_pRecord != nullptr && m_pRecord->IsExpanded(); }

void CKelvoReportRow::SetExpanded(bool expanded) {
  if (m_pControl != nullptr) m_pControl->ExpandRow(this, expanded);
}

void CKelvoReportRow::CustomDraw() {
  if (m_pControl != nullptr) m_pControl->RedrawRow(this);
}
