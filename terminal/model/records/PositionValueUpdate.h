#pragma once
// New profit and value figures of one position of the account that the
// account-detail view shows, posted by the data manager; the receiver owns it.
// Message 1203 carries all eight figures, message 1243 only the two
// underlying values (the others 0).
#include <memory>

#include "Kelvo_String.h"

class PositionInfo;

struct PositionValueUpdate {
  Kelvo_String AccountID;
  Kelvo_String InstrumentID;
  char Direction = 0;
  double PositionProfit = 0;
  double FloatProfit = 0;
  double HedgePositionProfit = 0;
  double HedgeFloatProfit = 0;
  double MarketValue = 0;
  double HedgeMarketValue = 0;
  double UnderlyingValue = 0;
  double HedgeUnderlyingValue = 0;

  // Message 1203.
  static std::unique_ptr<PositionValueUpdate> WithAllValues(const PositionInfo& position);
  // Message 1243.
  static std::unique_ptr<PositionValueUpdate> WithUnderlyingValues(const PositionInfo& position);
};
