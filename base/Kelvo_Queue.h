#pragma once
// The library's one container: an intrusive doubly linked list of
// Kelvo_QueueObject elements, with an optional lock and an optional has-data
// event, so that it serves as a plain list and as a producer/consumer queue.
// The queue never copies elements; what is still queued when it goes is deleted.
#include <cstdint>

#include "Kelvo_QueueObject.h"

struct QueueState;

class Kelvo_Queue {
 public:
  // A wait of this many milliseconds has no limit.
  static constexpr int32_t WaitForever = INT32_MAX;

  typedef int (*CompareFunction)(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void* context);

  explicit Kelvo_Queue(int withLock = 1, int withEvent = 1);
  virtual ~Kelvo_Queue();

  Kelvo_Queue(const Kelvo_Queue&) = delete;
  Kelvo_Queue& operator=(const Kelvo_Queue&) = delete;

  // Replaces lock and event; meant for an empty queue.
  void Init(int withLock, int withEvent);

  // A negative index or one at or beyond the count links the item last.
  Kelvo_QueueObject* InsertItemAt(Kelvo_QueueObject* item, int32_t index);
  Kelvo_QueueObject* AddItemAtHead(Kelvo_QueueObject* item) { return InsertItemAt(item, 0); }
  Kelvo_QueueObject* AddItemAtTail(Kelvo_QueueObject* item) { return InsertItemAt(item, -1); }

  // A waitMs above 0 first waits for data (outside the lock) and gives null on
  // time-out. A negative index or one at or beyond the count means the last.
  Kelvo_QueueObject* PeekItemAt(int32_t index, int32_t waitMs = WaitForever);
  Kelvo_QueueObject* PeekHead(int32_t waitMs = WaitForever) { return PeekItemAt(0, waitMs); }
  Kelvo_QueueObject* PeekTail(int32_t waitMs = WaitForever) { return PeekItemAt(-1, waitMs); }
  // The caller owns and deletes what it removes.
  Kelvo_QueueObject* RemoveItemAt(int32_t index, int32_t waitMs = WaitForever);
  Kelvo_QueueObject* RemoveItemAtHead(int32_t waitMs = WaitForever) { return RemoveItemAt(0, waitMs); }
  Kelvo_QueueObject* RemoveItemAtTail(int32_t waitMs = WaitForever) { return RemoveItemAt(-1, waitMs); }

  unsigned long GetItemCount();
  // Deletes every element, first to last.
  void RemoveAll();
  // 0 when data is (or becomes) present within ms, non-zero on time-out.
  int WaitData(int32_t ms);
  // Sets the has-data event without adding anything.
  void Signal();
  // Sorts by compare (not stably); see the source for the consistency check.
  void QSort(CompareFunction compare, void* context);

 private:
  friend class Kelvo_QueueObject;
  friend struct QueueLink;
  QueueLink* LinkAt(int32_t index);
  Kelvo_QueueObject* TakeOut(QueueLink* link);
  int WaitForData(int32_t ms);

  QueueState* m_state;
};
