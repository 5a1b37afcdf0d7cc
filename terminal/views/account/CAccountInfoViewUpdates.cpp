// The positions grid kept current one row at a time: the risk engine's
// position copies and value records of the shown account, the fund-account
// pane's and store's revaluations on quotes, the market view's throttled
// quotes for the open-interest cells, a group's quotes that sum the quoted
// instrument again; and the total row.
#include <algorithm>
#include <cstring>

#include "CAccountInfoView.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRows.h"
#include "DepthMarketData.h"
#include "PositionInfo.h"
#include "PositionSnapshot.h"
#include "PositionValueUpdate.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "RecordText.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "VirtualAccount.h"

namespace {

using C = PositionColumns;

// What a value record rewrites.
constexpr PositionCellSet kValueCells =
    PositionCell(C::PositionProfit) | PositionCell(C::FloatProfit) | PositionCell(C::FloatProfitRatio) |
    PositionCell(C::MarketValue) | PositionCell(C::ExposureValue) | PositionCell(C::DeltaValue) |
    PositionCell(C::Delta) | PositionCell(C::Gamma) | PositionCell(C::Theta) | PositionCell(C::Vega) |
    PositionCell(C::MarginEquityRatio);
// A group's record carries its profits alone.
constexpr PositionCellSet kGroupProfitCells =
    PositionCell(C::PositionProfit) | PositionCell(C::FloatProfit) | PositionCell(C::FloatProfitRatio);
// A fund account's position revalued on a quote.
constexpr PositionCellSet kRevaluedCells = kValueCells | PositionCell(C::SpecVolume) |
                                           PositionCell(C::HedgeVolume) | PositionCell(C::MarginRatio) |
                                           PositionCell(C::Cost);
// New underlying values.
constexpr PositionCellSet kUnderlyingCells = PositionCell(C::DeltaValue) | PositionCell(C::Delta) |
                                             PositionCell(C::Gamma) | PositionCell(C::Theta) |
                                             PositionCell(C::Vega);

// Rows are keyed by instrument and direction, but a quote names only the instrument, so the quote
// handlers look up both characters.
constexpr char kDirections[] = {'0', '1'};
// An open interest below this writes nothing.
constexpr double kLeastOpenInterest = 0.00001;

// A column that is missing from the layout is null and counts as hidden.
bool IsShown(const CKelvoReportColumn* column) { return column != nullptr && column->IsVisible(); }

// The four profits of a value record or a revalued position.
template <typename Source>
void CopyProfits(PositionInfo& into, const Source& from) {
  into.PositionProfit = from.PositionProfit;
  into.FloatProfit = from.FloatProfit;
  into.HedgePositionProfit = from.HedgePositionProfit;
  into.HedgeFloatProfit = from.HedgeFloatProfit;
}

}  // namespace

// ---- helpers of the row updates ----

int CAccountInfoView::DisplayIndexOf(const ReportRow* row) const {
  // The table getter is not const, hence the cast; the search itself only reads.
  ReportTable* table = const_cast<CAccountInfoView*>(this)->GetPositionsTable();
  // Walks the table from the top, so the cost grows with the number of rows. A null row, or one no
  // longer in the table, gives -1, which FocusRow and RepaintRow both ignore.
  for (int i = 0; i < table->GetRowCount(); ++i)
    if (table->GetRow(i) == row) return i;
  return -1;
}

// An index outside the grid's rows is ignored, so the remembered selection may be passed in even
// after the grid has become shorter.
void CAccountInfoView::FocusRow(int index) {
  CKelvoReportRows* rows = m_positionsGrid.GetRows();
  if (index >= 0 && index < rows->GetCount()) m_positionsGrid.SetFocusedRow(rows->GetAt(index));
}

// The index found in the table is used on the grid's display rows, so both must be in the same
// order for the right line to be repainted.
void CAccountInfoView::RepaintRow(const ReportRow* row) {
  const int index = DisplayIndexOf(row);
  CKelvoReportRows* rows = m_positionsGrid.GetRows();
  if (index >= 0 && index < rows->GetCount()) m_positionsGrid.RedrawRow(rows->GetAt(index));
}

// The key is read from the row's own position, so the index entry must go first: after RemoveRow
// that position can no longer be relied on. Callers still have to drop m_pCloseRow themselves.
void CAccountInfoView::RemovePositionRow(ReportRow* row) {
  const PositionInfo* position = PositionOf(row);
  if (position != nullptr) m_rowIndex.Remove(PositionRowKey(position->InstrumentID, position->Direction).c_str());
  GetPositionsTable()->RemoveRow(row);
}

// ---- position copies ----

