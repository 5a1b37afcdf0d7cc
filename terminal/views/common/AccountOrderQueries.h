#pragma once
// The account-orders view as other views reach it: the operation-account
// view's 查询报单 and the local-orders view's look-up of an order.
// User-interface thread only.
#include <string>

struct OrderField;

class AccountOrderQueries {
 public:
  virtual ~AccountOrderQueries() = default;
  // Shows an operation account's orders and queries them.
  virtual void ShowAccountOrders(const std::string& accountId) = 0;
  // The view's copy of an order (borrowed; valid until its next change), or null.
  virtual const OrderField* FindOrder(const std::string& orderSysId, const std::string& exchangeId) const = 0;
};
