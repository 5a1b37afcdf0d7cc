/*
 * Runs timers on one thread and reports each firing to its owner's OnTimer. Set arms a slot in a
 * list ordered by due time; Tick moves due timers out as FiredTimer copies into a queue, and
 * Deliver takes them from there and makes the calls. RunOnce alternates the two. The owner lock
 * covers the owner table and the running callback, the timer lock covers slots and lists; where
 * both are held, the owner lock is taken first, and new code must keep that order. Public ids
 * carry a sequence number, so an old id does not match a reused slot.
 */
#include "TimerManager.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Kelvo_AutoLock.h"
#include "Kelvo_Base.h"
#include "Kelvo_KObjManager.h"
#include "Kelvo_KernelDebug.h"
#include "Kelvo_String.h"
#include "Kelvo_Thread.h"
#include "Kelvo_Timer.h"
#include "MP_Thread.h"

namespace {

// An id has 8 bits each for group and slot, so neither this nor the group limit can exceed 256
// without changing MakeId and the lookups.
constexpr int kSlotsPerGroup = 256;
constexpr int kMaxGroups = 256;
// Bounds the walk through a list when a timer is inserted. 256 lists of 256 timers hold 65,536, as
// many as the slot table can supply.
constexpr int kTimersPerList = 256;
constexpr int kInitialLists = 256;
// A timer may fire up to this many milliseconds early.
constexpr int32_t kEarlyBound = 4;

uint32_t TickCount() { return Kelvo_THREAD_GetTickCount(); }

uint32_t MakeId(int group, int slot, uint16_t sequence) {
  // Group 1, slot 2 and sequence 3 give 0x01020003.
  return (static_cast<uint32_t>(group) << 24) | (static_cast<uint32_t>(slot) << 16) | sequence;
}

// Moves a table's sequence number on, from 65,535 back to 1: an id is never 0.
uint16_t NextSequence(uint16_t& sequence) {
  sequence = sequence == 0xFFFF ? 1 : static_cast<uint16_t>(sequence + 1);
  return sequence;
}

std::atomic<TimerManager*> g_manager{nullptr};
// Serialises creation, thread start and destruction of the one manager; reading the pointer itself
// takes no lock.
std::mutex g_managerCreation;

}  // namespace

// Timers sorted by due time, each storing only its wait after the one before. Waits of 100, 150
// and 150 ms are kept as 100, 50 and 0, so passing time has to be taken off the head alone.
struct DeltaList {
  TimerSlot* head = nullptr;
  TimerSlot* tail = nullptr;
  int count = 0;
  uint32_t stamp = 0;  // tick count at which the deltas were last brought up to date
};

// Slots are recycled through the free list and their memory stays until the manager is deleted. An
// armed slot is linked in one delta list and, if its owner was known when it was set, in that
// owner's list too.
struct TimerSlot {
  int group = 0;
  int slot = 0;
  uint32_t id = 0;  // 0 while free
  uint32_t owner = 0;
  uint32_t attr = 0;
  uint32_t seq = 0;
  int32_t delta = 0;
  uint32_t interval = 0;
  uint32_t ownerId = 0;
  std::string data;
  bool hasData = false;
  // Milliseconds by which a tick overshot this timer's due time; Unlink charges them to the timer
  // behind it.
  int32_t lateness = 0;
  // Firings still to come; the value Forever is not counted down.
  uint32_t remaining = 0;
  uint32_t fireCount = 0;
  // Serial number of the tick in which the timer last fired.
  uint64_t firedInTick = 0;
  DeltaList* list = nullptr;
  TimerSlot* previous = nullptr;
  TimerSlot* next = nullptr;
  // The timers one owner set, so that its destruction clears them without a scan.
  TimerSlot* ownerPrevious = nullptr;
  TimerSlot* ownerNext = nullptr;
  TimerSlot* nextFree = nullptr;
};

// Ties an owner id to its object. The id is cleared when the owner is removed, which makes events
// still queued for it undeliverable.
struct OwnerSlot {
  int group = 0;
  int slot = 0;
  Kelvo_Timer* timer = nullptr;
  uint32_t ownerId = 0;
  TimerSlot* timers = nullptr;  // guarded by the timer lock
  OwnerSlot* nextFree = nullptr;
};

