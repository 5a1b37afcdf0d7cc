/*
 * Lets an element act on its own place in a queue: leave it, look at its neighbours, move to an
 * end or take in another element beside it. m_link and m_lock are set together on queueing and
 * cleared together on removal. The operations lock through m_lock and then test m_link, so an
 * element outside any queue has nothing to act on.
 */
#include "Kelvo_QueueObject.h"

#include "Kelvo_AutoLock.h"
#include "Kelvo_BaseEvent.h"
#include "Kelvo_Queue.h"
#include "Kelvo_String.h"
#include "QueueLink.h"

Kelvo_QueueObject::Kelvo_QueueObject() = default;

Kelvo_QueueObject::~Kelvo_QueueObject() { Remove(); }

int Kelvo_QueueObject::GetType() { return 0; }

const char* Kelvo_QueueObject::GetTypename(Kelvo_String* out) {
  if (out == nullptr) return "unknown";
  out->strcpy("unknown");
  return out->c_str();
}

void Kelvo_QueueObject::Remove() {
  // A local copy, because m_lock is cleared below while the guard still has to unlock.
  Kelvo_BaseLock* lock = m_lock;
  if (lock == nullptr) return;
  Kelvo_AutoLock guard(lock);
  // Tested under the lock, since another thread may have taken the element out after m_lock was
  // read.
  if (m_link != nullptr) {
    m_link->Unlink();
    delete m_link;
  }
  m_link = nullptr;
  m_lock = nullptr;
}

Kelvo_QueueObject* Kelvo_QueueObject::Next() {
  Kelvo_AutoLock guard(m_lock);
  if (m_link == nullptr) return nullptr;
  return m_link->next->item;  // the tail sentinel has no item
}

Kelvo_QueueObject* Kelvo_QueueObject::Pre() {
  Kelvo_AutoLock guard(m_lock);
  if (m_link == nullptr) return nullptr;
  return m_link->previous->item;
}

Kelvo_Queue* Kelvo_QueueObject::GetOwner() {
  Kelvo_AutoLock guard(m_lock);
  return m_link ? m_link->owner : nullptr;
}

void Kelvo_QueueObject::ToHead() {
  Kelvo_AutoLock guard(m_lock);
  if (m_link == nullptr) return;
  QueueState* state = m_link->owner->m_state;
  if (state->head.next == m_link) return;
  // Joins the neighbours by hand instead of calling Unlink, which would lower the count and clear
  // the owner.
  m_link->previous->next = m_link->next;
  m_link->next->previous = m_link->previous;
  // head.next is read after the element has been cut out, so it is the first of the others.
  m_link->LinkBefore(state->head.next);
}

void Kelvo_QueueObject::ToTail() {
  Kelvo_AutoLock guard(m_lock);
  if (m_link == nullptr) return;
  QueueState* state = m_link->owner->m_state;
  if (state->tail.previous == m_link) return;
  m_link->previous->next = m_link->next;
  m_link->next->previous = m_link->previous;
  m_link->LinkBefore(&state->tail);
}

Kelvo_QueueObject* Kelvo_QueueObject::Move(Kelvo_QueueObject* other, bool after) {
  if (other == nullptr || other == this) return nullptr;
  Kelvo_AutoLock guard(m_lock);
  if (m_link == nullptr) return nullptr;
  // Comes after the test of m_link, so other keeps its place when this element is not queued.
  other->Remove();
  QueueLink* link = new QueueLink;
  link->item = other;
  link->owner = m_link->owner;
  // The neighbour is read after the removal: in A, B, C, putting A after B first leaves B, C and
  // then gives B, A, C.
  link->LinkBefore(after ? m_link->next : m_link);
  other->m_link = link;
  other->m_lock = m_lock;
  QueueState* state = m_link->owner->m_state;
  // Balances the decrement in Remove when other came from this same queue.
  ++state->count;
  state->event->Set();
  return other;
}

Kelvo_QueueObject* Kelvo_QueueObject::AddItemBefore(Kelvo_QueueObject* other) { return Move(other, false); }

Kelvo_QueueObject* Kelvo_QueueObject::AddItemAfter(Kelvo_QueueObject* other) { return Move(other, true); }
