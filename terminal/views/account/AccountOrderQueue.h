#pragma once
// One of the account-orders pane's two queues of orders (all orders, the
// untraded ones): each element owns a copy of an order and carries its row
// key. The queue's own sort orders it latest first (equal keys do not keep
// their order). Elements are found by OrderSysID through an index, so a
// push finds its order at once however many the queue holds. User-interface
// thread only.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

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

  // Appends at the tail; the new element.
  AccountOrderItem& Add(std::unique_ptr<OrderField> order, int key);
  // Frees every order.
  void Clear();
  unsigned long GetCount() { return m_queue.GetItemCount(); }
  // By row key, the greatest first.
  void SortLatestFirst();
  // The first element whose OrderSysID is exactly orderSysId; an empty id
  // matches nothing.
  AccountOrderItem* Find(const std::string& orderSysId);
  // Unlinks and frees an element of this queue.
  void Remove(AccountOrderItem* item);
  // Each element in queue order.
  void ForEach(const std::function<void(AccountOrderItem&)>& visit);

 private:
  static int CompareLatestFirst(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void* context);

  Kelvo_Queue m_queue{1, 1};
  // Every element under its OrderSysID as it was added (orders are never
  // changed in place).
  std::unordered_multimap<std::string, AccountOrderItem*> m_byOrderSysId;
};
