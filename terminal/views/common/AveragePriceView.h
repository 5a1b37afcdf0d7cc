#pragma once
// The account-orders view as the trade-detail view reaches it: at the end of
// every shown trade query its rows of that account (broker id empty for an
// operation account) take their average fill prices from the trades.
// User-interface thread only.
#include <string>

class AveragePriceView {
 public:
  virtual ~AveragePriceView() = default;
  virtual void RefreshAveragePrices(const std::string& accountId, const std::string& brokerId) = 0;
};
