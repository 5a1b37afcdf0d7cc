#pragma once
// One summary line of the trade-detail pane's summaries: the trades of one
// instrument, direction, offset and hedge (totals), of one exchange order
// (per order) or of one direction and price (per price). Texts are GBK.
#include <cstdint>
#include <string>

struct TradeAggregate {
  std::string instrumentId;  // of the line's first trade
  char direction = 0;        // '0' buy, '1' sell
  char offsetFlag = 0;
  // Totals and per-order lines: the volume-weighted average of their trades;
  // per-price lines: the common price.
  double price = 0;
  int32_t volume = 0;
  char hedgeFlag = 0;
  std::string orderSysId;  // of the first trade; empty in the totals
};
