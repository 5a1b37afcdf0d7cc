/*
 * Wraps each key and data pointer in a heap item and orders the items by key.
 */
#include "SortedQueue.h"

#include "SortedQueueItem.h"

SortedQueue::SortedQueue() : Kelvo_Queue(1, 1) {}

SortedQueue::~SortedQueue() = default;

void SortedQueue::Add(int key, void* data) { AddItemAtTail(new SortedQueueItem(key, data)); }

void SortedQueue::Sort() { QSort(&SortedQueue::CompareKeys, nullptr); }

void SortedQueue::Clear() {
  while (GetItemCount() > 0) delete RemoveItemAtHead(1000);
}

// Compares rather than subtracts, so keys such as -2000000000 and 2000000000 cannot overflow an
// int.
int SortedQueue::CompareKeys(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void* /*context*/) {
  const int first = static_cast<SortedQueueItem*>(a)->Key;
  const int second = static_cast<SortedQueueItem*>(b)->Key;
  if (first > second) return 1;
  if (first < second) return -1;
  return 0;
}
