/*
 * Keeps the sort columns as a duplicate-free list of borrowed pointers, compared by address, so a
 * column must leave the list before it is deleted.
 */
#include "CKelvoReportColumnOrder.h"

#include <algorithm>

void CKelvoReportColumnOrder::Add(CKelvoReportColumn* column) {
  // A column already listed keeps its rank.
  if (column != nullptr && IndexOf(column) < 0) m_columns.push_back(column);
}

void CKelvoReportColumnOrder::Remove(const CKelvoReportColumn* column) {
  m_columns.erase(std::remove(m_columns.begin(), m_columns.end(), column), m_columns.end());
}

int CKelvoReportColumnOrder::IndexOf(const CKelvoReportColumn* column) const {
  auto it = std::find(m_columns.begin(), m_columns.end(), column);
  return it == m_columns.end() ? -1 : static_cast<int>(it - m_columns.begin());
}
