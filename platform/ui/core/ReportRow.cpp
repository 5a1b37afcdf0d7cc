#include "ReportRow.h"

#include "ReportCell.h"
#include "ReportTable.h"

ReportRow::~ReportRow() { DeleteCells(); }

void ReportRow::SetCell(CKelvoReportColumn* column, ReportCell* cell) {
  ReportCell*& slot = m_cells[column];
  if (slot != cell) delete slot;
  slot = cell;
}

ReportCell* ReportRow::GetCell(CKelvoReportColumn* column) { return m_cells[column]; }

ReportCell* ReportRow::FindCell(const CKelvoReportColumn* column) const {
  auto it = m_cells.find(column);
  return it == m_cells.end() ? nullptr : it->second;
}

void ReportRow::DeleteCells() {
  for (auto& entry : m_cells) delete entry.second;
  m_cells.clear();
}

int ReportRow::GetIndex() const {
  if (m_pTable == nullptr) return -1;
  const int count = m_pTable->GetRowCount();
  for (int i = 0; i < count; ++i) {
    if (m_pTable->GetRow(i) == this) return i;
  }
  return -1;
}

void ReportRow::SetBackColor(int32_t color) {
  for (auto& entry : m_cells) {
    if (entry.second != nullptr) entry.second->SetBackColor(color);
  }
}
