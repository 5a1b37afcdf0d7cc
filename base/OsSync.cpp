#include "OsSync.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <semaphore.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "OsFiles.h"

namespace OsLayer {
namespace {

constexpr long kNanosPerSecond = 1000000000L;

timespec Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

timespec DeadlineAfter(uint32_t ms) {
  timespec t = Now();
  t.tv_sec += static_cast<time_t>(ms / 1000u);
  t.tv_nsec += static_cast<long>(ms % 1000u) * 1000000L;
  if (t.tv_nsec >= kNanosPerSecond) {
    t.tv_sec += 1;
    t.tv_nsec -= kNanosPerSecond;
  }
  return t;
}

// Nanoseconds left until the deadline, 0 once it has passed.
int64_t NanosLeft(const timespec& deadline) {
  const timespec now = Now();
  const int64_t left = (static_cast<int64_t>(deadline.tv_sec) - now.tv_sec) * kNanosPerSecond +
                       (deadline.tv_nsec - now.tv_nsec);
  return left > 0 ? left : 0;
}

// Every timed wait of the layer measures against CLOCK_MONOTONIC, so a change
// of the wall clock neither shortens nor stretches it.
bool InitMonotonicCondition(pthread_cond_t* condition) {
  pthread_condattr_t attr;
  if (pthread_condattr_init(&attr) != 0) return false;
  const bool ok = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) == 0 &&
                  pthread_cond_init(condition, &attr) == 0;
  pthread_condattr_destroy(&attr);
  return ok;
}

// A null deadline waits without limit. 0, ETIMEDOUT or another error number.
int WaitCondition(pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* deadline) {
  return deadline != nullptr ? pthread_cond_timedwait(condition, mutex, deadline)
                             : pthread_cond_wait(condition, mutex);
}

// A name never leaves its folder: path separators become "_".
std::string SanitizedName(const char* name) {
  std::string text(name);
  for (char& c : text) {
    if (c == '/' || c == '\\') c = '_';
  }
  return text;
}

bool HasName(const char* name) { return name != nullptr && name[0] != '\0'; }

pid_t CallingThread() { return gettid(); }

}  // namespace

// ---------------------------------------------------------------------------
// Critical section

struct CriticalSection {
  pthread_mutex_t mutex;
};

