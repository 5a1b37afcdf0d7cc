/*
 * Builds heap-allocated instruments for tests, with the texts, class codes, tick, multiple and a
 * fixed expiry date filled in. The option builder starts from the futures builder and overwrites
 * what differs. The caller owns the returned object.
 */
#pragma once
// Instruments made the way the loaders make them.
#include <cstring>

#include "CommonHelpers.h"
#include "InstrumentInfo.h"

inline InstrumentInfo* MakeFutures(const char* id, const char* productId, const char* exchangeId,
                                   double tick = 1, int multiple = 10) {
  auto* instrument = new InstrumentInfo;
  CopyText(instrument->InstrumentID, id);
  CopyText(instrument->ProductID, productId);
  CopyText(instrument->ExchangeID, exchangeId);
  CopyText(instrument->InstrumentName, id);
  instrument->ProductClass = '1';
  instrument->InstrumentType = '1';
  instrument->OPDirect = '5';
  instrument->PriceTick = tick;
  instrument->VolumeMultiple = multiple;
  instrument->ExpireDate = 20240913;
  instrument->CompleteLoadedFields();
  return instrument;
}

inline InstrumentInfo* MakeOption(const char* id, const char* productId, const char* exchangeId,
                                  const char* underlyingId, char side, double strike) {
  // The tick becomes 0.5 and the multiple keeps its default of 10. CompleteLoadedFields has
  // already run when the option fields below are set.
  InstrumentInfo* instrument = MakeFutures(id, productId, exchangeId, 0.5);
  instrument->ProductClass = '2';
  instrument->InstrumentType = '2';
  instrument->OPDirect = side;
  instrument->StrikePrice = strike;
  CopyText(instrument->UnderlyingInstrID, underlyingId);
  return instrument;
}
