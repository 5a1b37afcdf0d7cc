/*
 * Keeps a report column's settings and tells the collection it belongs to when they change. The
 * setters here store the value first and then call Changed. The column's position and whether it
 * is sorted are asked of the collection rather than stored.
 */
#include "CKelvoReportColumn.h"

#include <algorithm>

#include "CKelvoReportColumnOrder.h"
#include "CKelvoReportColumns.h"

CKelvoReportColumn::CKelvoReportColumn(int itemIndex, const char* caption, int width, bool autoSize, int icon,
                                       bool sortable, bool visible)
    : m_nItemIndex(itemIndex),
      m_strCaption(caption != nullptr ? caption : ""),
      m_nWidth(std::max(0, width)),
      m_bAutoSize(autoSize),
      m_nIcon(icon),
      m_bSortable(sortable),
      m_bVisible(visible) {}

int CKelvoReportColumn::GetIndex() const { return m_pColumns != nullptr ? m_pColumns->IndexOf(this) : -1; }

// layout is true for width, visibility and the tree column, false for caption, icon and
// alignments. A column in no collection keeps the new value and notifies nobody.
void CKelvoReportColumn::Changed(bool layout) {
  if (m_pColumns != nullptr) m_pColumns->ColumnChanged(this, layout);
}

void CKelvoReportColumn::SetCaption(const char* caption) {
  m_strCaption = caption != nullptr ? caption : "";
  Changed(false);
}

void CKelvoReportColumn::SetWidth(int width) {
  m_nWidth = std::max(0, width);
  Changed(true);
}

void CKelvoReportColumn::SetIconIndex(int icon) {
  m_nIcon = icon;
  Changed(false);
}

void CKelvoReportColumn::SetVisible(bool visible) {
  // Setting the state it already has causes no layout change.
  if (m_bVisible == visible) return;
  m_bVisible = visible;
  Changed(true);
}

void CKelvoReportColumn::SetAlignment(int alignment) {
  m_nAlignment = alignment;
  Changed(false);
}

void CKelvoReportColumn::SetHeaderAlignment(int alignment) {
  m_nHeaderAlignment = alignment;
  Changed(false);
}

void CKelvoReportColumn::SetTreeColumn(bool tree) {
  m_bTreeColumn = tree;
  Changed(true);
}

bool CKelvoReportColumn::IsSorted() const {
  return m_pColumns != nullptr && m_pColumns->GetSortOrder()->IndexOf(this) >= 0;
}