void CAccountInfoView::OnPositionChanged(std::unique_ptr<PositionInfo> position) {
  if (position == nullptr) return;
  // The account id decides the path. With a group on show neither test holds, so the copy is
  // dropped; group rows follow OnReciveRealPositionsUpdated and the quotes.
  if (m_pShownVirtual != nullptr && m_pShownVirtual->accountId == position->AccountID)
    OnOperationPositionChanged(*position);
  else if (m_pShownReal != nullptr && m_pShownReal->accountId == position->AccountID)
    OnFundPositionChanged(*position);
  else
    return;
  RequestRedraw();
}

// Updates the row's copy and the snapshot before any cell is written. Both must change: the row is
// what the grid shows now, and the snapshot is what RebuildOperationPositions would make the rows
// from later.
void CAccountInfoView::OnOperationPositionChanged(const PositionInfo& position) {
  ReportRow* row = FindPositionRow(position.InstrumentID, position.Direction);
  if (row != nullptr) PositionOf(row)->CopyFrom(position);
  // Until the account's first answer arrives there is no snapshot, and only the row is kept. A
  // position the snapshot does not know yet is added, even if the hedge filter keeps it off the
  // grid.
  if (m_snapshot != nullptr) {
    if (PositionInfo* held = m_snapshot->Find(position.InstrumentID, position.Direction))
      held->CopyFrom(position);
    else
      m_snapshot->AddCopy(position);
  }
  // A row that exists is rewritten in place; a new one is made only if the position passes the
  // hedge filter.
  if (row != nullptr) {
    FillPositionRow(*row, *PositionOf(row));
    m_positionsGrid.RedrawControl();
  } else if (PassesHedgeFilter(position, m_bHedgeOnly)) {
    // AddPositionCopy leaves the cells unwritten, so they are filled from the row's own copy
    // before the pane is refreshed.
    ReportRow* added = AddPositionCopy(position);
    FillPositionRow(*added, *PositionOf(added));
    m_positionsPane.Refresh();
  }
  RegisterOperationInstruments();
  // Puts the focus back on the remembered index, whether the row was rewritten or added.
  FocusRow(m_nSelectedRow);
}

// Unlike the operation account's path this one keeps no snapshot, since a fund account's rows are
// rebuilt from the store. A position without lots also takes its row away here, while the
// operation path leaves that to OnPositionRemoved.
void CAccountInfoView::OnFundPositionChanged(const PositionInfo& position) {
  ReportRow* row = FindPositionRow(position.InstrumentID, position.Direction);
  if (row != nullptr) {
    PositionInfo* copy = PositionOf(row);
    copy->CopyFrom(position);
    // Tested after the copy is updated, so it is the new volume that counts: going from 3 lots to
    // 0 removes the row and going from 3 to 1 rewrites it.
    if (copy->Volume == 0) {
      // The close row must be forgotten before the row is removed, or the pointer would be left
      // without its row.
      if (row == m_pCloseRow) m_pCloseRow = nullptr;
      RemovePositionRow(row);
      m_positionsPane.Refresh();
      return;
    }
  } else {
    if (!PassesHedgeFilter(position, m_bHedgeOnly)) return;
    row = AddPositionCopy(position);
    m_positionsPane.Refresh();
  }
  // An unknown instrument's row keeps its 合约ID alone.
  if (!FillPositionRow(*row, *PositionOf(row))) return;
  FocusRow(m_nSelectedRow);
  m_positionsGrid.RedrawControl();
}

void CAccountInfoView::OnPositionRemoved(std::unique_ptr<PositionInfo> position) {
  if (position == nullptr) return;
  // Only the operation account or the fund account on show is concerned; a group's rows are not
  // removed one by one here.
  const bool shown = (m_pShownVirtual != nullptr && m_pShownVirtual->accountId == position->AccountID) ||
                     (m_pShownReal != nullptr && m_pShownReal->accountId == position->AccountID);
  if (!shown) return;
  ReportRow* row = FindPositionRow(position->InstrumentID, position->Direction);
  bool firstFocused = false;
  if (row != nullptr) {
    // The close edits were filled for this row, so they are emptied along with the pointer to it.
    if (row == m_pCloseRow) {
      m_pCloseRow = nullptr;
      EmptyCloseEdits();
    }
    // Has to be asked while the row is still in the table, as DisplayIndexOf gives -1 after the
    // removal.
    if (DisplayIndexOf(row) == m_nSelectedRow) {
      FocusRow(0);
      firstFocused = true;
    }
    RemovePositionRow(row);
    m_positionsPane.Refresh();
  }
  // By now row serves only as a sign that one was found; it must not be dereferenced after
  // RemovePositionRow. When none was found the index is 0 and the focus stays where it is.
  const int index = row != nullptr ? m_nSelectedRow : 0;
  if (!firstFocused && index > 0 && GetPositionsTable()->GetRowCount() > 0) FocusRow(index);
  RequestRedraw();
  if (m_snapshot != nullptr) {
    auto& held = m_snapshot->Positions;
    // Left in the snapshot, the position would come back with the next rebuild. This is done even
    // when no row was found, since the hedge filter may have kept the position off the grid.
    const auto found = std::find_if(held.begin(), held.end(), [&](const std::unique_ptr<PositionInfo>& copy) {
      return copy != nullptr && copy->Direction == position->Direction &&
             std::strcmp(copy->InstrumentID, position->InstrumentID) == 0 &&
             std::strcmp(copy->AccountID, position->AccountID) == 0;
    });
    if (found != held.end()) held.erase(found);
  }
}

