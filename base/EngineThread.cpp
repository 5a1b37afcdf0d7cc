#include "EngineThread.h"

#include <pthread.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "Kelvo_KernelDebug.h"
#include "Kelvo_Thread.h"
#include "OsThread.h"

EngineThread::EngineThread(const char* name, Entry entry, void* argument) : m_entry(entry), m_argument(argument) {
  std::snprintf(m_name, sizeof m_name, "%s", name != nullptr ? name : "anonymous");
  m_thread = new Kelvo_Thread(&EngineThread::Run, this, 0, m_name);
  if (!m_thread->IsValid()) {
    delete m_thread;
    m_thread = nullptr;
  }
}

EngineThread::~EngineThread() { Stop(2000); }

int EngineThread::Start() {
  if (m_thread == nullptr) return 0;
  m_started = true;
  m_thread->Resume();
  // Back once the thread runs under its name, so the engine's threads are there
  // (and visible as such) when the engine is handed out.
  m_running.Wait(5000);
  return 1;
}

int EngineThread::IsCurrent() const { return OsLayer::CurrentThreadId() == m_threadId.load() ? 1 : 0; }

// Also stamps the thread's last-active time for the watchdog.
int EngineThread::Running() {
  if (m_thread != nullptr && !m_thread->Running()) return 0;
  return m_keepRunning.load(std::memory_order_acquire);
}

void EngineThread::AskStop() {
  m_keepRunning.store(0, std::memory_order_release);
  if (m_thread != nullptr) m_thread->NotifyQuit();
}

void EngineThread::Stop(uint32_t ms) {
  AskStop();
  if (m_thread == nullptr) return;
  if (IsCurrent()) return;  // from its own entry: it ends when the entry returns
  // Ends within ms as a rule, whether or not its entry got to run.
  m_thread->WaitFor(ms);
  if (m_entryStarted.load() && m_ended.Wait(0) != 0) {
    Kelvo_KernelDebugLog(-1, "thread[%x](%s) did not stop within %u ms, waiting for it\n", m_threadId.load(), m_name,
                         ms);
    m_ended.Wait(0xFFFFFFFFu);
  }
  delete m_thread;  // ended (or never let go): the library frees it at once
  m_thread = nullptr;
}

uint32_t EngineThread::TickCount() { return Kelvo_THREAD_GetTickCount(); }

uint32_t EngineThread::Run(void* argument) {
  EngineThread* self = static_cast<EngineThread*>(argument);
  self->m_threadId.store(OsLayer::CurrentThreadId());
  self->m_entryStarted.store(true);
  char shortName[16] = {};
  std::memcpy(shortName, self->m_name, sizeof shortName - 1);  // the system keeps 15 characters
  pthread_setname_np(pthread_self(), shortName);
  self->m_running.Set();
  try {
    self->m_entry(self->m_argument);
  } catch (const std::exception& error) {
    Kelvo_KernelDebugLog(1, "<error> thread(%s) ended by exception: %s", self->m_name, error.what());
  } catch (...) {
    Kelvo_KernelDebugLog(1, "<error> thread(%s) ended by exception", self->m_name);
  }
  self->m_ended.Set();
  return 0;
}
