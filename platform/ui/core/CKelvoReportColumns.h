#pragma once
// The columns of a report grid in display order (GetAt(0) is the leftmost),
// owned by it, and the sort order.
#include <memory>
#include <vector>

#include "CKelvoReportColumnOrder.h"

class CKelvoReportColumn;
class CKelvoReportControl;

class CKelvoReportColumns {
 public:
  explicit CKelvoReportColumns(CKelvoReportControl* control);
  ~CKelvoReportColumns();
  CKelvoReportColumns(const CKelvoReportColumns&) = delete;
  CKelvoReportColumns& operator=(const CKelvoReportColumns&) = delete;

  int GetCount() const { return static_cast<int>(m_display.size()); }
  // The column at display position i, or null.
  CKelvoReportColumn* GetAt(int i) const {
    return i >= 0 && i < GetCount() ? m_display[static_cast<size_t>(i)] : nullptr;
  }
  // The first column showing item index itemIndex, or null.
  CKelvoReportColumn* Find(int itemIndex) const;
  // The first column whose caption equals the text exactly, or null.
  CKelvoReportColumn* Find(const char* caption) const;
  int IndexOf(const CKelvoReportColumn* column) const;

  // Takes the column and shows it last.
  CKelvoReportColumn* Add(CKelvoReportColumn* column);
  // Deletes the column.
  void Remove(CKelvoReportColumn* column);
  void Clear();
  // Shows the column at display position pos.
  void ChangeColumnOrder(int pos, CKelvoReportColumn* column);

  CKelvoReportColumnOrder* GetSortOrder() { return &m_sortOrder; }
  const CKelvoReportColumnOrder* GetSortOrder() const { return &m_sortOrder; }

  // The columns in the order they were added: the widget's fixed section
  // numbers; display order is a permutation of them.
  int GetAddedCount() const { return static_cast<int>(m_added.size()); }
  CKelvoReportColumn* GetAdded(int i) const {
    return i >= 0 && i < GetAddedCount() ? m_added[static_cast<size_t>(i)].get() : nullptr;
  }
  int AddedIndexOf(const CKelvoReportColumn* column) const;

  CKelvoReportControl* GetControl() const { return m_pControl; }

 private:
  friend class CKelvoReportColumn;
  void ColumnChanged(CKelvoReportColumn* column, bool layout);

  CKelvoReportControl* m_pControl;
  std::vector<std::unique_ptr<CKelvoReportColumn>> m_added;
  std::vector<CKelvoReportColumn*> m_display;
  CKelvoReportColumnOrder m_sortOrder;
};
