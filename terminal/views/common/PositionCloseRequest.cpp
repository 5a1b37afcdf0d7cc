/*
 * Tells which exchanges split closes by lot age, and fills the forced-close order for a position.
 */
#include "PositionCloseRequest.h"

#include <strings.h>

#include <cstring>

#include "CommonHelpers.h"
#include "PositionInfo.h"

bool SplitsCloses(const char* exchangeId) {
  return std::strcmp(exchangeId, "SHFE") == 0 || std::strcmp(exchangeId, "INE") == 0;
}

bool SplitsClosesIgnoringCase(const char* exchangeId) {
  return strcasecmp(exchangeId, "SHFE") == 0 || strcasecmp(exchangeId, "INE") == 0;
}

ClosePositionField PositionCloseRequest(const PositionInfo& position, const char* brokerId, int volume, char offset,
                                        char hedgeFlag) {
  ClosePositionField order;
  // Clears the whole record first, so a field not set below goes out as zero.
  std::memset(&order, 0, sizeof order);
  CopyText(order.AccountID, position.AccountID);
  CopyText(order.SecondAccountID, brokerId);
  CopyText(order.InstrumentID, position.InstrumentID);
  // Closing takes the other side: the order's direction is the opposite of the position's.
  order.Direction = OppositeDirection(position.Direction);
  order.Volume = volume;
  order.Price = 0;
  order.CombOffsetFlag = offset;
  order.HedgeFlag = hedgeFlag;
  return order;
}
