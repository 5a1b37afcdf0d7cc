/*
 * Maps text keys to grid rows it does not own, so removing or clearing entries never deletes a
 * row.
 */
#include "RowIndex.h"

ReportRow* RowIndex::FindFirst(const char* key) const {
  auto it = m_rows.find(key);
  return it != m_rows.end() ? it->second : nullptr;
}

void RowIndex::InsertFirst(const char* key, ReportRow* row) { m_rows.emplace(key, row); }

void RowIndex::Remove(const char* key) {
  auto it = m_rows.find(key);
  if (it != m_rows.end()) m_rows.erase(it);
}

void RowIndex::Clear() { m_rows.clear(); }
