#pragma once
// The selected rows of a grid, in the order they were selected.
#include <cstddef>
#include <vector>

class CKelvoReportRow;

class CKelvoReportSelectedRows {
 public:
  int GetCount() const { return static_cast<int>(m_rows.size()); }
  CKelvoReportRow* GetAt(int i) const {
    return i >= 0 && i < GetCount() ? m_rows[static_cast<size_t>(i)] : nullptr;
  }
  bool Contains(const CKelvoReportRow* row) const;

 private:
  friend class CKelvoReportControl;
  std::vector<CKelvoReportRow*> m_rows;  // borrowed from the grid
};