CriticalSection* CriticalSectionCreate() {
  CriticalSection* section = new (std::nothrow) CriticalSection;
  if (section == nullptr) return nullptr;
  pthread_mutexattr_t attr;
  bool ok = pthread_mutexattr_init(&attr) == 0;
  if (ok) {
    ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
         pthread_mutex_init(&section->mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
  }
  if (!ok) {
    delete section;
    return nullptr;
  }
  return section;
}

void CriticalSectionDelete(CriticalSection* cs) {
  if (cs == nullptr) return;
  pthread_mutex_destroy(&cs->mutex);
  delete cs;
}

void CriticalSectionEnter(CriticalSection* cs) {
  if (cs != nullptr) pthread_mutex_lock(&cs->mutex);
}

void CriticalSectionLeave(CriticalSection* cs) {
  if (cs != nullptr) pthread_mutex_unlock(&cs->mutex);
}

// ---------------------------------------------------------------------------
// Mutex
//
// Ownership inside the process is tracked here (owning thread, recursion), so
// a release by another thread is refused. A named mutex is one object per name
// in a process, as every handle to a named system mutex reaches the same one;
// other processes are kept out by flock on a lock file, held while a thread of
// this process owns the mutex. The kernel drops that flock when its process
// dies, so an owner that ended cannot be told from a free mutex: the next wait
// simply obtains it. Lock files are never deleted: removing one could let two
// processes lock different files of the same name.

struct Mutex {
  pthread_mutex_t guard;
  pthread_cond_t released;  // signalled when owner becomes 0
  pid_t owner = 0;          // kernel thread id, 0 when no thread of this process owns it
  uint32_t recursion = 0;   // 0 while the owner is still taking the lock file
  int lockFile = -1;        // named only
  std::string path;         // named only: the lock file, also the key among named mutexes
  int handles = 1;          // named: guarded by the registry lock
  Mutex* next = nullptr;    // named mutexes of this process
};

namespace {

pthread_mutex_t g_namedMutexesLock = PTHREAD_MUTEX_INITIALIZER;
Mutex* g_namedMutexes = nullptr;
pthread_once_t g_forkHandlersOnce = PTHREAD_ONCE_INIT;

void PrepareFork() { pthread_mutex_lock(&g_namedMutexesLock); }
void ResumeParentAfterFork() { pthread_mutex_unlock(&g_namedMutexesLock); }
// The inherited named mutexes share their lock files' flocks with the parent,
// so a child that opens a name again must get a lock file of its own.
void ResumeChildAfterFork() {
  g_namedMutexes = nullptr;
  pthread_mutex_unlock(&g_namedMutexesLock);
}
void InstallForkHandlers() { pthread_atfork(PrepareFork, ResumeParentAfterFork, ResumeChildAfterFork); }

// The folder comes from the environment, in the disk's form already; only the
// name is converted.
std::string LockFilePath(const char* name) {
  const char* folder = getenv("KELVO_LOCK_DIR");
  std::string path = (folder != nullptr && folder[0] != '\0') ? folder : "/tmp";
  path += '/';
  path += SanitizedName(OsLayer::ToSystemPath(name).c_str());
  path += ".lock";
  return path;
}

Mutex* NewMutexObject() {
  Mutex* mutex = new (std::nothrow) Mutex;
  if (mutex == nullptr) return nullptr;
  if (pthread_mutex_init(&mutex->guard, nullptr) != 0) {
    delete mutex;
    return nullptr;
  }
  if (!InitMonotonicCondition(&mutex->released)) {
    pthread_mutex_destroy(&mutex->guard);
    delete mutex;
    return nullptr;
  }
  return mutex;
}

void DeleteMutexObject(Mutex* mutex) {
  if (mutex->lockFile >= 0) close(mutex->lockFile);
  pthread_cond_destroy(&mutex->released);
  pthread_mutex_destroy(&mutex->guard);
  delete mutex;
}

Mutex* FindNamedMutex(const std::string& path) {
  for (Mutex* m = g_namedMutexes; m != nullptr; m = m->next) {
    if (m->path == path) return m;
  }
  return nullptr;
}

void UnlistNamedMutex(Mutex* mutex) {
  for (Mutex** link = &g_namedMutexes; *link != nullptr; link = &(*link)->next) {
    if (*link == mutex) {
      *link = mutex->next;
      return;
    }
  }
}

// Takes the flock by the deadline (null: without limit). Another process's
// hold can only be polled, so timed waits retry with a growing pause.
int LockFileAcquire(int fd, const timespec* deadline) {
  if (deadline == nullptr) {
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) return WaitFailed;
    }
    return WaitSignalled;
  }
  int64_t pauseNanos = 500000;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return WaitSignalled;
    if (errno != EWOULDBLOCK && errno != EINTR) return WaitFailed;
    const int64_t left = NanosLeft(*deadline);
    if (left == 0) return WaitTimedOut;
    const int64_t pause = pauseNanos < left ? pauseNanos : left;
    const timespec pauseTime{static_cast<time_t>(pause / kNanosPerSecond), static_cast<long>(pause % kNanosPerSecond)};
    nanosleep(&pauseTime, nullptr);
    if (pauseNanos < 20000000) pauseNanos *= 2;
  }
}

Mutex* CreateNamedMutex(int initiallyOwned, const char* name) {
  std::string path;
  try {
    path = LockFilePath(name);
  } catch (...) {
    return nullptr;
  }
  pthread_once(&g_forkHandlersOnce, InstallForkHandlers);
  pthread_mutex_lock(&g_namedMutexesLock);
  // A name already open in this process is the same mutex; opening it never grants ownership.
  if (Mutex* existing = FindNamedMutex(path)) {
    ++existing->handles;
    pthread_mutex_unlock(&g_namedMutexesLock);
    return existing;
  }
  Mutex* mutex = NewMutexObject();
  if (mutex != nullptr) {
    mutex->lockFile = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = mutex->lockFile >= 0;
    if (ok) {
      try {
        mutex->path = std::move(path);
      } catch (...) {
        ok = false;
      }
    }
    if (!ok) {
      DeleteMutexObject(mutex);
      mutex = nullptr;
    } else {
      // Held by another process: created all the same, but not owned.
      if (initiallyOwned != 0 && flock(mutex->lockFile, LOCK_EX | LOCK_NB) == 0) {
        mutex->owner = CallingThread();
        mutex->recursion = 1;
      }
      mutex->next = g_namedMutexes;
      g_namedMutexes = mutex;
    }
  }
  pthread_mutex_unlock(&g_namedMutexesLock);
  return mutex;
}

}  // namespace

