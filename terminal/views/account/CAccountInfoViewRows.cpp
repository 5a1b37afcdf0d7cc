// The rows of the positions grid: made anew for an operation account from
// the risk engine's snapshot, for a fund account from the store (revalued
// from the market view first), and for a product group from its members'
// positions summed per instrument and direction.
#include <cstring>

#include "CAccountInfoView.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportPaintManager.h"
#include "CMarketInfoView.h"
#include "MainFrameServices.h"
#include "PositionInfo.h"
#include "PositionSnapshot.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "VirtualAccount.h"

// Each grid row owns the position it shows, and the bookmark carries the bare pointer to it.
// PositionOf reads that pointer back, so it may be used only as long as the row lives.
class CAccountInfoView::PositionRow : public ReportRow {
 public:
  // The parameter is already empty once it has been moved from, so the bookmark has to be taken
  // from m_position.
  explicit PositionRow(std::unique_ptr<PositionInfo> position) : m_position(std::move(position)) {
    SetBookmark(m_position.get());
  }

 private:
  std::unique_ptr<PositionInfo> m_position;
};

// The cast is unchecked: it holds only for rows whose bookmark is a PositionInfo, as PositionRow
// sets it. A null row gives null, so a failed look-up can be passed straight in.
PositionInfo* CAccountInfoView::PositionOf(const ReportRow* row) {
  return row != nullptr ? static_cast<PositionInfo*>(row->GetBookmark()) : nullptr;
}

// The key must be built just as AddPositionRow and RemovePositionRow build it, or a shown row is
// not found. Callers take null to mean that the instrument has no row in that direction.
ReportRow* CAccountInfoView::FindPositionRow(const char* instrumentId, char direction) const {
  return m_rowIndex.FindFirst(PositionRowKey(instrumentId, direction).c_str());
}

// A function supplied in the context wins over the market view. With neither, the result is an
// empty function, which has to be tested before it is called. The lambda holds the view's bare
// pointer, so it must not outlive the view.
std::function<MarketRow*(const char*)> CAccountInfoView::MarketRows() const {
  if (m_ctx.marketRows) return m_ctx.marketRows;
  CMarketInfoView* market = GetFrame() != nullptr ? GetFrame()->GetMarketView() : nullptr;
  if (market == nullptr) return nullptr;
  return [market](const char* instrumentId) { return market->GetMarketRow(instrumentId); };
}

PositionCellInputs CAccountInfoView::CellInputs() const {
  PositionCellInputs inputs;
  inputs.instruments = m_ctx.instruments;
  inputs.publicData = m_ctx.publicData;
  inputs.marketRow = MarketRows();
  inputs.hedgeOnly = m_bHedgeOnly;
  inputs.textColor = m_positionsGrid.GetPaintManager()->m_clrWindowText;
  inputs.log = m_ctx.log;
  // An operation account is tested first, then a fund, then a group. Whoever sets one of the three
  // pointers must therefore null the others, or a leftover one decides the equity used for every
  // row.
  if (m_pShownVirtual != nullptr) {
    inputs.subject = PositionSubject::Operation;
    inputs.dynamicEquity = m_pShownVirtual->DanimicProfit;
    inputs.marketValueEquity = m_pShownVirtual->marketValueEquity;
  } else if (m_pShownReal != nullptr) {
    inputs.subject = PositionSubject::Fund;
    inputs.dynamicEquity = m_pShownReal->dinamicProfit;
    inputs.marketValueEquity = m_pShownReal->marketValueEquity;
  } else if (m_pShownGroup != nullptr) {
    inputs.subject = PositionSubject::Group;
    // A group's dynamic equity is summed here from its members, so 100 and 250 add 350, while its
    // market value equity is read ready-made from the group.
    for (const RealAccount* member : m_pShownGroup->m_vecMembers)
      if (member != nullptr) inputs.dynamicEquity += member->dinamicProfit;
    inputs.marketValueEquity = m_pShownGroup->m_dMarketValueEquity;
  }
  return inputs;
}

// Collects the inputs anew at each call, which suits a single row; the rebuild loops collect them
// once and call WritePositionCells themselves.
bool CAccountInfoView::FillPositionRow(ReportRow& row, const PositionInfo& position) {
  return WritePositionCells(row, m_columns, position, CellInputs());
}