namespace {

// A new group of 256 slots at the end of a table, its slots put on the free list in order.
template <typename Slot>
void AddGroup(Slot** groups, int& groupCount, Slot*& freeList) {
  Slot* group = new Slot[kSlotsPerGroup];
  const int g = groupCount++;
  groups[g] = group;
  // Runs backwards because each slot is pushed on the front, which leaves slot 0 first in line.
  for (int s = kSlotsPerGroup - 1; s >= 0; --s) {
    group[s].group = g;
    group[s].slot = s;
    group[s].nextFree = freeList;
    freeList = &group[s];
  }
}

// A copy of what the callback needs, since the slot may be re-armed, freed or reused before the
// event is delivered. Deliver deletes it.
class FiredTimer : public Kelvo_QueueObject {
 public:
  uint32_t id = 0;
  uint32_t fireCount = 0;
  uint32_t owner = 0;
  uint32_t attr = 0;
  uint32_t seq = 0;
  uint32_t interval = 0;
  uint32_t ownerId = 0;
  std::string data;
  bool hasData = false;
};

}  // namespace

TimerManager* TimerManager::Create() {
  TimerManager* manager = g_manager.load(std::memory_order_acquire);
  if (manager != nullptr) return manager;
  std::lock_guard<std::mutex> guard(g_managerCreation);
  // Checked again under the lock: another thread may have created the manager since the first
  // look. The release store pairs with the acquire loads, so whoever sees the pointer sees a
  // constructed object.
  manager = g_manager.load(std::memory_order_acquire);
  if (manager == nullptr) {
    manager = new TimerManager;
    g_manager.store(manager, std::memory_order_release);
  }
  return manager;
}

TimerManager* TimerManager::Get() {
  // Create has to return before the lock below is taken, as both use the same non-recursive mutex.
  TimerManager* manager = Create();
  if (!manager->m_threadStarted && !KelvoBaseFinished()) {
    std::lock_guard<std::mutex> guard(g_managerCreation);
    if (!manager->m_threadStarted) manager->StartThread();
  }
  return manager;
}

void TimerManager::Destroy() {
  std::lock_guard<std::mutex> guard(g_managerCreation);
  TimerManager* manager = g_manager.exchange(nullptr);
  if (manager == nullptr) return;
  // Ends the loop in the thread body, which tests it between rounds, before the thread object is
  // unregistered.
  manager->m_stopping = true;
  if (manager->m_thread != nullptr) {
    Kelvo_KObjManager::GetInstance()->UnregisterThread(manager->m_thread);
    manager->m_thread = nullptr;
  }
  // A timer thread that did not stop in time still reaches the manager: it stays.
  if (MP_Thread::LeftRunningCount() == 0) delete manager;
}

TimerManager::TimerManager() : m_fired(1, 1) {
  m_lists = new DeltaList*[kInitialLists];
  for (int i = 0; i < kInitialLists; ++i) m_lists[i] = new DeltaList;
  m_listCount = kInitialLists;
}

TimerManager::~TimerManager() {
  m_fired.RemoveAll();
  for (int i = 0; i < m_listCount; ++i) delete m_lists[i];
  delete[] m_lists;
  for (TimerSlot* group : m_timerGroups) delete[] group;
  for (OwnerSlot* group : m_ownerGroups) delete[] group;
}

void TimerManager::StartThread() {
  m_threadStarted = true;
  Kelvo_String name;
  name.sprintf("MP_TimerThread(%s)", kName);
  // The lambda captures nothing, so that it can serve as a plain function pointer; the manager
  // arrives as its argument. The 10 ms wait for a queued event also paces the ticks when nothing
  // fires.
  auto body = [](void* argument) -> uint32_t {
    TimerManager* self = static_cast<TimerManager*>(argument);
    MP_Thread* thread = self->m_thread;
    while (thread->Running() && !self->m_stopping) self->RunOnce(10);
    return 0;
  };
  // Held until it is known, so the body finds its own thread object.
  MP_Thread* thread =
      Kelvo_KObjManager::GetInstance()->RegisterThread(body, this, 0, m_status, sizeof m_status, name.c_str());
  m_thread = thread;
  if (thread != nullptr) thread->Resume();
}