Mutex* MutexCreate(int initiallyOwned, const char* name) {
  if (HasName(name)) return CreateNamedMutex(initiallyOwned, name);
  Mutex* mutex = NewMutexObject();
  if (mutex != nullptr && initiallyOwned != 0) {
    mutex->owner = CallingThread();
    mutex->recursion = 1;
  }
  return mutex;
}

void MutexDestroy(Mutex* mutex) {
  if (mutex == nullptr) return;
  const bool named = !mutex->path.empty();
  if (named) pthread_mutex_lock(&g_namedMutexesLock);
  pthread_mutex_lock(&mutex->guard);
  bool remove = false;
  if (--mutex->handles == 0) {
    // The caller's own ownership ends with its last handle; nothing could release it later.
    if (mutex->owner == CallingThread() && mutex->recursion > 0) {
      mutex->owner = 0;
      mutex->recursion = 0;
      if (mutex->lockFile >= 0) flock(mutex->lockFile, LOCK_UN);
    }
    // A named one owned by another thread stays listed and held: reopening the
    // name reaches it again, so its owner can still release it.
    remove = !named || mutex->owner == 0;
  }
  pthread_mutex_unlock(&mutex->guard);
  if (named) {
    if (remove) UnlistNamedMutex(mutex);
    pthread_mutex_unlock(&g_namedMutexesLock);
  }
  if (remove) DeleteMutexObject(mutex);
}

int MutexWait(Mutex* mutex, int32_t ms) {
  if (mutex == nullptr) return WaitFailed;
  const uint32_t limitMs = static_cast<uint32_t>(ms);
  timespec deadline{};
  const timespec* limit = nullptr;
  if (limitMs != WaitForever) {
    deadline = DeadlineAfter(limitMs);
    limit = &deadline;
  }
  const pid_t self = CallingThread();
  pthread_mutex_lock(&mutex->guard);
  if (mutex->owner == self) {
    ++mutex->recursion;
    pthread_mutex_unlock(&mutex->guard);
    return WaitSignalled;
  }
  while (mutex->owner != 0) {
    const int rc = limitMs == 0 ? ETIMEDOUT : WaitCondition(&mutex->released, &mutex->guard, limit);
    if (mutex->owner == 0) break;
    if (rc != 0) {
      pthread_mutex_unlock(&mutex->guard);
      return rc == ETIMEDOUT ? WaitTimedOut : WaitFailed;
    }
  }
  mutex->owner = self;
  if (mutex->lockFile < 0) {
    mutex->recursion = 1;
    pthread_mutex_unlock(&mutex->guard);
    return WaitSignalled;
  }
  // Claimed in this process; the lock file is taken without the guard so the
  // other threads' probes and waits go on meanwhile.
  pthread_mutex_unlock(&mutex->guard);
  const int result = LockFileAcquire(mutex->lockFile, limit);
  pthread_mutex_lock(&mutex->guard);
  if (result == WaitSignalled) {
    mutex->recursion = 1;
  } else {
    mutex->owner = 0;
    pthread_cond_signal(&mutex->released);
  }
  pthread_mutex_unlock(&mutex->guard);
  return result;
}

int MutexRelease(Mutex* mutex) {
  if (mutex == nullptr) return 0;
  pthread_mutex_lock(&mutex->guard);
  if (mutex->owner != CallingThread() || mutex->recursion == 0) {
    pthread_mutex_unlock(&mutex->guard);
    return 0;
  }
  if (--mutex->recursion == 0) {
    if (mutex->lockFile >= 0) flock(mutex->lockFile, LOCK_UN);
    mutex->owner = 0;
    pthread_cond_signal(&mutex->released);
  }
  pthread_mutex_unlock(&mutex->guard);
  return 1;
}