// ---- value records ----

void CAccountInfoView::OnPositionValueUpdate(std::unique_ptr<PositionValueUpdate> update) {
  if (update == nullptr) return;
  // One handler serves all three subjects, told apart by the record's account id, which holds the
  // group's name in a record meant for a group.
  if (m_pShownVirtual != nullptr && m_pShownVirtual->accountId == update->AccountID) {
    ApplyPositionValues(*update, m_pShownVirtual->DanimicProfit, m_pShownVirtual->marketValueEquity);
    RequestRedraw();
  } else if (m_pShownReal != nullptr && m_pShownReal->accountId == update->AccountID) {
    ApplyPositionValues(*update, m_pShownReal->dinamicProfit, m_pShownReal->marketValueEquity);
    RequestRedraw();
  } else if (m_pShownGroup != nullptr && m_pShownGroup->m_strGroupName == update->AccountID) {
    // The members' records carry the members' ids and go by.
    const PositionCellInputs inputs = CellInputs();
    ApplyPositionValues(*update, inputs.dynamicEquity, inputs.marketValueEquity);
  }
}

// The caller passes the equity of the subject it matched, and these two figures replace those
// CellInputs collected. A record for an instrument without a row is dropped.
void CAccountInfoView::ApplyPositionValues(const PositionValueUpdate& update, double dynamicEquity,
                                           double marketValueEquity) {
  ReportRow* row = FindPositionRow(update.InstrumentID.c_str(), update.Direction);
  if (row == nullptr) return;
  PositionInfo& copy = *PositionOf(row);
  // The profits go into the row's copy and not just into the cells, because RefreshTotals sums the
  // copies.
  CopyProfits(copy, update);
  PositionCellInputs inputs = CellInputs();
  inputs.dynamicEquity = dynamicEquity;
  inputs.marketValueEquity = marketValueEquity;
  if (m_pShownGroup != nullptr) {
    // A group's record has no values (0): the row keeps its own.
    WritePositionCells(*row, m_columns, copy, inputs, kGroupProfitCells);
    return;
  }
  // The market values are kept in the copy like the profits, whereas the underlying values below
  // reach only the temporary position used for writing the cells.
  copy.MarketValue = update.MarketValue;
  copy.HedgeMarketValue = update.HedgeMarketValue;
  // 持仓Delta市值 from the record's underlying values; the copy keeps its own.
  PositionInfo shown;
  shown.CopyFrom(copy);
  shown.UnderlyingValue = update.UnderlyingValue;
  shown.HedgeUnderlyingValue = update.HedgeUnderlyingValue;
  // Only the cells in kValueCells are rewritten; the others, such as the volumes, keep what the
  // last position copy gave them.
  WritePositionCells(*row, m_columns, shown, inputs, kValueCells);
}

void CAccountInfoView::OnPositionUnderlyingUpdate(std::unique_ptr<PositionValueUpdate> update) {
  // Takes records for the operation account on show only; a fund account's underlying values come
  // through UpdatePositionRow.
  if (update == nullptr || m_pShownVirtual == nullptr || m_pShownVirtual->accountId != update->AccountID) return;
  ReportRow* row = FindPositionRow(update->InstrumentID.c_str(), update->Direction);
  if (row == nullptr) return;
  PositionInfo& copy = *PositionOf(row);
  // Here the underlying values do stay in the copy, unlike in ApplyPositionValues, so a later full
  // rewrite of the row uses them.
  copy.UnderlyingValue = update->UnderlyingValue;
  copy.HedgeUnderlyingValue = update->HedgeUnderlyingValue;
  WritePositionCells(*row, m_columns, copy, CellInputs(), kUnderlyingCells);
  RequestRedraw();
}

// ---- a fund account's quotes ----

void CAccountInfoView::OnRealPositionChanged(PositionInfo* position) {
  if (position != nullptr) UpdatePositionRow(*position);
}

