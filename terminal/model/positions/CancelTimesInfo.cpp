/*
 * Fills and copies the cancel-count record, whose character arrays start zeroed.
 */
#include "CancelTimesInfo.h"

#include <cstring>

#include "CommonHelpers.h"

CancelTimesInfo::CancelTimesInfo() : InstrumentID{}, CancelTimes(0), AccountID{} {}

CancelTimesInfo::CancelTimesInfo(const char* instrumentId, int cancelTimes)
    : InstrumentID{}, CancelTimes(cancelTimes), AccountID{} {
  CopyText(InstrumentID, instrumentId);
}

void CancelTimesInfo::CopyFrom(const CancelTimesInfo& other) {
  // memcpy needs separate buffers, so copying onto itself returns early.
  if (this == &other) return;
  // The whole array is copied, terminator included, so the text's length does not matter.
  std::memcpy(InstrumentID, other.InstrumentID, sizeof InstrumentID);
  CancelTimes = other.CancelTimes;
  std::memcpy(AccountID, other.AccountID, sizeof AccountID);
}
