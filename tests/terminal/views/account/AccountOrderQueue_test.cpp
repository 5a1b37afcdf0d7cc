// The account-orders pane's queue of orders: found by OrderSysID through its
// index, the first in queue order among orders of one number (two
// exchanges), also after the sort and after removals; an empty number finds
// nothing.
#include "AccountOrderQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RecordText.h"

namespace {

std::unique_ptr<OrderField> Order(const char* sysId, const char* exchange) {
  auto order = std::make_unique<OrderField>();
  std::memset(order.get(), 0, sizeof *order);
  std::strcpy(order->OrderSysID, sysId);
  std::strcpy(order->ExchangeID, exchange);
  return order;
}

std::string ExchangeOf(const AccountOrderItem* item) {
  return item != nullptr ? RecordText(item->GetOrder()->ExchangeID) : "<none>";
}

TEST(AccountOrderQueue, FindsTheFirstOrderOfANumberInQueueOrder) {
  AccountOrderQueue queue;
  queue.Add(Order("1", "SHFE"), 10);
  queue.Add(Order("2", "SHFE"), 20);
  queue.Add(Order("1", "DCE"), 30);
  queue.Add(Order("", "CZCE"), 40);
  EXPECT_EQ(ExchangeOf(queue.Find("1")), "SHFE");
  EXPECT_EQ(ExchangeOf(queue.Find("2")), "SHFE");
  EXPECT_EQ(queue.Find("3"), nullptr);
  EXPECT_EQ(queue.Find(""), nullptr);
  // Latest first: DCE's order of number 1 now comes first.
  queue.SortLatestFirst();
  EXPECT_EQ(ExchangeOf(queue.Find("1")), "DCE");

  queue.Remove(queue.Find("1"));
  EXPECT_EQ(ExchangeOf(queue.Find("1")), "SHFE");
  EXPECT_EQ(queue.GetCount(), 3u);
  queue.Remove(queue.Find("1"));
  EXPECT_EQ(queue.Find("1"), nullptr);
  // A number added again after its orders went is found again.
  AccountOrderItem& again = queue.Add(Order("1", "INE"), 0);
  EXPECT_EQ(queue.Find("1"), &again);
  queue.Clear();
  EXPECT_EQ(queue.Find("1"), nullptr);
  EXPECT_EQ(queue.Find("2"), nullptr);
  EXPECT_EQ(queue.GetCount(), 0u);
}

}  // namespace
