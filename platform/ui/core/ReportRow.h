#pragma once
// One row of a ReportTable: its cells by grid column, and a bookmark that
// points at the view's own record (an account, a position, an order).
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CKelvoReportColumn;
class ReportCell;
class ReportTable;

class ReportRow {
 public:
  ReportRow() = default;
  // Deletes the cells.
  virtual ~ReportRow();
  ReportRow(const ReportRow&) = delete;
  ReportRow& operator=(const ReportRow&) = delete;

  // The row does not own what the bookmark points at.
  void SetBookmark(void* bookmark) { m_pBookmark = bookmark; }
  void* GetBookmark() const { return m_pBookmark; }

  // The row owns the cell from now on; a cell the column had before is deleted.
  void SetCell(CKelvoReportColumn* column, ReportCell* cell);
  // A stale row's cells wait for the writes of its table's refresher, which
  // runs once before any cell of the row is next looked up or changed (a
  // paint of the row, a sort, an export, another write).
  void MarkStale() { m_bStale = true; }
  bool IsStale() const { return m_bStale; }
  void BringUpToDate() const {
    if (m_bStale) Refresh();
  }
  // The column's cell as it stands, stale or not: only for what the refresher
  // never writes (the back colour).
  ReportCell* PeekCell(const CKelvoReportColumn* column) const;
  // The column's cell, or null. Asking for a column without a cell adds an
  // empty slot for it, which GetCellCount counts.
  ReportCell* GetCell(CKelvoReportColumn* column);
  // The same look-up without adding a slot.
  ReportCell* FindCell(const CKelvoReportColumn* column) const;
  // FindCell of count columns at once, in one walk of the row: columns must be
  // in ascending order of their addresses; cells[i] is the cell of columns[i].
  void FindCells(const CKelvoReportColumn* const* columns, int count, ReportCell** cells) const;
  // Asks the processor to fetch the row's slots ahead of a walk of many rows.
  void PrefetchSlots() const {
    const char* first = reinterpret_cast<const char*>(m_cells.data());
    const size_t bytes = m_cells.size() * sizeof(Slot);
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(first + at);
  }
  int GetCellCount() const { return static_cast<int>(m_cells.size()); }
  // Deletes every cell and empties the slots.
  void DeleteCells();
  // The display index in its table, -1 when the table does not hold the row.
  int GetIndex() const;
  // The back colour of every cell.
  void SetBackColor(int32_t color);
  ReportTable* GetTable() const { return m_pTable; }

 private:
  friend class ReportTable;
  using Slot = std::pair<const CKelvoReportColumn*, ReportCell*>;
  void Refresh() const;
  // The slot of a column, added empty when asked to.
  ReportCell*& SlotOf(const CKelvoReportColumn* column);
  // Owned cells by column, sorted by column: a row's few dozen slots lie
  // together, so a look-up touches one block. A slot may be null.
  std::vector<Slot> m_cells;
  void* m_pBookmark = nullptr;
  mutable bool m_bStale = false;
  ReportTable* m_pTable = nullptr;
};
