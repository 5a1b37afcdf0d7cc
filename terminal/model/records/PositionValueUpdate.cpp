/*
 * Copies figures out of a position into a separate record, so the receiver needs no access to the
 * position itself. The full variant builds on the smaller one, which also sets the identifying
 * fields.
 */
#include "PositionValueUpdate.h"

#include "PositionInfo.h"

std::unique_ptr<PositionValueUpdate> PositionValueUpdate::WithAllValues(const PositionInfo& position) {
  // Account, instrument, direction and both underlying values are already set after this call; a
  // new identifying field belongs there to reach both messages.
  auto update = WithUnderlyingValues(position);
  update->PositionProfit = position.PositionProfit;
  update->FloatProfit = position.FloatProfit;
  update->HedgePositionProfit = position.HedgePositionProfit;
  update->HedgeFloatProfit = position.HedgeFloatProfit;
  update->MarketValue = position.MarketValue;
  update->HedgeMarketValue = position.HedgeMarketValue;
  return update;
}

std::unique_ptr<PositionValueUpdate> PositionValueUpdate::WithUnderlyingValues(const PositionInfo& position) {
  auto update = std::make_unique<PositionValueUpdate>();
  update->AccountID = position.AccountID;
  update->InstrumentID = position.InstrumentID;
  update->Direction = position.Direction;
  update->UnderlyingValue = position.UnderlyingValue;
  update->HedgeUnderlyingValue = position.HedgeUnderlyingValue;
  return update;
}
