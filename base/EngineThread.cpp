#include "EngineThread.h"

#include <pthread.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "Kelvo_KernelDebug.h"
#include "OsThread.h"

EngineThread::EngineThread(const char* name, Entry entry, void* argument) : m_entry(entry), m_argument(argument) {
  std::snprintf(m_name, sizeof m_name, "%s", name != nullptr ? name : "anonymous");
  uint32_t id = 0;
  if (!OsLayer::ThreadStart(&EngineThread::Run, this, 0, &id, &m_thread)) m_thread = nullptr;
  m_threadId = id;
}

EngineThread::~EngineThread() { Stop(2000); }

int EngineThread::Start() {
  if (m_thread == nullptr) return 0;
  m_started = true;
  OsLayer::ThreadResume(m_thread);
  m_named.Wait(0xFFFFFFFFu);
  return 1;
}

int EngineThread::IsCurrent() const { return OsLayer::CurrentThreadId() == m_threadId.load() ? 1 : 0; }

int EngineThread::Running() { return m_keepRunning.load(std::memory_order_acquire); }

void EngineThread::AskStop() { m_keepRunning.store(0, std::memory_order_release); }

void EngineThread::Stop(uint32_t ms) {
  AskStop();
  if (m_thread == nullptr) return;
  if (IsCurrent()) return;  // from its own entry: it ends when the entry returns
  if (m_started && m_ended.Wait(ms) != 0) {
    Kelvo_KernelDebugLog(-1, "thread[%x](%s) did not stop within %u ms, waiting for it\n", m_threadId.load(), m_name,
                         ms);
  }
  // A thread still held never runs its entry; the join lets it end.
  OsLayer::ThreadJoin(m_thread);
  m_thread = nullptr;
}

uint32_t EngineThread::TickCount() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void* EngineThread::Run(void* argument) {
  EngineThread* self = static_cast<EngineThread*>(argument);
  char shortName[16] = {};
  std::memcpy(shortName, self->m_name, sizeof shortName - 1);  // the system keeps 15 characters
  pthread_setname_np(pthread_self(), shortName);
  self->m_named.Set();
  try {
    self->m_entry(self->m_argument);
  } catch (const std::exception& error) {
    Kelvo_KernelDebugLog(1, "<error> thread(%s) ended by exception: %s", self->m_name, error.what());
  } catch (...) {
    Kelvo_KernelDebugLog(1, "<error> thread(%s) ended by exception", self->m_name);
  }
  self->m_ended.Set();
  return nullptr;
}