// ---- owners ----

uint32_t TimerManager::AddOwner(Kelvo_Timer* timer) {
  Kelvo_AutoLock guard(&m_ownerLock);
  if (m_freeOwners == nullptr) {
    // With 65,536 owners registered the answer is 0, which no owner id ever equals.
    if (m_ownerGroupCount >= kMaxGroups) return 0;
    AddGroup(m_ownerGroups, m_ownerGroupCount, m_freeOwners);
  }
  OwnerSlot* slot = m_freeOwners;
  m_freeOwners = slot->nextFree;
  slot->nextFree = nullptr;
  slot->timer = timer;
  slot->ownerId = MakeId(slot->group, slot->slot, NextSequence(m_ownerSequence));
  return slot->ownerId;
}

// The owner slot an id names (its group and slot bits), null for id 0 or a missing group.
OwnerSlot* TimerManager::OwnerSlotOf(uint32_t ownerId) const {
  // Uses the group and slot bits only. The slot may belong to a later owner by now, so callers
  // compare the full id themselves.
  if (ownerId == 0) return nullptr;
  OwnerSlot* group = m_ownerGroups[ownerId >> 24];
  return group != nullptr ? &group[(ownerId >> 16) & 0xFF] : nullptr;
}

void TimerManager::RemoveOwner(Kelvo_Timer* timer, uint32_t ownerId) {
  if (ownerId == 0) return;
  // Held while an OnTimer runs: once this returns, no OnTimer of the object runs.
  Kelvo_AutoLock guard(&m_ownerLock);
  OwnerSlot* slot = OwnerSlotOf(ownerId);
  // A stale id, or one that belongs to another object, changes nothing.
  if (slot == nullptr || slot->ownerId != ownerId || slot->timer != timer) return;
  {
    Kelvo_AutoLock timers(&m_timerLock);
    // FreeSlot takes the timer off the head of this list, so the loop advances and ends when the
    // list is empty.
    while (slot->timers != nullptr) {
      TimerSlot* t = slot->timers;
      Unlink(t);
      FreeSlot(t);
    }
  }
  slot->timer = nullptr;
  slot->ownerId = 0;
  slot->nextFree = m_freeOwners;
  m_freeOwners = slot;
}

// ---- timers ----

void TimerManager::Insert(TimerSlot* timer, uint32_t now, int32_t slack) {
  // Takes the first list with room; the lists are independent and need no balancing.
  DeltaList* list = nullptr;
  for (int i = 0; i < m_listCount; ++i) {
    if (m_lists[i]->count < kTimersPerList) {
      list = m_lists[i];
      break;
    }
  }
  if (list == nullptr) {
    DeltaList** grown = new DeltaList*[m_listCount + 1];
    std::memcpy(grown, m_lists, sizeof(DeltaList*) * static_cast<size_t>(m_listCount));
    delete[] m_lists;
    m_lists = grown;
    list = m_lists[m_listCount++] = new DeltaList;
  }
  // An empty list has no deltas to respect, so its clock restarts now.
  if (list->count == 0) list->stamp = now;
  int32_t elapsed = static_cast<int32_t>(now - list->stamp);
  if (elapsed < 0) elapsed = 5;
  // Deltas count from the list's stamp, so the time since then is added. With deltas 100 and 50, a
  // stamp 20 ms old, interval 100 and slack 1, the wait is 121: it passes the 100, is stored as
  // 21, and the timer behind drops from 50 to 29.
  int64_t delta = static_cast<int64_t>(timer->interval) + elapsed + slack;
  if (delta > INT32_MAX) delta = INT32_MAX;
  int32_t d = static_cast<int32_t>(delta);
  TimerSlot* p = list->head;
  // Equal due times go behind the existing ones, which keeps the order of arming.
  while (p != nullptr && d >= p->delta) {
    d -= p->delta;
    p = p->next;
  }
  timer->list = list;
  timer->delta = d;
  timer->next = p;
  if (p != nullptr) {
    p->delta -= d;
    timer->previous = p->previous;
    p->previous = timer;
  } else {
    timer->previous = list->tail;
    list->tail = timer;
  }
  if (timer->previous != nullptr) {
    timer->previous->next = timer;
  } else {
    list->head = timer;
  }
  ++list->count;
}

