#pragma once
// An element of a SortedQueue: a key to sort by and the caller's data.
#include "Kelvo_QueueObject.h"

class SortedQueueItem : public Kelvo_QueueObject {
 public:
  SortedQueueItem(int key, void* data) : Key(key), Data(data) {}

  int Key;
  void* Data;  // not owned
};