// The close row and the index both hold bare row pointers, so they are emptied together with the
// rows; otherwise a later look-up could return a row that is gone.
void CAccountInfoView::ClearPositionRows() {
  m_pCloseRow = nullptr;
  m_rowIndex.Clear();
  m_positionsPane.ClearRows();
}

void CAccountInfoView::AddPositionRow(ReportRow* row, const PositionInfo& shown) {
  GetPositionsTable()->AddRow(row);
  m_rowIndex.InsertFirst(PositionRowKey(shown.InstrumentID, shown.Direction).c_str(), row);
}

// The row gets a copy of its own, so the caller's position may change or go away afterwards. The
// cells are still unwritten on return: the caller fills them.
ReportRow* CAccountInfoView::AddPositionCopy(const PositionInfo& position) {
  auto copy = std::make_unique<PositionInfo>();
  copy->CopyFrom(position);
  auto* row = new PositionRow(std::move(copy));
  AddPositionRow(row, position);
  return row;
}

void CAccountInfoView::ShowRebuiltRows() {
  ReportTable* table = GetPositionsTable();
  if (m_pSortColumn != nullptr) {
    table->Sort(m_pSortColumn);
    table->SetAscending(m_bSortAscending);
  }
  m_positionsPane.Refresh();
}

// Without a snapshot it returns before clearing, so the rows on show stay.
void CAccountInfoView::RebuildOperationPositions() {
  if (m_snapshot == nullptr) return;
  ClearPositionRows();
  const PositionCellInputs inputs = CellInputs();
  for (const auto& held : m_snapshot->Positions) {
    if (held == nullptr || !PassesHedgeFilter(*held, m_bHedgeOnly)) continue;
    // The hedge figures are worked out on the copy, which leaves the snapshot as it was received.
    auto copy = std::make_unique<PositionInfo>();
    copy->CopyFrom(*held);
    CalcHedgeProfitByDay(*copy, inputs);
    CalcHedgeProfitByTrade(*copy, inputs);
    CalcHedgeMarketValue(*copy, inputs);
    // Taken before the move: the position stays at its address when the row takes it over, whereas
    // copy is null from then on.
    const PositionInfo& shown = *copy;
    auto* row = new PositionRow(std::move(copy));
    WritePositionCells(*row, m_columns, shown, inputs);
    AddPositionRow(row, shown);
  }
  ApplyStoredRowHeight();
  RequestRedraw();
  ShowRebuiltRows();
}

void CAccountInfoView::RebuildFundPositions() {
  ClearPositionRows();
  if (m_pShownReal == nullptr) return;
  const PositionCellInputs inputs = CellInputs();
  // An unknown instrument's row shows its 合约ID only, and the rows after it still come.
  for (const auto& held : m_pShownReal->GetPositions()) {
    // This is the store's own position, not a copy. The hedge figures and the revaluation are
    // written into it, and FillFundTotals later sums these same positions.
    PositionInfo& position = *held.second;
    if (!PassesHedgeFilter(position, m_bHedgeOnly)) continue;
    CalcHedgeProfitByDay(position, inputs);
    CalcHedgeProfitByTrade(position, inputs);
    CalcHedgeMarketValue(position, inputs);
    // Has to come before the copy is made, or the row would show the values from before this
    // revaluation.
    RevaluePosition(position, inputs);
    auto copy = std::make_unique<PositionInfo>();
    copy->CopyFrom(position);
    const PositionInfo& shown = *copy;
    auto* row = new PositionRow(std::move(copy));
    WritePositionCells(*row, m_columns, shown, inputs);
    AddPositionRow(row, shown);
  }
  FillFundTotals();
  ShowRebuiltRows();
}

void CAccountInfoView::RebuildGroupPositions() {
  ClearPositionRows();
  if (m_pShownGroup == nullptr) return;
  const PositionCellInputs inputs = CellInputs();
  // The aggregates belong to this temporary list. Those that pass the filter are moved into their
  // rows, and the others go with the list when the loop ends.
  for (auto& aggregate : AggregateGroupPositions(m_pShownGroup->m_vecMembers)) {
    if (!PassesHedgeFilter(*aggregate, m_bHedgeOnly)) continue;
    // The row keeps the whole aggregate, so that the total row sums what the rows show.
    const PositionInfo& shown = *aggregate;
    auto* row = new PositionRow(std::move(aggregate));
    WritePositionCells(*row, m_columns, shown, inputs);
    AddPositionRow(row, shown);
  }
  // The total row shows the group's sums, not the last subject's.
  RequestRedraw();
  ShowRebuiltRows();
}
