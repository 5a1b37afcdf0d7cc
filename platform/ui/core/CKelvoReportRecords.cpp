/*
 * Owns records through raw pointers and keeps each record's m_pRecords naming its list. Removal
 * follows a fixed order: the grid hears of it through RecordsRemoving while the records still
 * exist, then they leave the list, then they are deleted. A child list without a control reaches
 * the grid through its owner record.
 */
#include "CKelvoReportRecords.h"

#include <algorithm>
#include <unordered_set>

#include "CKelvoReportControl.h"
#include "CKelvoReportRecord.h"

CKelvoReportRecords::CKelvoReportRecords(CKelvoReportControl* control, CKelvoReportRecord* owner)
    : m_pControl(control), m_pOwner(owner) {}

// The vector does not delete what its raw pointers name. If records remain, this also calls the
// grid, which must still be alive.
CKelvoReportRecords::~CKelvoReportRecords() { RemoveAll(); }

CKelvoReportControl* CKelvoReportRecords::GetControl() const {
  if (m_pControl != nullptr) return m_pControl;
  // Climbs from list to list through the owner records until one has a control; a detached branch
  // ends in null.
  return m_pOwner != nullptr && m_pOwner->m_pRecords != nullptr ? m_pOwner->m_pRecords->GetControl() : nullptr;
}

CKelvoReportRecord* CKelvoReportRecords::Add(CKelvoReportRecord* record) { return InsertAt(GetCount(), record); }

CKelvoReportRecord* CKelvoReportRecords::InsertAt(int i, CKelvoReportRecord* record) {
  // A record lives in one list and goes when it leaves it, so a record that
  // names this list is in it already (no search: adding many stays linear).
  if (record == nullptr || record->m_pRecords == this) return record;
  record->m_pRecords = this;
  // With 3 records, an index of -1 inserts in front and 10 appends.
  i = std::clamp(i, 0, GetCount());
  m_records.insert(m_records.begin() + i, record);
  return record;
}

void CKelvoReportRecords::RemoveAt(int i) {
  if (i < 0 || i >= GetCount()) return;
  CKelvoReportRecord* record = m_records[static_cast<size_t>(i)];
  if (CKelvoReportControl* control = GetControl()) control->RecordsRemoving({record});
  m_records.erase(m_records.begin() + i);
  delete record;
}

bool CKelvoReportRecords::RemoveRecord(CKelvoReportRecord* record) {
  const int i = IndexOf(record);
  if (i < 0) return false;
  RemoveAt(i);
  return true;
}

int CKelvoReportRecords::RemoveRecords(const std::vector<CKelvoReportRecord*>& records) {
  // Pointers are only compared here, so duplicates, nulls and records of other lists in the
  // argument have no effect.
  const std::unordered_set<const CKelvoReportRecord*> wanted(records.begin(), records.end());
  std::vector<CKelvoReportRecord*> removed;
  for (CKelvoReportRecord* record : m_records)
    if (wanted.count(record) != 0) removed.push_back(record);
  if (removed.empty()) return 0;
  if (CKelvoReportControl* control = GetControl()) control->RecordsRemoving(removed);
  // The doomed records were collected beforehand because remove_if leaves unspecified values in
  // the tail it moves past.
  m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                 [&](const CKelvoReportRecord* record) { return wanted.count(record) != 0; }),
                  m_records.end());
  for (CKelvoReportRecord* record : removed) delete record;
  return static_cast<int>(removed.size());
}

void CKelvoReportRecords::RemoveAll() {
  if (m_records.empty()) return;
  if (CKelvoReportControl* control = GetControl()) control->RecordsRemoving(m_records);
  // The list is emptied before the deletes, so a record's destructor that looks at it finds no
  // half-deleted entries.
  std::vector<CKelvoReportRecord*> records;
  records.swap(m_records);
  for (CKelvoReportRecord* record : records) delete record;
}

int CKelvoReportRecords::IndexOf(const CKelvoReportRecord* record) const {
  auto it = std::find(m_records.begin(), m_records.end(), record);
  return it == m_records.end() ? -1 : static_cast<int>(it - m_records.begin());
}
