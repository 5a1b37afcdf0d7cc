/*
 * Chains elements through separately allocated QueueLink nodes between a head and a tail sentinel,
 * so linking and unlinking need no special case at the ends. Count, lock, event and sentinels sit
 * in a QueueState that the links and the elements also reach. Inserting sets the event, and taking
 * out the last element resets it. Waiting happens before the lock is taken, so that producers can
 * get in meanwhile.
 */
#include "Kelvo_Queue.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Kelvo_AutoLock.h"
#include "Kelvo_BaseEvent.h"
#include "Kelvo_BaseLock.h"
#include "Kelvo_Event.h"
#include "Kelvo_Lock.h"
#include "QueueLink.h"

namespace {

// A base-class object is used when no lock is wanted, so the other methods need no null test.
Kelvo_BaseLock* MakeLock(int withLock) {
  if (withLock) return new Kelvo_Lock;
  return new Kelvo_BaseLock;
}

// The has-data event is manual-reset: it stays set while anything is queued.
Kelvo_BaseEvent* MakeEvent(int withEvent) {
  if (withEvent) return new Kelvo_Event(1, 1);
  return new Kelvo_BaseEvent;
}

}  // namespace

// The caller holds the queue's lock and deletes the node afterwards.
void QueueLink::Unlink() {
  previous->next = next;
  next->previous = previous;
  next = previous = nullptr;
  QueueState* state = owner->m_state;
  if (--state->count == 0) state->event->Reset();
  owner = nullptr;
}

// Sets the four pointers only; owner, count and event are left to the caller. ToHead and ToTail
// depend on this to move a node without counting it twice.
void QueueLink::LinkBefore(QueueLink* nextLink) {
  previous = nextLink->previous;
  next = nextLink;
  previous->next = this;
  nextLink->previous = this;
}

Kelvo_Queue::Kelvo_Queue(int withLock, int withEvent) : m_state(new QueueState) {
  m_state->head.next = &m_state->tail;
  m_state->tail.previous = &m_state->head;
  m_state->lock = MakeLock(withLock);
  m_state->event = MakeEvent(withEvent);
  m_state->event->Reset();
}

Kelvo_Queue::~Kelvo_Queue() {
  // Must come first, as it still uses the lock and the event.
  RemoveAll();
  delete m_state->lock;
  delete m_state->event;
  delete m_state;
}

// Queued elements keep their own pointer to the lock, which is not updated here, and the old lock
// is deleted. The queue therefore has to be empty, with no other thread using it.
void Kelvo_Queue::Init(int withLock, int withEvent) {
  Kelvo_BaseLock* oldLock = m_state->lock;
  Kelvo_BaseEvent* oldEvent = m_state->event;
  m_state->lock = MakeLock(withLock);
  m_state->event = MakeEvent(withEvent);
  delete oldLock;
  delete oldEvent;
}

QueueLink* Kelvo_Queue::LinkAt(int32_t index) {
  const uint32_t count = m_state->count;
  if (count == 0) return nullptr;
  if (index < 0 || static_cast<uint32_t>(index) >= count) return m_state->tail.previous;
  QueueLink* link;
  // Walks from the nearer end: with 10 elements, index 3 takes three steps from the head and index
  // 7 two steps back from the tail.
  if (static_cast<uint32_t>(index) <= count / 2) {
    link = m_state->head.next;
    for (int32_t i = 0; i < index; ++i) link = link->next;
  } else {
    link = m_state->tail.previous;
    for (uint32_t i = count - 1; i > static_cast<uint32_t>(index); --i) link = link->previous;
  }
  return link;
}

Kelvo_QueueObject* Kelvo_Queue::InsertItemAt(Kelvo_QueueObject* item, int32_t index) {
  if (item == nullptr) return nullptr;
  // Out of any queue first, under that queue's lock, never holding two locks.
  item->Remove();
  QueueLink* link = new QueueLink;
  link->item = item;
  Kelvo_AutoLock guard(m_state->lock);
  item->m_link = link;
  item->m_lock = m_state->lock;
  // Out of range has to mean the tail sentinel here, because LinkAt would give the last element
  // and the item would land before it. The index counts the queue without the item: moving A to 1
  // in A, B, C gives B, A, C.
  QueueLink* before = (index < 0 || static_cast<uint32_t>(index) >= m_state->count) ? &m_state->tail : LinkAt(index);
  link->LinkBefore(before);
  link->owner = this;
  ++m_state->count;
  m_state->event->Set();
  return item;
}

