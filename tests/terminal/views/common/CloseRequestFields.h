#pragma once
// The named fields of a close request (ClosePositionField, 88 bytes) with
// every other byte 0: a request that equals its own fields carries nothing
// beside them.
#include <cstring>

#include "KVMonitorTradingRecords.h"

inline ClosePositionField CloseRequestFields(const ClosePositionField& close) {
  ClosePositionField fields;
  std::memset(&fields, 0, sizeof fields);
  std::memcpy(fields.AccountID, close.AccountID, strnlen(close.AccountID, sizeof close.AccountID - 1));
  std::memcpy(fields.SecondAccountID, close.SecondAccountID,
              strnlen(close.SecondAccountID, sizeof close.SecondAccountID - 1));
  std::memcpy(fields.InstrumentID, close.InstrumentID, strnlen(close.InstrumentID, sizeof close.InstrumentID - 1));
  fields.Direction = close.Direction;
  fields.Volume = close.Volume;
  fields.Price = close.Price;
  fields.CombOffsetFlag = close.CombOffsetFlag;
  fields.HedgeFlag = close.HedgeFlag;
  return fields;
}

inline bool HasOnlyItsFields(const ClosePositionField& close) {
  const ClosePositionField fields = CloseRequestFields(close);
  return std::memcmp(&close, &fields, sizeof close) == 0;
}
