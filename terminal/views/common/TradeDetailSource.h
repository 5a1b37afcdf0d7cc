#pragma once
// What the account-orders view asks of the trade-detail view: a refresh of
// the shown account's trades, and the trades of the last shown query grouped
// by the exchange's order number. User-interface thread only.
#include <map>
#include <string>
#include <vector>

#include "KVMonitorTradingRecords.h"

// Order system id (as received, untrimmed) -> copies of its trades, latest first.
using TradesByOrder = std::map<std::string, std::vector<TradeField>>;

class TradeDetailSource {
 public:
  virtual ~TradeDetailSource() = default;
  // The view's 刷新: queries the shown account again (nothing while it queries).
  virtual void OnRefresh() = 0;
  // Empties the map first; after a change of account it stays empty until
  // the next query is shown.
  virtual void CollectTradesByOrder(TradesByOrder& trades) = 0;
};