int Kelvo_Queue::WaitForData(int32_t ms) {
  const uint32_t wait = ms == WaitForever ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
  return m_state->event->Wait(wait);
}

Kelvo_QueueObject* Kelvo_Queue::PeekItemAt(int32_t index, int32_t waitMs) {
  if (waitMs > 0 && WaitForData(waitMs) != 0) return nullptr;
  Kelvo_AutoLock guard(m_state->lock);
  QueueLink* link = LinkAt(index);
  // The element stays in the queue, so another thread may remove and delete it once the lock is
  // released.
  return link ? link->item : nullptr;
}

// Unlinks the element of link and hands it out; the lock is held.
Kelvo_QueueObject* Kelvo_Queue::TakeOut(QueueLink* link) {
  Kelvo_QueueObject* item = link->item;
  link->Unlink();
  delete link;
  item->m_link = nullptr;
  item->m_lock = nullptr;
  return item;
}

Kelvo_QueueObject* Kelvo_Queue::RemoveItemAt(int32_t index, int32_t waitMs) {
  // Another consumer may empty the queue between this wait and the lock, so null is possible even
  // after a successful wait.
  if (waitMs > 0 && WaitForData(waitMs) != 0) return nullptr;
  Kelvo_AutoLock guard(m_state->lock);
  QueueLink* link = LinkAt(index);
  return link ? TakeOut(link) : nullptr;
}

unsigned long Kelvo_Queue::GetItemCount() {
  Kelvo_AutoLock guard(m_state->lock);
  return m_state->count;
}

void Kelvo_Queue::RemoveAll() {
  // TakeOut clears the element's link and lock before the delete, so its destructor finds nothing
  // left to unlink.
  Kelvo_AutoLock guard(m_state->lock);
  while (m_state->count > 0) delete TakeOut(m_state->head.next);
  // Needed even when nothing was queued, as Signal may have set the event.
  m_state->event->Reset();
}

// A negative time becomes 0, a mere test of the event.
int Kelvo_Queue::WaitData(int32_t ms) { return WaitForData(ms < 0 ? 0 : ms); }

void Kelvo_Queue::Signal() { m_state->event->Set(); }

void Kelvo_Queue::QSort(CompareFunction compare, void* context) {
  if (compare == nullptr) return;
  Kelvo_AutoLock guard(m_state->lock);
  const uint32_t count = m_state->count;
  if (count < 2) return;
  QueueLink* firstLink = m_state->head.next;
  QueueLink* lastLink = m_state->tail.previous;
  const int r = compare(firstLink->item, lastLink->item, context);
  if (count == 2) {
    // ToHead takes the same lock again, which works because Kelvo_Lock is recursive.
    if (r > 0) lastLink->item->ToHead();
    return;
  }
  // A comparator that does not answer the reversed question with the opposite
  // sign is not an order: leave the queue as it is.
  if (r != 0 && compare(lastLink->item, firstLink->item, context) != -r) return;

  // From here until the end the elements are in no queue, so compare must not rely on their
  // neighbours or owner.
  std::vector<Kelvo_QueueObject*> items;
  items.reserve(count);
  while (m_state->count > 0) items.push_back(TakeOut(m_state->head.next));
  // Bottom-up merge sort: runs of 1, 2, 4, ... merged pairwise.
  std::vector<Kelvo_QueueObject*> merged(items.size());
  const size_t n = items.size();
  // For 3, 1, 2 the first pass gives 1, 3, 2 and the second, with width 2, gives 1, 2, 3. On a tie
  // the right-hand element goes first, which is why equal elements can change order.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t left = 0; left < n; left += 2 * width) {
      // The limits to n cover a last run that is short or has no partner.
      const size_t middle = std::min(left + width, n);
      const size_t end = std::min(left + 2 * width, n);
      size_t i = left, j = middle, k = left;
      while (i < middle && j < end) merged[k++] = compare(items[i], items[j], context) < 0 ? items[i++] : items[j++];
      while (i < middle) merged[k++] = items[i++];
      while (j < end) merged[k++] = items[j++];
    }
    items.swap(merged);
  }
  for (Kelvo_QueueObject* item : items) AddItemAtTail(item);
}
