/*
 * Keeps a list of orders that queries copy and a forced cancel changes in place. A mutex covers
 * each access to the list, so the server's thread and a test can use it together.
 */
#include "DemoOrders.h"

#include <cstring>

namespace riskpeer {

namespace {

constexpr int32_t kForcedCancel = 7;  // UserForceClose of a cancel the risk desk forced

template <size_t N>
void CopyText(char (&field)[N], const char* text) {
  // strncpy leaves no terminator when the text fills N - 1 bytes, so the last byte is set
  // separately.
  std::strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}

}  // namespace

DemoOrders::DemoOrders(std::vector<OrderField> orders) : m_orders(std::move(orders)) {}

std::vector<OrderField> DemoOrders::List() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_orders;
}

void DemoOrders::Add(const OrderField& order) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_orders.push_back(order);
}

bool DemoOrders::IsUntraded(char status) { return status == '1' || status == '3' || status == 'a'; }

bool DemoOrders::IsCancellable(char status) {
  return status == '1' || status == '3' || (status >= 'a' && status <= 'd');
}

// The first order matching both ids decides the result, and a refused cancel leaves it unchanged.
DemoOrders::CancelResult DemoOrders::ForceCancel(const char* orderSysId, const char* exchangeId, const char* time,
                                                 OrderField* cancelled) {
  if (orderSysId == nullptr || *orderSysId == '\0') return CancelResult::NotListed;
  std::lock_guard<std::mutex> guard(m_lock);
  for (OrderField& order : m_orders) {
    // Bounded by the field size, so an id filling its field is compared without reading past it.
    if (strncmp(order.OrderSysID, orderSysId, sizeof order.OrderSysID) != 0 ||
        strncmp(order.ExchangeID, exchangeId, sizeof order.ExchangeID) != 0)
      continue;
    if (!IsCancellable(order.OrderStatus)) return CancelResult::NotCancellable;
    order.OrderStatus = '5';
    order.UserForceClose = kForcedCancel;
    CopyText(order.CancelTime, time);
    CopyText(order.UpdateTime, time);
    CopyText(order.StatusMsg, "已撤单");
    // Copied after the edits, so the caller gets the cancelled state.
    if (cancelled != nullptr) *cancelled = order;
    return CancelResult::Cancelled;
  }
  return CancelResult::NotListed;
}

}  // namespace riskpeer
