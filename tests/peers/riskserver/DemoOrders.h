#pragma once
// The orders a scripted risk server holds for one run: the order queries
// answer from them, an order action changes them, and an order the server
// accepts joins them. Shared by the server's responders, which run on its
// thread, and by the test that looks at them.
#include <mutex>
#include <vector>

#include "KVMonitorTradingRecords.h"

namespace riskpeer {

class DemoOrders {
 public:
  enum class CancelResult { Cancelled, NotListed, NotCancellable };

  explicit DemoOrders(std::vector<OrderField> orders = {});
  DemoOrders(const DemoOrders&) = delete;
  DemoOrders& operator=(const DemoOrders&) = delete;

  // Copies of the orders, in the order they joined.
  std::vector<OrderField> List() const;
  void Add(const OrderField& order);
  // A forced cancel of the order of that OrderSysID and ExchangeID: while it
  // is still in the market (status '1', '3', 'a' to 'd') it turns '5',
  // cancelled at time (hh:mm:ss) with UserForceClose 7, and *cancelled gets
  // its new state. An empty OrderSysID names no order.
  CancelResult ForceCancel(const char* orderSysId, const char* exchangeId, const char* time, OrderField* cancelled);

  // The statuses the untraded-order query answers with: queued, partly
  // filled and queued, unknown.
  static bool IsUntraded(char status);
  static bool IsCancellable(char status);

 private:
  mutable std::mutex m_lock;
  std::vector<OrderField> m_orders;
};

}  // namespace riskpeer
