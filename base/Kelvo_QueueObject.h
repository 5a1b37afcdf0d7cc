#pragma once
// Base of every element of a Kelvo_Queue. An element is in at most one queue;
// it knows that queue's lock, so its own operations lock the right queue.
class Kelvo_BaseLock;
class Kelvo_Queue;
class Kelvo_String;
struct QueueLink;

class Kelvo_QueueObject {
 public:
  Kelvo_QueueObject();
  // Unlinks the element from its queue first.
  virtual ~Kelvo_QueueObject();
  virtual int GetType();
  // "unknown"; with an out string also stored there.
  virtual const char* GetTypename(Kelvo_String* out);

  Kelvo_QueueObject(const Kelvo_QueueObject&) = delete;
  Kelvo_QueueObject& operator=(const Kelvo_QueueObject&) = delete;

  // Takes the element out of its queue; the element lives on.
  void Remove();
  Kelvo_QueueObject* Next();
  Kelvo_QueueObject* Pre();
  Kelvo_Queue* GetOwner();
  void ToHead();
  void ToTail();
  // Links other (taken from wherever it is) right before or after this element.
  // Returns other, or null when this element is not queued or other is this.
  Kelvo_QueueObject* AddItemBefore(Kelvo_QueueObject* other);
  Kelvo_QueueObject* AddItemAfter(Kelvo_QueueObject* other);

 private:
  friend class Kelvo_Queue;
  Kelvo_QueueObject* Move(Kelvo_QueueObject* other, bool after);

  QueueLink* m_link = nullptr;      // while queued
  Kelvo_BaseLock* m_lock = nullptr;  // the lock of the queue that holds it
};