int MutexBusy(Mutex* mutex) {
  if (mutex == nullptr) return 0;
  pthread_mutex_lock(&mutex->guard);
  int busy = 0;
  if (mutex->owner != 0) {
    busy = mutex->owner != CallingThread();
  } else if (mutex->lockFile >= 0) {
    // No thread here owns it, so the probe may take the lock file and give it back.
    if (flock(mutex->lockFile, LOCK_EX | LOCK_NB) == 0) {
      flock(mutex->lockFile, LOCK_UN);
    } else {
      busy = errno == EWOULDBLOCK;
    }
  }
  pthread_mutex_unlock(&mutex->guard);
  return busy;
}

// ---------------------------------------------------------------------------
// Semaphore

struct Semaphore {
  pthread_mutex_t guard;
  pthread_cond_t posted;    // unnamed only
  int32_t count = 0;        // unnamed only
  int32_t maximum = 0;
  sem_t* named = nullptr;   // a POSIX named semaphore holds the count instead
  int users = 1;            // the handle plus every thread inside a wait; the last one frees
};

namespace {

void DeleteSemaphoreObject(Semaphore* semaphore) {
  if (semaphore->named != nullptr) sem_close(semaphore->named);
  pthread_cond_destroy(&semaphore->posted);
  pthread_mutex_destroy(&semaphore->guard);
  delete semaphore;
}

// Called with the guard held; drops one user and tells whether it was the last.
bool LeaveSemaphore(Semaphore* semaphore) {
  const bool last = --semaphore->users == 0;
  pthread_mutex_unlock(&semaphore->guard);
  return last;
}

int WaitNamedSemaphore(sem_t* named, uint32_t ms) {
  if (ms == 0) {
    while (sem_trywait(named) != 0) {
      if (errno == EAGAIN) return WaitTimedOut;
      if (errno != EINTR) return WaitFailed;
    }
    return WaitSignalled;
  }
  if (ms == WaitForever) {
    while (sem_wait(named) != 0) {
      if (errno != EINTR) return WaitFailed;
    }
    return WaitSignalled;
  }
  const timespec deadline = DeadlineAfter(ms);
  while (sem_clockwait(named, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno == ETIMEDOUT) return WaitTimedOut;
    if (errno != EINTR) return WaitFailed;
  }
  return WaitSignalled;
}

int WaitUnnamedSemaphore(Semaphore* semaphore, uint32_t ms) {
  timespec deadline{};
  const timespec* limit = nullptr;
  if (ms != WaitForever) {
    deadline = DeadlineAfter(ms);
    limit = &deadline;
  }
  while (semaphore->count == 0) {
    const int rc = ms == 0 ? ETIMEDOUT : WaitCondition(&semaphore->posted, &semaphore->guard, limit);
    if (semaphore->count > 0) break;
    if (rc != 0) return rc == ETIMEDOUT ? WaitTimedOut : WaitFailed;
  }
  --semaphore->count;
  return WaitSignalled;
}

}  // namespace

Semaphore* SemaphoreCreate(int32_t initialCount, int32_t maximumCount, const char* name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) return nullptr;
  Semaphore* semaphore = new (std::nothrow) Semaphore;
  if (semaphore == nullptr) return nullptr;
  if (pthread_mutex_init(&semaphore->guard, nullptr) != 0) {
    delete semaphore;
    return nullptr;
  }
  if (!InitMonotonicCondition(&semaphore->posted)) {
    pthread_mutex_destroy(&semaphore->guard);
    delete semaphore;
    return nullptr;
  }
  semaphore->count = initialCount;
  semaphore->maximum = maximumCount;
  if (HasName(name)) {
    // An existing semaphore of that name is opened with the count it has.
    try {
      std::string semaphoreName(1, '/');
      semaphoreName += SanitizedName(name);
      sem_t* named = sem_open(semaphoreName.c_str(), O_CREAT, 0600, static_cast<unsigned>(initialCount));
      if (named != SEM_FAILED) semaphore->named = named;
    } catch (...) {
    }
    if (semaphore->named == nullptr) {
      DeleteSemaphoreObject(semaphore);
      return nullptr;
    }
  }
  return semaphore;
}

void SemaphoreClose(Semaphore* semaphore) {
  if (semaphore == nullptr) return;
  pthread_mutex_lock(&semaphore->guard);
  if (LeaveSemaphore(semaphore)) DeleteSemaphoreObject(semaphore);
}

