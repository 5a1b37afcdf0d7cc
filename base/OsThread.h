#pragma once
// Thread start and priorities over pthreads.
#include <cstdint>

namespace OsLayer {

typedef void* (*ThreadEntry)(void* argument);

struct Thread;
// Creates a thread running entry(argument). When runNow is 0 the thread is
// created held and starts only at ThreadResume. Returns 1 and fills id and
// handle, or 0 on failure.
int ThreadStart(ThreadEntry entry, void* argument, int runNow, uint32_t* id, Thread** handle);
// Lets a thread created held start; returns the previous hold count (1 for a
// held thread, 0 when it was already running).
int ThreadResume(Thread* thread);
// Waits for the thread's end and frees the handle. 1 on success.
int ThreadJoin(Thread* thread);
// Frees the handle without waiting; the thread runs on by itself.
void ThreadDetach(Thread* thread);
int ThreadGetPriority(Thread* thread);
// 1 when the system accepted the priority, 0 when it refused.
int ThreadSetPriority(Thread* thread, int priority);
// Kernel thread id of the calling thread.
uint32_t CurrentThreadId();

}  // namespace OsLayer