// Takes the timer out of its list; what it still had to wait and its lateness
// go on to the timer behind it.
void TimerManager::Unlink(TimerSlot* timer) {
  DeltaList* list = timer->list;
  if (list == nullptr) return;
  TimerSlot* next = timer->next;
  if (next != nullptr) {
    // The next timer inherits the wait, less the lateness. From delta 0 and lateness 7, a next
    // delta of 10 becomes 3, while a next delta of 5 becomes 0 with 2 ms of lateness left to pass
    // on.
    next->delta += timer->delta;
    if (timer->lateness > next->delta) {
      next->lateness = timer->lateness - next->delta;
      next->delta = 0;
    } else {
      next->delta -= timer->lateness;
    }
    timer->lateness = 0;
  }
  if (timer->previous != nullptr) {
    timer->previous->next = next;
  } else {
    list->head = next;
  }
  if (next != nullptr) {
    next->previous = timer->previous;
  } else {
    list->tail = timer->previous;
  }
  timer->previous = timer->next = nullptr;
  timer->list = nullptr;
  --list->count;
}

// The caller holds the timer lock and has unlinked the timer from its delta list before; only the
// owner's list is dealt with here.
void TimerManager::FreeSlot(TimerSlot* timer) {
  // Out of its owner's list of timers.
  if (timer->ownerPrevious != nullptr) {
    timer->ownerPrevious->ownerNext = timer->ownerNext;
  } else if (timer->ownerId != 0) {
    OwnerSlot* owner = OwnerSlotOf(timer->ownerId);
    // The head is compared because a timer set for an owner already gone is in no owner's list,
    // and the slot may now serve another owner.
    if (owner != nullptr && owner->timers == timer) owner->timers = timer->ownerNext;
  }
  if (timer->ownerNext != nullptr) timer->ownerNext->ownerPrevious = timer->ownerPrevious;
  timer->ownerPrevious = timer->ownerNext = nullptr;
  --m_armed;
  // From here on the old id fails the comparison in FindLocked.
  timer->id = 0;
  timer->ownerId = 0;
  timer->data.clear();
  timer->hasData = false;
  timer->lateness = 0;
  timer->nextFree = m_freeTimers;
  m_freeTimers = timer;
}

uint32_t TimerManager::Set(uint32_t ownerId, uint32_t count, uint32_t ms, uint32_t owner, uint32_t attr,
                           uint32_t seq, const char* data) {
  // Returns 0, the value that never names a timer, and takes no slot.
  if (count == 0) return 0;
  Kelvo_AutoLock guard(&m_timerLock);
  if (m_freeTimers == nullptr) {
    if (m_timerGroupCount >= kMaxGroups) {
      Kelvo_KernelDebugLog(0, "!!SetTimer(ms=%d,owner=%d,attr=%d,seq=%d,data=%s) 失败，资源不足!!\n",
                           static_cast<int>(ms), static_cast<int>(owner), static_cast<int>(attr),
                           static_cast<int>(seq), data ? data : "NULL");
      return 0;
    }
    AddGroup(m_timerGroups, m_timerGroupCount, m_freeTimers);
    Kelvo_KernelDebugLog(0, "成功分配第%d个定时资源组(每组256个资源)\n", m_timerGroupCount);
    Kelvo_KernelDebugPrint(0, "成功分配第%d个定时资源组(每组256个资源)\n", m_timerGroupCount);
  }
  TimerSlot* timer = m_freeTimers;
  m_freeTimers = timer->nextFree;
  timer->nextFree = nullptr;
  ++m_armed;
  timer->id = MakeId(timer->group, timer->slot, NextSequence(m_timerSequence));
  timer->owner = owner;
  timer->attr = attr;
  timer->seq = seq;
  timer->interval = ms;
  timer->remaining = count;
  timer->ownerId = ownerId;
  timer->fireCount = 0;
  timer->lateness = 0;
  timer->hasData = data != nullptr;
  if (data != nullptr) timer->data.assign(data);
  // Into the owner's list of timers.
  if (ownerId != 0) {
    OwnerSlot* slot = OwnerSlotOf(ownerId);
    // A timer whose owner id is no longer current is armed all the same, but not linked to whoever
    // holds the slot now.
    if (slot != nullptr && slot->ownerId == ownerId) {
      timer->ownerNext = slot->timers;
      if (slot->timers != nullptr) slot->timers->ownerPrevious = timer;
      slot->timers = timer;
    }
  }
  Insert(timer, TickCount(), 1);
  return timer->id;
}