int SemaphoreRelease(Semaphore* semaphore, int32_t count) {
  if (semaphore == nullptr || count <= 0) return 0;
  int result = 1;
  pthread_mutex_lock(&semaphore->guard);
  if (semaphore->named == nullptr) {
    if (static_cast<int64_t>(semaphore->count) + count > semaphore->maximum) {
      result = 0;
    } else {
      semaphore->count += count;
      if (count == 1) {
        pthread_cond_signal(&semaphore->posted);
      } else {
        pthread_cond_broadcast(&semaphore->posted);
      }
    }
  } else {
    // The maximum is this process's own; another process posting at the same
    // moment can still carry the count past it.
    int value = 0;
    if (sem_getvalue(semaphore->named, &value) != 0 ||
        static_cast<int64_t>(value) + count > semaphore->maximum) {
      result = 0;
    } else {
      for (int32_t i = 0; i < count && result == 1; ++i) {
        if (sem_post(semaphore->named) != 0) result = 0;
      }
    }
  }
  pthread_mutex_unlock(&semaphore->guard);
  return result;
}

int SemaphoreWait(Semaphore* semaphore, int32_t ms) {
  if (semaphore == nullptr) return WaitFailed;
  const uint32_t limitMs = static_cast<uint32_t>(ms);
  pthread_mutex_lock(&semaphore->guard);
  ++semaphore->users;
  int result;
  if (semaphore->named == nullptr) {
    result = WaitUnnamedSemaphore(semaphore, limitMs);
  } else {
    pthread_mutex_unlock(&semaphore->guard);
    result = WaitNamedSemaphore(semaphore->named, limitMs);
    pthread_mutex_lock(&semaphore->guard);
  }
  if (LeaveSemaphore(semaphore)) DeleteSemaphoreObject(semaphore);
  return result;
}

// ---------------------------------------------------------------------------
// Event

struct Event {
  pthread_mutex_t guard;
  pthread_cond_t changed;
  bool signalled = false;
  uint64_t generation = 0;  // advanced by every set, so a set followed at once by a reset still releases the waiters
};

Event* EventCreate() {
  Event* event = new (std::nothrow) Event;
  if (event == nullptr) return nullptr;
  if (pthread_mutex_init(&event->guard, nullptr) != 0) {
    delete event;
    return nullptr;
  }
  if (!InitMonotonicCondition(&event->changed)) {
    pthread_mutex_destroy(&event->guard);
    delete event;
    return nullptr;
  }
  return event;
}

void EventDestroy(Event* event) {
  if (event == nullptr) return;
  pthread_cond_destroy(&event->changed);
  pthread_mutex_destroy(&event->guard);
  delete event;
}

void EventLockGuard(Event* event) {
  if (event != nullptr) pthread_mutex_lock(&event->guard);
}

void EventUnlockGuard(Event* event) {
  if (event != nullptr) pthread_mutex_unlock(&event->guard);
}

int EventSetLocked(Event* event) {
  if (event == nullptr) return 0;
  event->signalled = true;
  ++event->generation;
  pthread_cond_broadcast(&event->changed);
  return 1;
}

int EventResetLocked(Event* event) {
  if (event == nullptr) return 0;
  event->signalled = false;
  return 1;
}

int EventIsSignalledLocked(Event* event) { return event != nullptr && event->signalled ? 1 : 0; }

int EventWaitLocked(Event* event, uint32_t ms) {
  if (event == nullptr) return WaitFailed;
  const uint64_t startGeneration = event->generation;
  auto released = [&] { return event->signalled || event->generation != startGeneration; };
  if (released()) return WaitSignalled;
  if (ms == 0) return WaitTimedOut;
  timespec deadline{};
  const timespec* limit = nullptr;
  if (ms != WaitForever) {
    deadline = DeadlineAfter(ms);
    limit = &deadline;
  }
  for (;;) {
    const int rc = WaitCondition(&event->changed, &event->guard, limit);
    // Checked before the time-out: a set that took the guard first still counts.
    if (released()) return WaitSignalled;
    if (rc == ETIMEDOUT) return WaitTimedOut;
    if (rc != 0) return WaitFailed;
  }
}

}  // namespace OsLayer
