#pragma once
// One of the account-orders pane's two queues of orders (all orders, the
// untraded ones): each element owns a copy of an order and carries its row
// key. The queue's own sort orders it latest first (equal keys do not keep
// their order). User-interface thread only.
#include <functional>
#include <memory>
#include <string>

#include "KVMonitorTradingRecords.h"
#include "Kelvo_Queue.h"
#include "Kelvo_QueueObject.h"

class AccountOrderItem : public Kelvo_QueueObject {
 public:
  AccountOrderItem(std::unique_ptr<OrderField> order, int key) : m_order(std::move(order)), m_nKey(key) {}
  OrderField* GetOrder() const { return m_order.get(); }
  int GetKey() const { return m_nKey; }

 private:
  std::unique_ptr<OrderField> m_order;
  int m_nKey;
};

class AccountOrderQueue {
 public:
  AccountOrderQueue() = default;
  AccountOrderQueue(const AccountOrderQueue&) = delete;
  AccountOrderQueue& operator=(const AccountOrderQueue&) = delete;

  // Appends at the tail.
  void Add(std::unique_ptr<OrderField> order, int key);
  // Frees every order.
  void Clear() { m_queue.RemoveAll(); }
  unsigned long GetCount() { return m_queue.GetItemCount(); }
  // By row key, the greatest first.
  void SortLatestFirst();
  // The first element whose OrderSysID is exactly orderSysId; an empty id
  // matches nothing.
  AccountOrderItem* Find(const std::string& orderSysId);
  // Unlinks and frees the element.
  static void Remove(AccountOrderItem* item) { delete item; }
  // Each element in queue order.
  void ForEach(const std::function<void(AccountOrderItem&)>& visit);

 private:
  static int CompareLatestFirst(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void* context);

  Kelvo_Queue m_queue{1, 1};
};
