#pragma once
// The header switches of a report grid and its best-fit request.
class CKelvoReportColumn;
class CKelvoReportControl;

class CKelvoReportHeader {
 public:
  explicit CKelvoReportHeader(CKelvoReportControl* control) : m_pControl(control) {}
  CKelvoReportHeader(const CKelvoReportHeader&) = delete;
  CKelvoReportHeader& operator=(const CKelvoReportHeader&) = delete;

  // The automatically sized columns share the grid's width.
  void SetAutoColumnSizing(bool on);
  bool IsAutoColumnSizing() const { return m_bAutoColumnSizing; }
  // The user may drag a column off the header to hide it.
  void AllowColumnRemove(bool allow) { m_bAllowColumnRemove = allow; }
  bool IsAllowColumnRemove() const { return m_bAllowColumnRemove; }
  void AllowColumnReorder(bool allow);
  bool IsAllowColumnReorder() const { return m_bAllowColumnReorder; }
  // A click on a sortable column's header sorts by it.
  void AllowColumnSort(bool allow) { m_bAllowColumnSort = allow; }
  bool IsAllowColumnSort() const { return m_bAllowColumnSort; }
  // Sets the column's width to what its caption and its shown items need.
  void BestFit(CKelvoReportColumn* column);

 private:
  CKelvoReportControl* m_pControl;
  bool m_bAutoColumnSizing = false;
  bool m_bAllowColumnRemove = true;
  bool m_bAllowColumnReorder = true;
  bool m_bAllowColumnSort = true;
};
