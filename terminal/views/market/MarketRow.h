#pragma once
// The market view's record of one instrument: its prices copied from the
// latest quote, the volumes the grid derives from two quotes, and the whole
// latest quote. Other windows read it through CMarketInfoView::GetMarketRow
// on the user-interface thread.
#include <cstdint>
#include <string>

#include "DepthMarketData.h"

class InstrumentInfo;
class ReportRow;

struct MarketRow {
  std::string instrumentId;
  InstrumentInfo* instrument = nullptr;  // the store's; null when the store does not know the id
  ReportRow* gridRecord = nullptr;       // owned by the grid's table; null until added to the grid
  double lastPrice = 0;
  double upperLimitPrice = 0;
  double lowerLimitPrice = 0;
  double openInterest = 0;
  double settlementPrice = 0;
  double closePrice = 0;
  double preSettlementPrice = 0;
  double preClosePrice = 0;
  int32_t lastVolume = -1;     // Volume of the latest quote; -1 before the first
  int32_t currentVolume = 0;   // Volume change between the last two quotes
  bool hasQuote = false;       // a quote has arrived since the row was made
  DepthMarketData quote{};
};
