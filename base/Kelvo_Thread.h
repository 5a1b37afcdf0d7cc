#pragma once
// The named worker thread of the system. The entry is expected to loop while
// Running() returns 1; each call also tells the watchdog the thread is alive.
// Every operation is forwarded to the thread object that the object manager
// made and keeps registered for the life of this one.
#include <cstdint>

#include "MP_Thread.h"

class Kelvo_String;

class Kelvo_Thread {
 public:
  // runNow 0 holds the thread until Resume. The status text, when given, is
  // the caller's NUL-terminated buffer shown beside a silence warning.
  Kelvo_Thread(Kelvo_ThreadRoutine entry, void* argument, int32_t runNow, const char* name, void* statusText = nullptr,
               uint32_t statusSize = 0);
  // From another thread: stops the thread within 2,000 ms (or leaves it to
  // finish by itself). From inside the entry: returns at once; the thread
  // object goes when the entry returns.
  virtual ~Kelvo_Thread();

  Kelvo_Thread(const Kelvo_Thread&) = delete;
  Kelvo_Thread& operator=(const Kelvo_Thread&) = delete;

  uint32_t Resume();
  uint32_t Continue();
  uint32_t Suspend();
  int Running();
  void NotifyQuit();
  void Stop();
  int WaitFor(uint32_t ms);
  int Kill(uint32_t code);
  int Terminate(int code);
  int Exit(uint32_t code);
  int GetExitCode(uint32_t& code);
  int IsValid();
  uint32_t GetId();
  // The id of the calling thread, not of this one.
  uint32_t GetRealId();
  OsLayer::Thread* GetHandle();
  const char* GetThreadName();
  int32_t GetLastActiveTime();
  int GetPriority();
  int SetPriority(int priority);
  // delete this.
  void Destroy();

 private:
  MP_Thread* m_thread;  // owned by the object manager's registry
};

void Kelvo_Thread_Sleep(int ms);
// Milliseconds on a monotonic clock from an arbitrary start; wraps at 2^32.
uint32_t Kelvo_THREAD_GetTickCount();
// Each stores its text in out (at most 510 characters) and returns out's text;
// with a null out, the text itself.
const char* Kelvo_GetExeFullName(Kelvo_String* out);
// The installation folder, no trailing separator.
const char* Kelvo_GetExePath(Kelvo_String* out);
const char* Kelvo_GetExeBaseName(Kelvo_String* out);
