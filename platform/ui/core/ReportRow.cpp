/*
 * Keeps a row's owned cells in a vector sorted by column address, so single look-ups are binary
 * searches. Apart from PeekCell, look-ups and writes first run the table's refresher when the row
 * is stale, while deleting the cells just drops the stale mark.
 */
#include "ReportRow.h"

#include <algorithm>
#include <functional>

#include "ReportCell.h"
#include "ReportTable.h"

ReportRow::~ReportRow() { DeleteCells(); }

namespace {

// std::less orders pointers to unrelated objects, which a plain < does not guarantee.
bool ColumnBefore(const std::pair<const CKelvoReportColumn*, ReportCell*>& slot, const CKelvoReportColumn* column) {
  return std::less<const CKelvoReportColumn*>()(slot.first, column);
}

}  // namespace

void ReportRow::Refresh() const {
  // Cleared first: the refresher reads and writes the row's own cells.
  m_bStale = false;
  if (m_pTable != nullptr) m_pTable->RefreshRow(const_cast<ReportRow&>(*this));
}

ReportCell*& ReportRow::SlotOf(const CKelvoReportColumn* column) {
  auto it = std::lower_bound(m_cells.begin(), m_cells.end(), column, ColumnBefore);
  // The insert keeps the order but may move the vector's storage, so a returned reference holds
  // only until the next insert.
  if (it == m_cells.end() || it->first != column) it = m_cells.insert(it, Slot(column, nullptr));
  return it->second;
}

void ReportRow::SetCell(CKelvoReportColumn* column, ReportCell* cell) {
  // Must precede SlotOf: the refresher may add slots, which would invalidate the reference.
  BringUpToDate();
  ReportCell*& slot = SlotOf(column);
  // Storing the same cell again must not delete it.
  if (slot != cell) delete slot;
  slot = cell;
}

ReportCell* ReportRow::GetCell(CKelvoReportColumn* column) {
  BringUpToDate();
  return SlotOf(column);
}

ReportCell* ReportRow::FindCell(const CKelvoReportColumn* column) const {
  BringUpToDate();
  return PeekCell(column);
}

ReportCell* ReportRow::PeekCell(const CKelvoReportColumn* column) const {
  auto it = std::lower_bound(m_cells.begin(), m_cells.end(), column, ColumnBefore);
  return it != m_cells.end() && it->first == column ? it->second : nullptr;
}

void ReportRow::FindCells(const CKelvoReportColumn* const* columns, int count, ReportCell** cells) const {
  BringUpToDate();
  // The walk never steps back: with slots A < C, asking for C and then A would give null for A.
  auto slot = m_cells.begin();
  for (int i = 0; i < count; ++i) {
    while (slot != m_cells.end() && std::less<const CKelvoReportColumn*>()(slot->first, columns[i])) ++slot;
    cells[i] = slot != m_cells.end() && slot->first == columns[i] ? slot->second : nullptr;
  }
}

void ReportRow::DeleteCells() {
  m_bStale = false;
  for (auto& entry : m_cells) delete entry.second;
  m_cells.clear();
}

int ReportRow::GetIndex() const {
  if (m_pTable == nullptr) return -1;
  const int count = m_pTable->GetRowCount();
  // A linear search, so the cost grows with the table's row count.
  for (int i = 0; i < count; ++i) {
    if (m_pTable->GetRow(i) == this) return i;
  }
  return -1;
}

void ReportRow::SetBackColor(int32_t color) {
  // Refreshed first, so that cells the refresher adds are coloured too.
  BringUpToDate();
  for (auto& entry : m_cells) {
    if (entry.second != nullptr) entry.second->SetBackColor(color);
  }
}