// The row is found by instrument and direction alone, without comparing accounts, so the position
// has to be one of the shown fund account's.
void CAccountInfoView::UpdatePositionRow(const PositionInfo& position) {
  if (m_pShownReal == nullptr) return;
  ReportRow* row = FindPositionRow(position.InstrumentID, position.Direction);
  if (row == nullptr) return;
  PositionInfo& copy = *PositionOf(row);
  // Just the values and profits are taken over. Volumes and prices in the copy change through
  // OnFundPositionChanged, which copies the whole position and can remove the row.
  copy.MarketValue = position.MarketValue;
  copy.HedgeMarketValue = position.HedgeMarketValue;
  copy.UnderlyingValue = position.UnderlyingValue;
  copy.HedgeUnderlyingValue = position.HedgeUnderlyingValue;
  CopyProfits(copy, position);
  const PositionCellInputs inputs = CellInputs();
  if (m_bHedgeOnly) {
    // The cells show the hedge part valued from the market view; the copy
    // keeps the same figures, so the totals sum what the rows show.
    CalcHedgeProfitByDay(copy, inputs);
    CalcHedgeProfitByTrade(copy, inputs);
    CalcHedgeMarketValue(copy, inputs);
  }
  WritePositionCells(*row, m_columns, copy, inputs, kRevaluedCells);
}

// ---- quotes ----

void CAccountInfoView::OnRtnMarketData(std::unique_ptr<DepthMarketData> quote) {
  if (quote == nullptr || quote->OpenInterest < kLeastOpenInterest) return;
  // The set is put together once for both directions and names only visible columns, so a hidden
  // cell is not written on each quote.
  PositionCellSet cells = 0;
  if (IsShown(m_columns[C::OpenInterest])) cells |= PositionCell(C::OpenInterest);
  if (IsShown(m_columns[C::OpenInterestShare])) cells |= PositionCell(C::OpenInterestShare);
  const std::string id = RecordText(quote->InstrumentID);
  for (char direction : kDirections) {
    ReportRow* row = FindPositionRow(id.c_str(), direction);
    if (row == nullptr) continue;
    WriteQuotedOpenInterest(*row, m_columns, *PositionOf(row), quote->OpenInterest, false, cells);
    // Repaints the one line that changed instead of the whole grid; at most two lines are
    // repainted per quote.
    RepaintRow(row);
  }
}

void CAccountInfoView::OnAccountInfoQuote(std::unique_ptr<DepthMarketData> quote) {
  // A quote matters here only while a group is shown, since its rows are sums that no single
  // position copy carries.
  if (quote == nullptr || m_pShownGroup == nullptr) return;
  const std::string id = RecordText(quote->InstrumentID);
  const PositionCellInputs inputs = CellInputs();
  const bool ratioShown = IsShown(m_columns[C::FloatProfitRatio]);
  // Only the quoted instrument's two aggregates can change.
  for (char direction : kDirections) {
    ReportRow* row = FindPositionRow(id.c_str(), direction);
    if (row == nullptr) continue;
    // The members are summed again for this instrument and direction. Null means there is no
    // aggregate to show, and the row keeps its last figures.
    std::unique_ptr<PositionInfo> aggregate = AggregateGroupPosition(m_pShownGroup->m_vecMembers, id.c_str(), direction);
    if (aggregate == nullptr) continue;
    // The row's copy takes the new sums too, so that the total row agrees with the cells written
    // next.
    PositionOf(row)->CopyFrom(*aggregate);
    WriteGroupQuoteCells(*row, m_columns, *aggregate, inputs, quote->OpenInterest, ratioShown);
  }
  m_positionsGrid.RedrawControl();
  RequestRedraw();
}

// ---- the total row ----

void CAccountInfoView::RefreshTotals() {
  // Sums the copies held by the rows, so the total covers what the grid shows; a position the
  // hedge filter left out has no row and is not counted. Without a total record only the redraw
  // takes place.
  CKelvoReportRecord* total = GetTotalRecord();
  if (total != nullptr) {
    const PositionCellInputs inputs = CellInputs();
    PositionTotals totals;
    ReportTable* table = GetPositionsTable();
    for (int i = 0; i < table->GetRowCount(); ++i)
      if (PositionInfo* position = PositionOf(table->GetRow(i))) AddToPositionTotals(totals, *position, inputs);
    WritePositionTotals(*total, m_columns, totals, inputs, false);
  }
  m_positionsGrid.RedrawControl();
}

// Sums the store's positions rather than the row copies, so it does not depend on the table.
// RebuildFundPositions calls it after its loop, once the positions that passed the filter have
// been revalued.
void CAccountInfoView::FillFundTotals() {
  CKelvoReportRecord* total = GetTotalRecord();
  if (total == nullptr || m_pShownReal == nullptr) return;
  const PositionCellInputs inputs = CellInputs();
  PositionTotals totals;
  for (const auto& held : m_pShownReal->GetPositions()) AddToPositionTotals(totals, *held.second, inputs);
  WritePositionTotals(*total, m_columns, totals, inputs, true);
  m_positionsGrid.RedrawControl();
}
