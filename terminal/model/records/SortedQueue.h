#pragma once
// A queue of (key, data) items that the grouped-position view fills and sorts
// by key. Its own thread only; the queue keeps its lock and has-data event.
#include "Kelvo_Queue.h"

class SortedQueue : public Kelvo_Queue {
 public:
  SortedQueue();
  ~SortedQueue() override;

  // Appends a new item at the tail; data stays the caller's.
  void Add(int key, void* data);
  // By key ascending, with the queue's own sort, which does not keep the order
  // of equal keys.
  void Sort();
  // Removes and deletes every item (not their data).
  void Clear();

  // 1 when a's key is greater, -1 when smaller, 0 when equal.
  static int CompareKeys(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void* context);
};
