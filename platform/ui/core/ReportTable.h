#pragma once
// The rows behind a virtual-mode report grid. The vector is kept in ascending
// sort order; display index i is vector index i while the table is
// ascending and (row count - 1 - i) while it is descending. Everything that
// takes or gives a position speaks in display indexes, except RemoveAt.
// User-interface thread only.
#include <functional>
#include <vector>

class CKelvoReportColumn;
class ReportRow;

class ReportTable {
 public:
  ReportTable() = default;
  // Deletes the rows.
  virtual ~ReportTable();
  ReportTable(const ReportTable&) = delete;
  ReportTable& operator=(const ReportTable&) = delete;

  // The row at display index i, or null outside the table.
  ReportRow* GetRow(int i) const {
    const int count = static_cast<int>(m_rows.size());
    if (i < 0 || i >= count) return nullptr;
    return m_rows[m_bAscending ? i : count - 1 - i];
  }
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetColumnCount() const { return m_nColumnCount; }
  CKelvoReportColumn* GetSortColumn() const { return m_pSortColumn; }
  bool IsAscending() const { return m_bAscending; }
  ReportTable* SetColumnCount(int count) {
    m_nColumnCount = count;
    return this;
  }
  ReportTable* SetAscending(bool ascending) {
    m_bAscending = ascending;
    return this;
  }

  // Brings a stale row of the table up to date (ReportRow::MarkStale); set
  // by the table's owner, which writes the row's cells.
  using RowRefresher = std::function<void(ReportRow& row)>;
  void SetRowRefresher(RowRefresher refresher) { m_refresher = std::move(refresher); }
  // Called by a stale row of the table before its cells are used.
  void RefreshRow(ReportRow& row) const {
    if (m_refresher) m_refresher(row);
  }

  // The table owns rows handed to it.
  void AddRow(ReportRow* row);
  // Inserts so that the row's display index becomes pos (kept inside the table).
  void InsertRow(int pos, ReportRow* row);
  // Moves a row the table holds to display index pos; any other row: nothing.
  void MoveRow(int pos, ReportRow* row);
  // Deletes the row at vector index i; an index outside the vector is ignored.
  void RemoveAt(int i);
  // Deletes the row and returns the vector index after it (the row count when
  // it was the last); a row the table does not hold is not deleted and the
  // row count is returned.
  int RemoveRow(ReportRow* row);
  // Deletes every row drop picks in one pass over the vector; the others keep
  // their order. Returns how many went.
  int RemoveRows(const std::function<bool(const ReportRow*)>& drop);
  bool Contains(const ReportRow* row) const;
  void Clear();
  // Remembers the column and sorts the vector by it (not stable).
  void Sort(CKelvoReportColumn* column);
  // Rows keep their order and no column is remembered.
  void ForgetSort() { m_pSortColumn = nullptr; }
  // The "less than" of the sort, on the cells of the rows' table's sort column.
  static bool CompareRows(const ReportRow* a, const ReportRow* b);

 private:
  static bool Less(const ReportRow* a, const ReportRow* b, const CKelvoReportColumn* column);
  int VectorPosition(int displayPos) const;

  std::vector<ReportRow*> m_rows;  // owned
  int m_nColumnCount = 0;
  bool m_bAscending = true;
  CKelvoReportColumn* m_pSortColumn = nullptr;
  RowRefresher m_refresher;
};
