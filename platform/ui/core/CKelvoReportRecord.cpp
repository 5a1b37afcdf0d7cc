/*
 * Owns a record's items and child records, and finds the record's own place through the collection
 * that holds it. CKelvoReportRecords sets m_pRecords; while that is null, GetIndex gives -1 and
 * GetParentRecord gives null.
 */
#include "CKelvoReportRecord.h"

#include "CKelvoReportColumn.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"

CKelvoReportRecord::CKelvoReportRecord() = default;

// Defined here because the unique_ptr members need the complete item and collection types to
// delete them.
CKelvoReportRecord::~CKelvoReportRecord() = default;

CKelvoReportRecordItem* CKelvoReportRecord::AddItem(CKelvoReportRecordItem* item) {
  if (item == nullptr) return nullptr;
  item->m_pRecord = this;
  // From here the unique_ptr deletes the item, so it must come from new and belong to no other
  // record.
  m_items.emplace_back(item);
  return item;
}

CKelvoReportRecordItem* CKelvoReportRecord::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

CKelvoReportRecordItem* CKelvoReportRecord::GetItem(const CKelvoReportColumn* column) const {
  return column != nullptr ? GetItem(column->GetItemIndex()) : nullptr;
}

int CKelvoReportRecord::IndexOf(const CKelvoReportRecordItem* item) const {
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}

CKelvoReportRecords* CKelvoReportRecord::GetChilds() {
  // A record outside any collection passes a null control; the child list can still reach the grid
  // later through this owner.
  if (!m_pChilds) m_pChilds = std::make_unique<CKelvoReportRecords>(m_pRecords != nullptr ? m_pRecords->GetControl() : nullptr, this);
  return m_pChilds.get();
}

bool CKelvoReportRecord::HasChildren() const { return m_pChilds && m_pChilds->GetCount() > 0; }

int CKelvoReportRecord::GetIndex() const { return m_pRecords != nullptr ? m_pRecords->IndexOf(this) : -1; }

CKelvoReportRecord* CKelvoReportRecord::GetParentRecord() const {
  return m_pRecords != nullptr ? m_pRecords->GetOwnerRecord() : nullptr;
}

void CKelvoReportRecord::GetItemMetrics(KELVO_REPORTRECORDITEM_DRAWARGS*, KELVO_REPORTRECORDITEM_METRICS*) {}
