/*
 * Keeps a report's rows in one vector of owned pointers, places them by display position, removes
 * them and sorts them by the cells of one column. Insertions and moves first turn the display
 * position into a vector position, so they follow the current direction, while sorting arranges
 * the vector ascending whatever the direction. The sort and the public row comparison share one
 * ordering. A row must be in the vector only once, because clearing deletes each entry.
 */
#include "ReportTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ReportCell.h"
#include "ReportRow.h"

ReportTable::~ReportTable() { Clear(); }

void ReportTable::AddRow(ReportRow* row) {
  if (row == nullptr) return;
  row->m_pTable = this;
  m_rows.push_back(row);
}

int ReportTable::VectorPosition(int displayPos) const {
  const int count = GetRowCount();
  const int pos = std::clamp(displayPos, 0, count);
  // This is an insertion point, so descending uses count - pos and not count - 1 - pos: with 5
  // rows, display position 1 gives 4, and in the grown table of 6 that entry shows at 6 - 1 - 4 =
  // 1.
  return m_bAscending ? pos : count - pos;
}

void ReportTable::InsertRow(int pos, ReportRow* row) {
  if (row == nullptr) return;
  row->m_pTable = this;
  m_rows.insert(m_rows.begin() + VectorPosition(pos), row);
}

void ReportTable::MoveRow(int pos, ReportRow* row) {
  auto it = std::find(m_rows.begin(), m_rows.end(), row);
  if (it == m_rows.end()) return;
  // The row leaves before the target is computed, since VectorPosition works from the current
  // count: with 5 descending rows, position 0 then gives 4, the end of the remaining four.
  m_rows.erase(it);
  m_rows.insert(m_rows.begin() + VectorPosition(pos), row);
}

void ReportTable::RemoveAt(int i) {
  if (i < 0 || i >= GetRowCount()) return;
  ReportRow* row = m_rows[i];
  m_rows.erase(m_rows.begin() + i);
  delete row;
}

int ReportTable::RemoveRow(ReportRow* row) {
  auto it = std::find(m_rows.begin(), m_rows.end(), row);
  if (it == m_rows.end()) return GetRowCount();
  const int next = static_cast<int>(it - m_rows.begin());
  m_rows.erase(it);
  delete row;
  return next;
}

int ReportTable::RemoveRows(const std::function<bool(const ReportRow*)>& drop) {
  size_t kept = 0;
  // kept never passes i, so a survivor is only written to a slot already visited: dropping B and C
  // from A B C D moves D to slot 1 and leaves kept at 2.
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (drop(m_rows[i]))
      delete m_rows[i];
    else
      m_rows[kept++] = m_rows[i];
  }
  const int removed = static_cast<int>(m_rows.size() - kept);
  m_rows.resize(kept);
  return removed;
}

bool ReportTable::Contains(const ReportRow* row) const {
  return std::find(m_rows.begin(), m_rows.end(), row) != m_rows.end();
}

void ReportTable::Clear() {
  for (ReportRow* row : m_rows) delete row;
  m_rows.clear();
}

void ReportTable::Sort(CKelvoReportColumn* column) {
  m_pSortColumn = column;
  std::sort(m_rows.begin(), m_rows.end(),
            [column](const ReportRow* a, const ReportRow* b) { return Less(a, b, column); });
}

bool ReportTable::CompareRows(const ReportRow* a, const ReportRow* b) {
  const ReportTable* table = a->GetTable() != nullptr ? a->GetTable() : b->GetTable();
  return Less(a, b, table != nullptr ? table->m_pSortColumn : nullptr);
}

namespace {
// A row without a cell for the column, a null cell and a NaN key all count as
// unset keys and an empty text, so the comparison stays a strict weak order.
struct SortKeys {
  int32_t intKey = -1;
  double doubleKey = -1.0;
  const std::string* text = nullptr;
};

SortKeys KeysOf(const ReportRow* row, const CKelvoReportColumn* column) {
  SortKeys keys;
  const ReportCell* cell = row->FindCell(column);
  if (cell == nullptr) return keys;
  keys.intKey = cell->GetIntKey();
  keys.doubleKey = std::isnan(cell->GetDoubleKey()) ? -1.0 : cell->GetDoubleKey();
  keys.text = &cell->GetText();
  return keys;
}

// Multibyte order: GBK bytes compared as unsigned.
bool TextLess(const std::string* a, const std::string* b) {
  static const std::string empty;
  const std::string& x = a != nullptr ? *a : empty;
  const std::string& y = b != nullptr ? *b : empty;
  const size_t n = std::min(x.size(), y.size());
  const int c = std::memcmp(x.data(), y.data(), n);  // memcmp compares unsigned bytes
  return c != 0 ? c < 0 : x.size() < y.size();
}
}  // namespace

bool ReportTable::Less(const ReportRow* a, const ReportRow* b, const CKelvoReportColumn* column) {
  const SortKeys x = KeysOf(a, column);
  const SortKeys y = KeysOf(b, column);
  // An integer key decides as soon as either row has one: unset against 3 compares -1 < 3, so the
  // unset row comes first. Two equal set integers are a tie, and neither doubles nor text are
  // consulted.
  if (x.intKey != -1 || y.intKey != -1) return x.intKey < y.intKey;
  if (x.doubleKey != -1.0 || y.doubleKey != -1.0) return x.doubleKey < y.doubleKey;
  return TextLess(x.text, y.text);
}
