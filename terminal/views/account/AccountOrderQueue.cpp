#include "AccountOrderQueue.h"

#include "RecordText.h"

void AccountOrderQueue::Add(std::unique_ptr<OrderField> order, int key) {
  m_queue.AddItemAtTail(new AccountOrderItem(std::move(order), key));
}

int AccountOrderQueue::CompareLatestFirst(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void*) {
  const int left = static_cast<AccountOrderItem*>(a)->GetKey();
  const int right = static_cast<AccountOrderItem*>(b)->GetKey();
  return left > right ? -1 : left < right ? 1 : 0;
}

void AccountOrderQueue::SortLatestFirst() { m_queue.QSort(&CompareLatestFirst, nullptr); }

AccountOrderItem* AccountOrderQueue::Find(const std::string& orderSysId) {
  if (orderSysId.empty()) return nullptr;
  for (Kelvo_QueueObject* item = m_queue.PeekHead(0); item != nullptr; item = item->Next()) {
    auto* order = static_cast<AccountOrderItem*>(item);
    if (RecordText(order->GetOrder()->OrderSysID) == orderSysId) return order;
  }
  return nullptr;
}

void AccountOrderQueue::ForEach(const std::function<void(AccountOrderItem&)>& visit) {
  for (Kelvo_QueueObject* item = m_queue.PeekHead(0); item != nullptr; item = item->Next())
    visit(*static_cast<AccountOrderItem*>(item));
}
