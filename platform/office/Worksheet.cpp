/*
 * Stores filled cells sparsely and tracks their bounding box apart from the used range. SetCell
 * never moves the used range, so a reader sets it after its last cell.
 */
#include "Worksheet.h"

#include <algorithm>

const std::string& Worksheet::CellText(int row, int column) const {
  static const std::string empty;
  if (row < 1 || column < 1 || row > kMaxRow || column > kMaxColumn) return empty;
  auto found = m_cells.find(Key(row, column));
  return found != m_cells.end() ? found->second : empty;
}

void Worksheet::SetCell(int row, int column, std::string text) {
  // The first cell starts the box; the initial zeros would otherwise win each minimum.
  if (m_cells.empty()) {
    m_nMinRow = m_nMaxRow = row;
    m_nMinColumn = m_nMaxColumn = column;
  } else {
    m_nMinRow = std::min(m_nMinRow, row);
    m_nMaxRow = std::max(m_nMaxRow, row);
    m_nMinColumn = std::min(m_nMinColumn, column);
    m_nMaxColumn = std::max(m_nMaxColumn, column);
  }
  // A second text for the same position replaces the first.
  m_cells[Key(row, column)] = std::move(text);
}

// The corners may come in either order.
void Worksheet::SetUsedRange(int firstRow, int firstColumn, int lastRow, int lastColumn) {
  m_nFirstRow = std::min(firstRow, lastRow);
  m_nLastRow = std::max(firstRow, lastRow);
  m_nFirstColumn = std::min(firstColumn, lastColumn);
  m_nLastColumn = std::max(firstColumn, lastColumn);
}

void Worksheet::UseCellBounds() {
  if (m_cells.empty()) return SetUsedRange(1, 1, 1, 1);
  SetUsedRange(m_nMinRow, m_nMinColumn, m_nMaxRow, m_nMaxColumn);
}
