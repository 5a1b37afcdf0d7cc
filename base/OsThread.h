#pragma once
// Thread start and priorities over pthreads.
#include <cstdint>

namespace OsLayer {

typedef void* (*ThreadEntry)(void* argument);

// What ThreadGetPriority gives for a thread it cannot ask about.
constexpr int ThreadPriorityError = 0x7FFFFFFF;

struct Thread;
// Creates a thread running entry(argument). When runNow is 0 the thread is
// created held and starts only at ThreadResume. Returns 1 and fills id and
// handle, or 0 on failure. A null handle pointer detaches the thread.
int ThreadStart(ThreadEntry entry, void* argument, int runNow, uint32_t* id, Thread** handle);
// Lets a thread created held start; returns the previous hold count (1 for a
// held thread, 0 when it was already running), -1 for a null handle.
int ThreadResume(Thread* thread);
// Waits for the thread's end and frees the handle. 1 on success. A thread
// still held ends without running its entry.
int ThreadJoin(Thread* thread);
// Frees the handle without waiting; the thread runs on by itself. A thread
// still held ends without running its entry.
void ThreadDetach(Thread* thread);
// The thread's nice value negated (higher runs first), or ThreadPriorityError.
int ThreadGetPriority(Thread* thread);
// Sets the nice value to -priority. 1 when the system accepted it, 0 when it refused.
int ThreadSetPriority(Thread* thread, int priority);
// Kernel thread id of the calling thread.
uint32_t CurrentThreadId();

}  // namespace OsLayer