TimerSlot* TimerManager::FindLocked(uint32_t id, const char* operation) {
  TimerSlot* group = m_timerGroups[id >> 24];
  if (group == nullptr) {
    Kelvo_KernelDebugLog(0, "!!%s(identify=0x%x) 失败,对象不存在!!\n", operation, id);
    return nullptr;
  }
  TimerSlot* timer = &group[(id >> 16) & 0xFF];
  // The whole id is compared, sequence included, so an id kept from before the slot was reused is
  // turned away.
  if (timer->id != id) {
    Kelvo_KernelDebugLog(0, "!!%s(identify=0x%x) 失败,对象不匹配,real id=0x%x!!\n", operation, id, timer->id);
    return nullptr;
  }
  return timer;
}

// Stops future firings only. An event that Tick has already queued is still delivered, because
// Deliver checks the owner and not the timer.
void TimerManager::Clear(uint32_t id) {
  if (id == 0) return;
  Kelvo_AutoLock guard(&m_timerLock);
  TimerSlot* timer = FindLocked(id, "ClearTimer");
  if (timer == nullptr) return;
  Unlink(timer);
  FreeSlot(timer);
}

uint32_t TimerManager::Reset(uint32_t id, uint32_t ms) {
  if (id == 0) return 0;
  Kelvo_AutoLock guard(&m_timerLock);
  TimerSlot* timer = FindLocked(id, "ClearTimer");
  if (timer == nullptr) return 0;
  Unlink(timer);
  // An interval of 0 means keep the present one. The id and the number of remaining firings stay;
  // only the fire count starts over.
  if (ms != 0) timer->interval = ms;
  timer->fireCount = 0;
  Insert(timer, TickCount(), 1);
  return id;
}

int32_t TimerManager::Watch(uint32_t id, int stop) {
  if (id == 0) return 0;
  Kelvo_AutoLock guard(&m_timerLock);
  TimerSlot* timer = FindLocked(id, "StopWatch");
  if (timer == nullptr) return -1;
  // The deltas count from the list's stamp; what has passed since then is
  // already gone from the time still to wait.
  int64_t sum = 0;
  for (TimerSlot* p = timer->list ? timer->list->head : nullptr; p != nullptr; p = p->next) {
    // Adding up the deltas through this timer gives its wait from the stamp. Deltas 100, 50 and 50
    // give 200 for the third; with a stamp 30 ms old 170 are left, so an interval of 200 yields 30
    // ms passed.
    sum += p->delta;
    if (p == timer) break;
  }
  if (timer->list != nullptr) sum -= static_cast<int32_t>(TickCount() - timer->list->stamp);
  int64_t passed = static_cast<int64_t>(timer->interval) - sum;
  // Set adds 1 ms of slack, so right after arming 100 ms the sum is 101 and the difference is -1.
  if (passed < 0) passed = 0;
  const int32_t result = static_cast<int32_t>(passed);
  if (stop) {
    Unlink(timer);
    FreeSlot(timer);
  }
  return result;
}

