#pragma once
// The columns a grid is sorted by, first the primary one.
#include <cstddef>
#include <vector>

class CKelvoReportColumn;

class CKelvoReportColumnOrder {
 public:
  int GetCount() const { return static_cast<int>(m_columns.size()); }
  CKelvoReportColumn* GetAt(int i) const {
    return i >= 0 && i < GetCount() ? m_columns[static_cast<size_t>(i)] : nullptr;
  }
  void Add(CKelvoReportColumn* column);
  void Remove(const CKelvoReportColumn* column);
  void Clear() { m_columns.clear(); }
  int IndexOf(const CKelvoReportColumn* column) const;

 private:
  std::vector<CKelvoReportColumn*> m_columns;  // borrowed from the grid's columns
};
