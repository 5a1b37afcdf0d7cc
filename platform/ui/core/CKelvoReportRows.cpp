/*
 * Serves rows by display index, either from a list of shown rows that it does not own or, in
 * virtual mode, from rows it creates on demand around one shared record. SetShown and SetVirtual
 * each clear the other mode's data.
 */
#include "CKelvoReportRows.h"

#include "CKelvoReportRow.h"

CKelvoReportRows::CKelvoReportRows(CKelvoReportControl* control) : m_pControl(control) {}

CKelvoReportRows::~CKelvoReportRows() = default;

int CKelvoReportRows::GetCount() const {
  return IsVirtual() ? m_nVirtualCount : static_cast<int>(m_shown.size());
}

CKelvoReportRow* CKelvoReportRows::GetAt(int i) {
  if (i < 0 || i >= GetCount()) return nullptr;
  if (!IsVirtual()) return m_shown[static_cast<size_t>(i)];
  // The first request for an index creates its row; later ones return the same object until the
  // virtual rows are cleared.
  std::unique_ptr<CKelvoReportRow>& row = m_virtualRows[i];
  if (!row) {
    row = std::make_unique<CKelvoReportRow>(m_pControl, m_pVirtualRecord, CKelvoReportRow::kBodyRow);
    row->m_nIndex = i;
    row->m_nPosition = i;
  }
  return row.get();
}

CKelvoReportRow* CKelvoReportRows::Find(const CKelvoReportRecord* record) const {
  // Virtual rows share one record, so it cannot tell them apart.
  if (IsVirtual()) return nullptr;
  for (CKelvoReportRow* row : m_shown) {
    if (row->GetRecord() == record) return row;
  }
  return nullptr;
}

void CKelvoReportRows::SetShown(std::vector<CKelvoReportRow*> shown) {
  // Destroys the virtual rows, so pointers GetAt returned for them end here.
  m_virtualRows.clear();
  m_pVirtualRecord = nullptr;
  m_nVirtualCount = 0;
  m_shown = std::move(shown);
  for (size_t i = 0; i < m_shown.size(); ++i) m_shown[i]->m_nIndex = static_cast<int>(i);
}

void CKelvoReportRows::SetVirtual(CKelvoReportRecord* record, int count) {
  m_shown.clear();
  m_virtualRows.clear();
  m_pVirtualRecord = record;
  m_nVirtualCount = record != nullptr ? count : 0;
}

void CKelvoReportRows::Clear() {
  m_shown.clear();
  m_virtualRows.clear();
  m_pVirtualRecord = nullptr;
  m_nVirtualCount = 0;
}
