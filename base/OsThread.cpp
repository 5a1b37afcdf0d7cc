#include "OsThread.h"

#include <atomic>
#include <cerrno>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace OsLayer {

struct Thread {
  pthread_t thread{};
  ThreadEntry entry = nullptr;
  void* argument = nullptr;
  pthread_mutex_t gate;
  pthread_cond_t gateChanged;
  int holdCount = 0;       // > 0 while the thread waits at its gate
  bool started = false;    // the thread has recorded its id
  bool abandoned = false;  // the handle went before a resume: the entry never runs
  bool finished = false;   // the entry has returned; the id may soon be another thread's
  pid_t id = 0;
  std::atomic<int> references{2};  // the handle and the thread itself
};

namespace {

void DropReference(Thread* thread) {
  if (thread->references.fetch_sub(1) != 1) return;
  pthread_cond_destroy(&thread->gateChanged);
  pthread_mutex_destroy(&thread->gate);
  delete thread;
}

// Marks the end and drops the thread's reference also when the thread leaves
// by pthread_exit, whose unwinding skips the rest of RunThread.
struct RunEnd {
  Thread* thread;
  ~RunEnd() {
    pthread_mutex_lock(&thread->gate);
    thread->finished = true;
    pthread_mutex_unlock(&thread->gate);
    DropReference(thread);
  }
};

void* RunThread(void* argument) {
  Thread* thread = static_cast<Thread*>(argument);
  const RunEnd end{thread};
  pthread_mutex_lock(&thread->gate);
  thread->id = gettid();
  thread->started = true;
  pthread_cond_broadcast(&thread->gateChanged);
  while (thread->holdCount > 0 && !thread->abandoned) pthread_cond_wait(&thread->gateChanged, &thread->gate);
  const bool run = !thread->abandoned;
  pthread_mutex_unlock(&thread->gate);

  return run ? thread->entry(thread->argument) : nullptr;
}

void AbandonIfHeld(Thread* thread) {
  pthread_mutex_lock(&thread->gate);
  if (thread->holdCount > 0) {
    thread->abandoned = true;
    pthread_cond_broadcast(&thread->gateChanged);
  }
  pthread_mutex_unlock(&thread->gate);
}

}  // namespace

int ThreadStart(ThreadEntry entry, void* argument, int runNow, uint32_t* id, Thread** handle) {
  if (entry == nullptr) return 0;
  Thread* thread = new (std::nothrow) Thread;
  if (thread == nullptr) return 0;
  if (pthread_mutex_init(&thread->gate, nullptr) != 0) {
    delete thread;
    return 0;
  }
  if (pthread_cond_init(&thread->gateChanged, nullptr) != 0) {
    pthread_mutex_destroy(&thread->gate);
    delete thread;
    return 0;
  }
  thread->entry = entry;
  thread->argument = argument;
  thread->holdCount = runNow != 0 ? 0 : 1;
  if (pthread_create(&thread->thread, nullptr, RunThread, thread) != 0) {
    pthread_cond_destroy(&thread->gateChanged);
    pthread_mutex_destroy(&thread->gate);
    delete thread;
    return 0;
  }
  // The id is the kernel's, known only once the thread runs.
  pthread_mutex_lock(&thread->gate);
  while (!thread->started) pthread_cond_wait(&thread->gateChanged, &thread->gate);
  const pid_t threadId = thread->id;
  pthread_mutex_unlock(&thread->gate);
  if (id != nullptr) *id = static_cast<uint32_t>(threadId);
  if (handle != nullptr) {
    *handle = thread;
  } else {
    ThreadDetach(thread);
  }
  return 1;
}

int ThreadResume(Thread* thread) {
  if (thread == nullptr) return -1;
  pthread_mutex_lock(&thread->gate);
  const int previous = thread->holdCount;
  if (thread->holdCount > 0 && --thread->holdCount == 0) pthread_cond_broadcast(&thread->gateChanged);
  pthread_mutex_unlock(&thread->gate);
  return previous;
}

int ThreadJoin(Thread* thread) {
  if (thread == nullptr) return 0;
  AbandonIfHeld(thread);
  const int rc = pthread_join(thread->thread, nullptr);
  DropReference(thread);
  return rc == 0 ? 1 : 0;
}

void ThreadDetach(Thread* thread) {
  if (thread == nullptr) return;
  AbandonIfHeld(thread);
  pthread_detach(thread->thread);
  DropReference(thread);
}

int ThreadGetPriority(Thread* thread) {
  if (thread == nullptr) return ThreadPriorityError;
  int priority = ThreadPriorityError;
  // Asked under the gate, so an ended thread's id is never asked about.
  pthread_mutex_lock(&thread->gate);
  if (!thread->finished) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread->id));
    if (!(nice == -1 && errno != 0)) priority = -nice;
  }
  pthread_mutex_unlock(&thread->gate);
  return priority;
}

int ThreadSetPriority(Thread* thread, int priority) {
  if (thread == nullptr) return 0;
  // Wider than any nice value; keeps the negation from overflowing.
  if (priority < -100) priority = -100;
  if (priority > 100) priority = 100;
  int accepted = 0;
  pthread_mutex_lock(&thread->gate);
  if (!thread->finished) accepted = setpriority(PRIO_PROCESS, static_cast<id_t>(thread->id), -priority) == 0;
  pthread_mutex_unlock(&thread->gate);
  return accepted;
}

uint32_t CurrentThreadId() {
  // Asked for on every log line: one system call per thread is enough.
  static thread_local const uint32_t id = static_cast<uint32_t>(gettid());
  return id;
}

}  // namespace OsLayer
