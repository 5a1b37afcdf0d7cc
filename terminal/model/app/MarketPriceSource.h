#pragma once
// What position values read of the market view: the last price of the newest
// quote of an instrument. The market view implements it; user-interface thread.
class MarketPriceSource {
 public:
  virtual ~MarketPriceSource() = default;
  // False when no quote of the instrument has arrived.
  virtual bool GetLastPrice(const char* instrumentId, double& lastPrice) const = 0;
};
