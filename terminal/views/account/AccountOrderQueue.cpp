/*
 * Keeps an ordered queue of orders and, beside it, a hash index from OrderSysID to the same
 * elements. The queue holds the elements and the index just points at them, so Add, Remove and
 * Clear must change both. Sorting moves elements in the queue and leaves the index valid.
 */
#include "AccountOrderQueue.h"

#include <iterator>

#include "RecordText.h"

AccountOrderItem& AccountOrderQueue::Add(std::unique_ptr<OrderField> order, int key) {
  auto* item = new AccountOrderItem(std::move(order), key);
  m_byOrderSysId.emplace(RecordText(item->GetOrder()->OrderSysID), item);
  m_queue.AddItemAtTail(item);
  return *item;
}

void AccountOrderQueue::Clear() {
  // The index goes first, since its pointers dangle once the queue has freed the elements.
  m_byOrderSysId.clear();
  m_queue.RemoveAll();
}

int AccountOrderQueue::CompareLatestFirst(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void*) {
  const int left = static_cast<AccountOrderItem*>(a)->GetKey();
  const int right = static_cast<AccountOrderItem*>(b)->GetKey();
  // Greater keys come first: 90000 (09:00:00) precedes -29491 (21:05:09).
  return left > right ? -1 : left < right ? 1 : 0;
}

void AccountOrderQueue::SortLatestFirst() { m_queue.QSort(&CompareLatestFirst, nullptr); }

AccountOrderItem* AccountOrderQueue::Find(const std::string& orderSysId) {
  if (orderSysId.empty()) return nullptr;
  const auto [first, last] = m_byOrderSysId.equal_range(orderSysId);
  if (first == last) return nullptr;
  if (std::next(first) == last) return first->second;
  // Orders of one number (of two exchanges): the first in queue order.
  for (Kelvo_QueueObject* item = m_queue.PeekHead(0); item != nullptr; item = item->Next()) {
    auto* order = static_cast<AccountOrderItem*>(item);
    if (RecordText(order->GetOrder()->OrderSysID) == orderSysId) return order;
  }
  return nullptr;
}

void AccountOrderQueue::Remove(AccountOrderItem* item) {
  if (item == nullptr) return;
  const auto [first, last] = m_byOrderSysId.equal_range(RecordText(item->GetOrder()->OrderSysID));
  for (auto entry = first; entry != last; ++entry) {
    // Several orders can share the id, so the entry is matched by pointer.
    if (entry->second != item) continue;
    m_byOrderSysId.erase(entry);
    break;
  }
  delete item;
}

void AccountOrderQueue::ForEach(const std::function<void(AccountOrderItem&)>& visit) {
  // Next is read after the visit, so visit must not remove the element it is given.
  for (Kelvo_QueueObject* item = m_queue.PeekHead(0); item != nullptr; item = item->Next())
    visit(*static_cast<AccountOrderItem*>(item));
}
