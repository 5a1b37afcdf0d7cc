/*
 * Finds a row by comparing addresses along the borrowed pointers, one by one.
 */
#include "CKelvoReportSelectedRows.h"

#include <algorithm>

bool CKelvoReportSelectedRows::Contains(const CKelvoReportRow* row) const {
  return std::find(m_rows.begin(), m_rows.end(), row) != m_rows.end();
}
