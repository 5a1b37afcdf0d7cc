#pragma once
// A thread of the socket engine: a library thread (so the watchdog sees it),
// named, created held and let go by Start, and stopped cooperatively (never
// killed). Stop waits for the end, since the entry uses its engine.
#include <atomic>
#include <cstdint>

#include "Kelvo_Event.h"

class Kelvo_Thread;

class EngineThread {
 public:
  typedef void (*Entry)(void* argument);

  // The thread exists at once but runs entry(argument) only after Start.
  EngineThread(const char* name, Entry entry, void* argument);
  // Stop(2000) when the thread still runs.
  ~EngineThread();
  EngineThread(const EngineThread&) = delete;
  EngineThread& operator=(const EngineThread&) = delete;

  // 1 when the thread was created and is now let go, else 0.
  int Start();
  // 1 until a stop was asked; the entry loops while this is 1.
  int Running();
  // Asks the thread to stop without waiting; the owner then wakes it.
  void AskStop();
  // Asks the thread to stop and joins it. When it has not ended after ms, that
  // is logged and the wait goes on: the entry may still be using its owner.
  void Stop(uint32_t ms);
  const char* Name() const { return m_name; }
  // 1 when called on this thread.
  int IsCurrent() const;

  // Milliseconds on a monotonic clock; wraps at 2^32.
  static uint32_t TickCount();

 private:
  static uint32_t Run(void* argument);

  char m_name[64] = {};
  Entry m_entry;
  void* m_argument;
  std::atomic<int> m_keepRunning{1};
  std::atomic<uint32_t> m_threadId{0};
  bool m_started = false;
  std::atomic<bool> m_entryStarted{false};
  Kelvo_Thread* m_thread = nullptr;
  Kelvo_Event m_ended{1, 0};
  Kelvo_Event m_running{1, 0};
};
