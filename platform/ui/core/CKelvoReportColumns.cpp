/*
 * Holds the same columns in two lists: m_added owns them and keeps their order of adding, while
 * m_display borrows them in the order shown. Add, Remove and Clear change both lists and then tell
 * the control, so its handler finds them in step. A move changes m_display alone, which leaves the
 * numbers of AddedIndexOf as they were.
 */
#include "CKelvoReportColumns.h"

#include <algorithm>
#include <cstring>

#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"

CKelvoReportColumns::CKelvoReportColumns(CKelvoReportControl* control) : m_pControl(control) {}

// Defined here because unique_ptr needs the complete column type to delete it, and the header only
// declares it.
CKelvoReportColumns::~CKelvoReportColumns() = default;

CKelvoReportColumn* CKelvoReportColumns::Find(int itemIndex) const {
  for (CKelvoReportColumn* column : m_display) {
    if (column->GetItemIndex() == itemIndex) return column;
  }
  return nullptr;
}

CKelvoReportColumn* CKelvoReportColumns::Find(const char* caption) const {
  if (caption == nullptr) return nullptr;
  for (CKelvoReportColumn* column : m_display) {
    if (column->GetCaption() == caption) return column;
  }
  return nullptr;
}

int CKelvoReportColumns::IndexOf(const CKelvoReportColumn* column) const {
  auto it = std::find(m_display.begin(), m_display.end(), column);
  return it == m_display.end() ? -1 : static_cast<int>(it - m_display.begin());
}

int CKelvoReportColumns::AddedIndexOf(const CKelvoReportColumn* column) const {
  for (size_t i = 0; i < m_added.size(); ++i) {
    if (m_added[i].get() == column) return static_cast<int>(i);
  }
  return -1;
}

CKelvoReportColumn* CKelvoReportColumns::Add(CKelvoReportColumn* column) {
  // A second unique_ptr to the same column would delete it twice, so one already added is returned
  // unchanged.
  if (column == nullptr || AddedIndexOf(column) >= 0) return column;
  column->m_pColumns = this;
  m_added.emplace_back(column);
  m_display.push_back(column);
  if (m_pControl != nullptr) m_pControl->ColumnsChanged();
  return column;
}

void CKelvoReportColumns::Remove(CKelvoReportColumn* column) {
  const int added = AddedIndexOf(column);
  if (added < 0) return;
  // The borrowed pointers go first, since erasing from m_added deletes the column.
  m_sortOrder.Remove(column);
  m_display.erase(std::remove(m_display.begin(), m_display.end(), column), m_display.end());
  m_added.erase(m_added.begin() + added);
  if (m_pControl != nullptr) m_pControl->ColumnsChanged();
}

void CKelvoReportColumns::Clear() {
  m_sortOrder.Clear();
  m_display.clear();
  m_added.clear();
  if (m_pControl != nullptr) m_pControl->ColumnsChanged();
}

void CKelvoReportColumns::ChangeColumnOrder(int pos, CKelvoReportColumn* column) {
  const int from = IndexOf(column);
  if (from < 0) return;
  m_display.erase(m_display.begin() + from);
  // The column is already out, so GetCount is the last valid position. With 4 columns, pos 9
  // becomes 3 and the column ends up last.
  pos = std::clamp(pos, 0, GetCount());
  m_display.insert(m_display.begin() + pos, column);
  if (m_pControl != nullptr) m_pControl->ColumnOrderChanged();
}

void CKelvoReportColumns::ColumnChanged(CKelvoReportColumn* column, bool layout) {
  if (m_pControl != nullptr) m_pControl->ColumnChanged(column, layout);
}
