#pragma once
// One instrument's latest quote with its own lock. The quote is the first
// member, so a MarketInfo* read as a DepthMarketData* gives the quote (the
// account stores read the data manager's latest quotes that way).
//
// Once more than one thread can reach a record, its quote is written only
// through SetDepthMarketData and read only through GetDepthMarketData; a record
// not yet shared may be filled directly.
#include "DepthMarketData.h"
#include "Kelvo_Lock.h"

class MarketInfo {
 public:
  MarketInfo();
  MarketInfo(const MarketInfo&) = delete;
  MarketInfo& operator=(const MarketInfo&) = delete;

  // Copies the whole quote in under the lock; null leaves the record as it is.
  void SetDepthMarketData(const DepthMarketData* quote);
  // Copies the whole quote out under the lock.
  void GetDepthMarketData(DepthMarketData* out);

  DepthMarketData m_DepthMarketData;  // all zero at construction
  Kelvo_Lock m_Lock;                  // guards m_DepthMarketData, held for one copy only
};
