#pragma once
// A view that values positions from each quote the market view is shown.
// The quote is borrowed for the call. User-interface thread.
class MarketInfo;

class MarketQuoteReceiver {
 public:
  virtual ~MarketQuoteReceiver() = default;
  virtual void OnReciveMarket(const MarketInfo& quote) = 0;
};