void TimerManager::Tick(uint32_t now) {
  Kelvo_AutoLock guard(&m_timerLock);
  const uint64_t serial = ++m_tickSerial;
  for (int i = 0; i < m_listCount; ++i) {
    DeltaList* list = m_lists[i];
    if (list->count == 0) continue;
    int32_t elapsed = static_cast<int32_t>(now - list->stamp);
    if (elapsed < 0) elapsed = 10;
    list->stamp = now;
    TimerSlot* timer = list->head;
    if (timer->delta > elapsed) {
      // Only the head is reduced, which brings all timers behind it closer too. A head of 20 after
      // 17 ms has 3 left, within the early bound, and fires now.
      timer->delta -= elapsed;
      if (timer->delta > kEarlyBound) continue;
      timer->lateness = 0;
    } else {
      // An overshoot is remembered, not lost: delta 5 after 12 ms leaves 7, which Unlink takes off
      // the next timer, so one tick can fire several in a row.
      timer->lateness += elapsed - timer->delta;
      timer->delta = 0;
    }
    // A timer fires at most once a tick, even one re-armed with a tiny interval.
    while (timer != nullptr && timer->delta <= kEarlyBound && timer->firedInTick != serial) {
      // Read first, because Unlink clears the link and Insert may set a different one.
      TimerSlot* next = timer->next;
      ++timer->fireCount;
      timer->firedInTick = serial;
      FiredTimer* fired = new FiredTimer;
      fired->id = timer->id;
      fired->fireCount = timer->fireCount;
      fired->owner = timer->owner;
      fired->attr = timer->attr;
      fired->seq = timer->seq;
      fired->interval = timer->interval;
      fired->ownerId = timer->ownerId;
      fired->hasData = timer->hasData;
      if (timer->hasData) fired->data = timer->data;
      // Must precede both FreeSlot and Insert; it also settles the next timer's delta, which the
      // loop condition then tests.
      Unlink(timer);
      if (timer->remaining != Kelvo_Timer::Forever) --timer->remaining;
      if (timer->remaining == 0) {
        FreeSlot(timer);
      } else {
        Insert(timer, now, 0);  // due a full interval after this tick; lateness is not made up
      }
      m_fired.AddItemAtTail(fired);
      timer = next;
    }
  }
}

void TimerManager::Deliver(int32_t waitMs) {
  // Only the first removal waits; after that the queue is drained without waiting.
  for (Kelvo_QueueObject* item = m_fired.RemoveItemAtHead(waitMs); item != nullptr;
       item = m_fired.RemoveItemAtHead(0)) {
    FiredTimer* fired = static_cast<FiredTimer*>(item);
    // The text goes into the status buffer handed to RegisterThread and is cleared after the call,
    // so it describes the event in progress.
    std::snprintf(m_status, sizeof m_status, "id=[%d],owner=[%d],time=[%d],attr=[%d]", static_cast<int>(fired->id),
                  static_cast<int>(fired->owner), static_cast<int>(fired->interval), static_cast<int>(fired->attr));
    {
      Kelvo_AutoLock guard(&m_ownerLock);
      const uint32_t ownerId = fired->ownerId;
      OwnerSlot* slot = OwnerSlotOf(ownerId);
      // The id is checked under the owner lock, which stays held through OnTimer. An event whose
      // owner was removed in the meantime is dropped here.
      if (slot != nullptr && slot->ownerId == ownerId && slot->timer != nullptr) {
        try {
          slot->timer->OnTimer(fired->id, fired->fireCount, fired->owner, fired->attr, fired->seq,
                               fired->hasData ? fired->data.c_str() : nullptr);
        } catch (...) {
          // An exception ends here, so one failing callback does not stop the thread or the events
          // behind it.
          Kelvo_KernelDebugLog(1, "<error> OnTimer Fatal ERROR!!!");
        }
      }
    }
    m_status[0] = 0;
    delete fired;
  }
}

int32_t TimerManager::ArmedCount() {
  Kelvo_AutoLock guard(&m_timerLock);
  return m_armed;
}

void TimerManager::RunOnce(int32_t waitMs) {
  // Events found by this round's Tick are delivered by the next round's Deliver.
  Deliver(waitMs);
  Tick(TickCount());
}
