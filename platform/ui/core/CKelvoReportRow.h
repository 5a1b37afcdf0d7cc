#pragma once
// A row the grid shows: a record (or, in virtual mode, the one virtual record
// at a display index), its place in the tree and its display index.
#include <memory>
#include <vector>

class CKelvoReportControl;
class CKelvoReportRecord;

class CKelvoReportRow {
 public:
  enum RowType { kBodyRow = 0, kFooterRow = 2 };

  CKelvoReportRow(CKelvoReportControl* control, CKelvoReportRecord* record, RowType type);
  ~CKelvoReportRow();
  CKelvoReportRow(const CKelvoReportRow&) = delete;
  CKelvoReportRow& operator=(const CKelvoReportRow&) = delete;

  CKelvoReportRecord* GetRecord() const { return m_pRecord; }
  CKelvoReportControl* GetControl() const { return m_pControl; }
  RowType GetType() const { return m_type; }
  // The display index: position among the rows shown (children of collapsed
  // rows are not shown); -1 while not shown.
  int GetIndex() const { return m_nIndex; }
  CKelvoReportRow* GetParentRow() const { return m_pParent; }
  int GetTreeDepth() const;
  int GetChildCount() const { return static_cast<int>(m_children.size()); }
  CKelvoReportRow* GetChild(int i) const {
    return i >= 0 && i < GetChildCount() ? m_children[static_cast<size_t>(i)].get() : nullptr;
  }
  bool HasChildren() const { return !m_children.empty(); }
  // Position among its parent's children (or the top rows).
  int GetPositionInParent() const { return m_nPosition; }
  bool IsExpanded() const;
  void SetExpanded(bool expanded);
  // Repaints this row now.
  void CustomDraw();

 private:
  friend class CKelvoReportControl;
  friend class CKelvoReportRows;
  CKelvoReportControl* m_pControl;
  CKelvoReportRecord* m_pRecord;
  RowType m_type;
  int m_nIndex = -1;
  int m_nPosition = 0;
  CKelvoReportRow* m_pParent = nullptr;
  std::vector<std::unique_ptr<CKelvoReportRow>> m_children;
};
