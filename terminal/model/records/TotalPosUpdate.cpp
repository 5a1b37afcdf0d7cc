/*
 * Builds the three kinds of row message from the summary and one position. Each builder starts
 * from SideTotals, which reads the instrument's totals at the moment of the call, so the summary
 * must already hold the change. Added and changed rows then take the account's own figures through
 * AccountFigures.
 */
#include "TotalPosUpdate.h"

#include "PositionInfo.h"
#include "PositionSummary.h"

namespace {

std::unique_ptr<TotalPosUpdate> SideTotals(const PositionSummary& summary, const PositionInfo& position) {
  auto row = std::make_unique<TotalPosUpdate>();
  row->InstrumentID = position.InstrumentID;
  row->Direction = position.Direction;
  row->AccountID = position.AccountID;
  row->InstrumentVolume = summary.GetInstrumentVolume(position.InstrumentID, position.Direction);
  row->InstrumentMargin = summary.GetInstrumentMargin(position.InstrumentID, position.Direction);
  row->InstrumentMarketValue = summary.GetInstrumentMarketValue(position.InstrumentID, position.Direction);
  return row;
}

void AccountFigures(const PositionInfo& position, TotalPosUpdate& row) {
  row.AccountVolume = position.Volume;
  // Margin 1000 with HedgeMargin 500 gives an AccountMargin of 1500.
  row.AccountMargin = position.Margin + position.HedgeMargin;
  row.AccountMarketValue = position.MarketValue;
}

}  // namespace

std::unique_ptr<TotalPosUpdate> TotalPosUpdate::ForAddedRow(const PositionSummary& summary,
                                                            const PositionInfo& position, const char* accountName) {
  auto row = SideTotals(summary, position);
  // A null name is sent as an empty text.
  row->AccountName = accountName != nullptr ? accountName : "";
  AccountFigures(position, *row);
  return row;
}

std::unique_ptr<TotalPosUpdate> TotalPosUpdate::ForChangedRow(const PositionSummary& summary,
                                                              const PositionInfo& position) {
  auto row = SideTotals(summary, position);
  AccountFigures(position, *row);
  return row;
}

std::unique_ptr<TotalPosUpdate> TotalPosUpdate::ForRemovedRow(const PositionSummary& summary,
                                                              const PositionInfo& position) {
  // Skips AccountFigures, so volumes still standing in the position do not reach the receiver.
  return SideTotals(summary, position);
}
