// The cancel grid of the positions pane: the shown account's order-cancel
// counts, a group's summed per instrument, and the changed count of 1046.
#include <cstring>
#include <map>
#include <string>

#include "CAccountInfoView.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportPaintManager.h"
#include "CancelTimesInfo.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "VirtualAccount.h"

// Fills the grid of order-cancel counts for the shown account or group and updates it when a count
// changes. For one account each row owns a copied record and exposes it through its bookmark; a
// later change is matched against those records by instrument and account. For a group the counts
// are first summed per instrument, and the rows carry no record. A rebuild clears the table before
// it adds rows, and the pane is refreshed after them.
class CAccountInfoView::CancelRow : public ReportRow {
 public:
  // The bookmark is read from m_info, since info is already empty after the move.
  explicit CancelRow(std::unique_ptr<CancelTimesInfo> info) : m_info(std::move(info)) { SetBookmark(m_info.get()); }

 private:
  std::unique_ptr<CancelTimesInfo> m_info;
};

// Gives null for a missing row and for a group's total, whose row was built without a record.
CancelTimesInfo* CAccountInfoView::CancelTimesOf(const ReportRow* row) {
  return row != nullptr ? static_cast<CancelTimesInfo*>(row->GetBookmark()) : nullptr;
}

void CAccountInfoView::ClearCancelRows() { GetCancelTable()->Clear(); }

void CAccountInfoView::AddCancelRow(std::unique_ptr<CancelTimesInfo> info, const char* instrumentId, int count) {
  auto* row = new CancelRow(std::move(info));
  for (CKelvoReportColumn* column : {m_pCancelInstrument, m_pCancelCount})
    if (column != nullptr) row->SetCell(column, new ReportCell());
  if (ReportCell* cell = row->FindCell(m_pCancelInstrument)) cell->SetText(instrumentId);
  if (ReportCell* cell = row->FindCell(m_pCancelCount)) cell->SetText(std::to_string(count));
  GetCancelTable()->AddRow(row);
}

template <typename Account>
void CAccountInfoView::RebuildCancelTimes(const Account& account, bool operation) {
  ClearCancelRows();
  for (int i = 0; i < account.GetCancelTimesCount(); ++i) {
    const CancelTimesInfo* info = account.GetCancelTimesAt(i);
    if (info == nullptr) continue;
    // The row gets its own copy, so it does not depend on the account keeping its record.
    auto copy = std::make_unique<CancelTimesInfo>();
    copy->CopyFrom(*info);
    AddCancelRow(std::move(copy), info->GetInstrumentId(), info->GetCancelTimes());
  }
  if (operation) ApplyStoredRowHeight();
  m_cancelPane.Refresh();
}

// The template is defined in this source file, so these two instantiations are what other files
// link against; another account type needs its own line.
template void CAccountInfoView::RebuildCancelTimes(const VirtualAccount& account, bool operation);
template void CAccountInfoView::RebuildCancelTimes(const RealAccount& account, bool operation);

void CAccountInfoView::RebuildGroupCancelTimes() {
  ClearCancelRows();
  if (m_pShownGroup == nullptr) return;
  // By instrument id, byte-wise ascending.
  std::map<std::string, int> totals;
  for (const RealAccount* member : m_pShownGroup->m_vecMembers) {
    if (member == nullptr) continue;
    // Members with 3 and 4 cancels of one instrument give a single row of 7; the map starts a new
    // id at 0.
    for (int i = 0; i < member->GetCancelTimesCount(); ++i)
      if (const CancelTimesInfo* info = member->GetCancelTimesAt(i))
        totals[info->GetInstrumentId()] += info->GetCancelTimes();
  }
  for (const auto& [instrumentId, count] : totals) AddCancelRow(nullptr, instrumentId.c_str(), count);
  // A group without counts shows the empty grid, not the last subject's rows.
  m_cancelPane.Refresh();
}

void CAccountInfoView::OnCancelTimesChanged(std::unique_ptr<CancelTimesInfo> info) {
  if (info == nullptr) return;
  ReportTable* table = GetCancelTable();
  ReportRow* found = nullptr;
  for (int i = 0; i < table->GetRowCount() && found == nullptr; ++i) {
    const CancelTimesInfo* shown = CancelTimesOf(table->GetRow(i));
    if (shown != nullptr && std::strcmp(shown->InstrumentID, info->InstrumentID) == 0 &&
        std::strcmp(shown->AccountID, info->AccountID) == 0)
      found = table->GetRow(i);
  }
  if (found != nullptr) {
    // Copied into the existing record in place, so the row's bookmark stays valid.
    CancelTimesOf(found)->CopyFrom(*info);
    if (ReportCell* cell = found->FindCell(m_pCancelCount)) cell->SetText(std::to_string(info->GetCancelTimes()));
  } else {
    auto copy = std::make_unique<CancelTimesInfo>();
    copy->CopyFrom(*info);
    AddCancelRow(std::move(copy), info->GetInstrumentId(), info->GetCancelTimes());
    m_cancelPane.Refresh();
  }
  m_cancelGrid.RedrawControl();
}

void CAccountInfoView::ApplyStoredRowHeight() {
  const int rowHeight = m_cancelPane.GetLayout().GetRowHeight();
  if (rowHeight != 0) m_positionsGrid.GetPaintManager()->SetRowHeight(rowHeight);
}
