#pragma once
// One column of a report grid. Its item index says which item of a record it
// shows; its position in the grid (GetIndex) is where the user sees it, which
// changes when columns are dragged. Texts are GBK.
#include <string>

class CKelvoReportColumns;

class CKelvoReportColumn {
 public:
  // icon -1 shows no image in the header.
  CKelvoReportColumn(int itemIndex, const char* caption, int width, bool autoSize = true, int icon = -1,
                     bool sortable = true, bool visible = true);
  virtual ~CKelvoReportColumn() = default;
  CKelvoReportColumn(const CKelvoReportColumn&) = delete;
  CKelvoReportColumn& operator=(const CKelvoReportColumn&) = delete;

  int GetItemIndex() const { return m_nItemIndex; }
  // The current position among the grid's columns (0 leftmost), -1 before it is added.
  int GetIndex() const;
  void SetCaption(const char* caption);
  const std::string& GetCaption() const { return m_strCaption; }
  void SetWidth(int width);
  int GetWidth() const { return m_nWidth; }
  bool IsAutoSize() const { return m_bAutoSize; }
  int GetIconIndex() const { return m_nIcon; }
  void SetIconIndex(int icon);
  void SetSortable(bool sortable) { m_bSortable = sortable; }
  bool IsSortable() const { return m_bSortable; }
  void SetVisible(bool visible);
  bool IsVisible() const { return m_bVisible; }
  // Flags of ReportAlignment.h.
  void SetAlignment(int alignment);
  int GetAlignment() const { return m_nAlignment; }
  void SetHeaderAlignment(int alignment);
  int GetHeaderAlignment() const { return m_nHeaderAlignment; }
  // Records with children show them under this column.
  void SetTreeColumn(bool tree);
  bool IsTreeColumn() const { return m_bTreeColumn; }
  void SetEditable(bool editable) { m_bEditable = editable; }
  bool IsEditable() const { return m_bEditable; }

  // The column is in the grid's sort order.
  bool IsSorted() const;
  bool IsSortedIncreasing() const { return m_bSortIncreasing; }
  bool IsSortedDecreasing() const { return IsSorted() && !m_bSortIncreasing; }
  void SetSortIncreasing(bool increasing) { m_bSortIncreasing = increasing; }

  CKelvoReportColumns* GetColumns() const { return m_pColumns; }

 private:
  friend class CKelvoReportColumns;
  void Changed(bool layout);

  int m_nItemIndex;
  std::string m_strCaption;
  int m_nWidth;
  bool m_bAutoSize;
  int m_nIcon;
  bool m_bSortable;
  bool m_bVisible;
  int m_nAlignment = 0;
  int m_nHeaderAlignment = 0;
  bool m_bTreeColumn = false;
  bool m_bEditable = true;
  bool m_bSortIncreasing = true;
  CKelvoReportColumns* m_pColumns = nullptr;
};
