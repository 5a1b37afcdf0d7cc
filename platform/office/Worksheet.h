#pragma once
// One sheet of a workbook as the batch import reads it: the used range
// (1-based rows and columns) and the displayed text of each cell, GBK.
#include <cstdint>
#include <string>
#include <unordered_map>

class Worksheet {
 public:
  // The last row and column a reference may name (XFD1048576).
  static constexpr int kMaxRow = 1048576;
  static constexpr int kMaxColumn = 16384;

  int FirstRow() const { return m_nFirstRow; }
  int LastRow() const { return m_nLastRow; }
  int FirstColumn() const { return m_nFirstColumn; }
  int LastColumn() const { return m_nLastColumn; }
  // The used range's Rows.Count and Columns.Count.
  int RowCount() const { return m_nLastRow - m_nFirstRow + 1; }
  int ColumnCount() const { return m_nLastColumn - m_nFirstColumn + 1; }
  // "" for an empty cell or one outside the sheet.
  const std::string& CellText(int row, int column) const;

  // ---- filled by the readers ----
  void SetCell(int row, int column, std::string text);
  bool HasCells() const { return !m_cells.empty(); }
  // The used range given; without one, the cells' bounding box (A1 for an empty sheet).
  void SetUsedRange(int firstRow, int firstColumn, int lastRow, int lastColumn);
  void UseCellBounds();

 private:
  static uint64_t Key(int row, int column) { return (static_cast<uint64_t>(row) << 16) | static_cast<uint32_t>(column); }
  std::unordered_map<uint64_t, std::string> m_cells;
  int m_nFirstRow = 1;
  int m_nLastRow = 1;
  int m_nFirstColumn = 1;
  int m_nLastColumn = 1;
  int m_nMinRow = 0, m_nMaxRow = 0, m_nMinColumn = 0, m_nMaxColumn = 0;
};
