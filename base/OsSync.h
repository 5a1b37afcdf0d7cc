#pragma once
// Synchronisation primitives of the base library, over pthreads. The lock and
// event classes are built on these; nothing else calls pthreads for them.
#include <cstdint>

namespace OsLayer {

// Wait results, as the library's callers compare them.
enum WaitResult { WaitSignalled = 0, WaitTimedOut = 258, WaitFailed = -1 };
// A wait of this many milliseconds has no limit.
constexpr uint32_t WaitForever = 0xFFFFFFFFu;

// In-process recursive lock.
struct CriticalSection;
CriticalSection* CriticalSectionCreate();
void CriticalSectionDelete(CriticalSection* cs);
void CriticalSectionEnter(CriticalSection* cs);
void CriticalSectionLeave(CriticalSection* cs);

// Recursive mutex that tracks its owning thread and recursion count. A named one
// is shared with other processes through a lock file held with flock.
struct Mutex;
// A name already open in this process gives the same mutex, not owned anew.
Mutex* MutexCreate(int initiallyOwned, const char* name);  // null on failure
// Never releases a mutex that another thread owns.
void MutexDestroy(Mutex* mutex);
// ms of -1 (or WaitForever) waits without limit. WaitSignalled when owned, else WaitTimedOut / WaitFailed.
int MutexWait(Mutex* mutex, int32_t ms);
int MutexRelease(Mutex* mutex);  // 1 released one level, 0 when the caller is not the owner
int MutexBusy(Mutex* mutex);     // 1 when a wait of 0 ms would time out; ownership is left as it was

// Counting semaphore with a maximum count; a named one is a POSIX named
// semaphore, with the maximum kept here.
struct Semaphore;
Semaphore* SemaphoreCreate(int32_t initialCount, int32_t maximumCount, const char* name);  // null on failure
// Threads still blocked in a wait keep the object alive until they leave.
void SemaphoreClose(Semaphore* semaphore);
int SemaphoreRelease(Semaphore* semaphore, int32_t count);  // 1, or 0 when count < 1 or past the maximum
int SemaphoreWait(Semaphore* semaphore, int32_t ms);        // 0 taken, 258 timed out, -1 failed

// Manual-reset event with its own guard mutex. A Set releases every thread
// blocked in a wait at that moment, even when the event is reset right after.
struct Event;
Event* EventCreate();  // starts unsignalled
void EventDestroy(Event* event);
void EventLockGuard(Event* event);
void EventUnlockGuard(Event* event);
// With the guard held:
int EventSetLocked(Event* event);    // signals; non-zero on success
int EventResetLocked(Event* event);  // unsignals; non-zero on success
int EventIsSignalledLocked(Event* event);
// With the guard held: releases it, waits up to ms for a signal, takes it back.
// 0 signalled, 258 timed out, -1 failed.
int EventWaitLocked(Event* event, uint32_t ms);

}  // namespace OsLayer
