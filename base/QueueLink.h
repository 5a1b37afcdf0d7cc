#pragma once
// The link record of one queued element, and the queue state it points into.
// Internal to the queue and its elements.
#include <cstdint>

class Kelvo_BaseEvent;
class Kelvo_BaseLock;
class Kelvo_Queue;
class Kelvo_QueueObject;

struct QueueLink {
  QueueLink* next = nullptr;
  QueueLink* previous = nullptr;
  Kelvo_QueueObject* item = nullptr;
  Kelvo_Queue* owner = nullptr;

  // Unlinks this record from its neighbours and keeps the owner's count and
  // has-data event right. The owner's lock is held by the caller.
  void Unlink();
  // Links this record right before next (a record or the tail sentinel).
  void LinkBefore(QueueLink* nextLink);
};

struct QueueState {
  QueueLink head;
  QueueLink tail;
  Kelvo_BaseLock* lock = nullptr;
  Kelvo_BaseEvent* event = nullptr;
  uint32_t count = 0;
};
